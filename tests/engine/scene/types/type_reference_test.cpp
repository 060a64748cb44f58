/*
 * Checks the text that describes the registered types, with nodes listed before components and a
 * derived component's inherited members ahead of its own.
 */
#include "engine/scene/types/type_reference.h"

#include "support/stage.h"

namespace qh {
namespace {

using testing::HasSubstr;

struct Lamp : Component {
    static void Describe(Type<Lamp>& type) {
        QH_FIELDS(type, watts);
        QH_METHODS(type, Blow);
    }
    void Blow() { watts = 0.0f; }

    float watts = 40.0f;
};

struct HangingLamp : Lamp {
    // Taking in the base before `hooks` is added puts `watts` and `Blow` first in the expected
    // text.
    static void Describe(Type<HangingLamp>& type) { QH_FIELDS(type.Base<Lamp>(), hooks); }

    std::vector<Ref<Object>> hooks;
};

TEST(TypeReference, ListsInheritedMembersAndSortsNodesApart) {
    Stage stage;
    Types::Register<HangingLamp>();
    const std::string text = TypeReference();
    const size_t components = text.find("## Components");
    EXPECT_THAT(text.substr(0, components), HasSubstr("### `SetVar<int>`\n"));
    // If the heading were missing, `components` would be `npos` and this `substr` would throw.
    EXPECT_THAT(text.substr(components),
                testing::ContainsRegex(
                    "`HangingLamp`\n- `watts`: \\w+\n- `Blow`: a method\n- `hooks`: list of path to Object\n"));
}

}  // namespace
}  // namespace qh
