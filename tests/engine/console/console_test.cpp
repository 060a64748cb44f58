/*
 * Checks that console variables are found by name whatever the case or outer spaces, and are
 * clamped to their range.
 */
#include "engine/console/console.h"

#include "support/stage.h"

namespace qh {
namespace {

TEST(Console, SetsClampsAndReplacesByName) {
    Stage stage;
    const ConsoleVariable<int> speed(50, 0, 10);
    const ConsoleVariable<std::string> title;
    speed.Register("  Speed ");
    title.Register("title");
    EXPECT_EQ(speed.Get(), 10);

    Console::RunList(" SPEED -3 ;; nonsense; title high noon");
    EXPECT_EQ(speed.Get(), 0);
    EXPECT_EQ(title.Get(), "high noon");
    EXPECT_FALSE(Console::Run("speed fast"));
    // A single command takes the rest of its line as the value, semicolon included; only a list is
    // split there.
    EXPECT_TRUE(Console::Run("title a;b"));
    EXPECT_EQ(title.Get(), "a;b");

    const ConsoleVariable<bool> successor;
    successor.Register("speed");
    Console::Run("speed 1");
    EXPECT_TRUE(successor.Get());
    // The replaced variable keeps its last value.
    EXPECT_EQ(speed.Get(), 0);
}

}  // namespace
}  // namespace qh
