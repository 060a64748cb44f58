/*
 * Plays the throwables with keys and a mouse through the desk simulator: a stick of dynamite is
 * grabbed, lit and thrown, and a catapult flings a bottle. The same F key that reaches for items
 * must leave the catapult alone.
 */
#include "bench.h"
#include "engine/physics/rigid_body.h"
#include "game/weapons/throwables/bottle.h"
#include "game/weapons/throwables/catapult.h"
#include "game/weapons/throwables/dynamite.h"
#include "support/desk.h"

namespace qh {
namespace {

/// The bench behind the player, used with keys and a mouse.
class ThrowablesAtADesk : public testing::Test {
protected:
    void SetUp() override { EnterRange(stage); }

    Stage stage;
    Player player;
    // Built from the stage and the player, so it has to be declared after both.
    Desk desk{stage, player};
};

TEST_F(ThrowablesAtADesk, DynamiteIsReachedLitAndThrown) {
    Dynamite& stick = OnBench<Dynamite>("Dynamite");
    desk.LookAt(stick.Position(), 1.2f);
    desk.StepTo({stick.Position().x, 0, stick.Position().z + 0.6f});
    desk.Grab(stick.Position());
    ASSERT_EQ(stick.CurrentHand(), &HandOf(Controller::Right));
    // Letting go of the key does not drop the stick; it is still in the hand to be lit and thrown.
    desk.input.Release(KeyCode::F);
    desk.Run(0.3f);
    desk.Tap(KeyCode::MouseLeft, 0.3f);
    EXPECT_TRUE(stick.IsLit());
    desk.Tap(KeyCode::T, 0.5f);
    EXPECT_FALSE(stick.CurrentHand());
    // The burst may destroy the stick, and a plain reference could not tell.
    const Ref<Dynamite> thrown = stick;
    desk.Run(3.0f);
    EXPECT_TRUE(!thrown || !thrown->GetObject().IsActive());
}

// F reaches while the simulator has the mouse, so the catapult has a key of its own at a desk.
TEST_F(ThrowablesAtADesk, TheCatapultFiresOnItsOwnKeyAndNotOnTheReach) {
    const Ref<Catapult> catapult = Scenes::FindAll<Catapult>().front();
    ThrowableBottle& bottle = OnBench<ThrowableBottle>("Bottle");
    bottle.GetObject().SetPosition(catapult->GetObject().TransformPoint({0, 0.7f, 0.37f}));
    // The catapult throws what it has gathered, so the bottle must be counted before the key is
    // pressed.
    ASSERT_TRUE(stage.RunUntil([&] { return catapult->ObjectsToThrow().Count() == 1; }, 0.2f));

    desk.Tap(KeyCode::F, 0.3f);
    EXPECT_NE(bottle.GetObject().Parent(), &catapult->GetObject()) << "the reach is the simulator's";
    desk.input.Release(KeyCode::F);
    // The tap is short so that the check still finds the bottle on the arm, before the fling
    // clears its parent.
    desk.Tap(KeyCode::Z, 0.05f);
    EXPECT_EQ(bottle.GetObject().Parent(), &catapult->GetObject()) << "the arm holds it";
    ASSERT_TRUE(stage.RunUntil([&] { return !bottle.GetObject().Parent(); }, 1.0f)) << "and flings it";
    EXPECT_GT(Dot(bottle.itemRB()->Velocity(), catapult->direction), 1.0f);
}

}  // namespace
}  // namespace qh
