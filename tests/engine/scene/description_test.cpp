/*
 * Checks that one description of a type serves loading from JSON, copying, and calling methods by
 * name. Ghost carries an enum, a reference and a list of polymorphic steps, and the test takes all
 * of them through each use in turn.
 */
#include "support/stage.h"

namespace qh {
namespace {

enum class Mood { Undefined = -1, Calm = 2, Angry = 55 };

struct Step {
    static void Describe(Type<Step>& type) { QH_FIELDS(type, target); }
    // The steps are owned and deleted through this base, and the test's dynamic_cast needs a
    // virtual method.
    virtual ~Step() = default;

    Ref<Object> target;
};

struct Leap : Step {
    static void Describe(Type<Leap>& type) { QH_FIELDS(type.Base<Step>(), height); }

    float height = 1.0f;
};

struct Ghost : Component {
    static void Describe(Type<Ghost>& type) {
        QH_FIELDS(type, mood, twin, steps);
        type.Remote("Provoke", &Ghost::Provoke, Sender::Owner);
    }
    void Provoke(Mood newMood, const std::string& by) {
        mood = newMood;
        provoker = by;
    }

    Mood mood = Mood::Undefined;
    Ref<Ghost> twin;
    std::vector<std::unique_ptr<Step>> steps;
    // Not among the described fields; Provoke sets it.
    std::string provoker;
};

struct Wraith : Ghost {};

TEST(Description, GivesLoadingCopyingAndCallsByName) {
    Stage stage;
    Types::Register<Ghost, Wraith, Leap>();
    Ghost& ghost = stage.Add<Ghost>(R"({
        "Ghost": {"mood": "Calm", "twin": "Twin", "steps": [{"type": "Leap", "height": 3, "target": "Twin"}]},
        "children": [{"name": "Twin", "Wraith": {"twin": "/"}}]})");

    const Ref<Ghost> copy = Instantiate(ghost);
    EXPECT_EQ(copy->mood, Mood::Calm);
    // References within the copied tree must lead to the copies, not back to the original.
    EXPECT_TRUE(copy->twin != ghost.twin && copy->twin->twin == copy);
    const auto& leap = dynamic_cast<Leap&>(*copy->steps.at(0));
    EXPECT_EQ(leap.height, 3.0f);
    EXPECT_TRUE(leap.target == &copy->twin->GetObject());

    Object& twin = copy->twin->GetObject();
    // Returns how many components took the call. A float does not pass for the enum, though its
    // value fits; the integer 55 does.
    EXPECT_EQ(twin.SendMessage("Provoke", std::array<Value, 2>{55.0f, "Ann"}), 0);
    EXPECT_EQ(twin.SendMessage("Provoke", std::array<Value, 2>{55, "Ann"}), 1);
    EXPECT_EQ(EnumName(copy->twin->mood), "Angry");
    EXPECT_EQ(copy->twin->provoker, "Ann");
    // The method is inherited, so this pointer is of Ghost's type and finds Ghost's registration.
    EXPECT_EQ(Types::MethodOf(MethodKey(&Wraith::Provoke)).sender, Sender::Owner);
}

}  // namespace
}  // namespace qh
