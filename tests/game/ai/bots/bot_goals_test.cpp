/*
 * Checks the list of goals that a bot works through and the waypoints it can walk to. Pushing or
 * popping a goal returns the one that is then first, so a caller learns the current goal from the
 * same call. Waypoints add themselves to a static list while enabled, and one static call shows or
 * hides their markers.
 */
#include "game/ai/bots/bot_goals.h"

#include <gmock/gmock.h>

#include "game/ai/bots/bot_node.h"
#include "support/stage.h"

namespace qh {
namespace {

std::vector<BotGoal> Goals(const BotGoals& goals) {
    return {goals.list.Items().begin(), goals.list.Items().end()};
}

TEST(BotGoals, KeepTheirOrderOfPriorityAndEachGoalOnce) {
    BotGoals goals;
    EXPECT_EQ(goals.Current(), BotGoal::Undefined);
    // Popping from an empty list is allowed and gives Undefined.
    EXPECT_EQ(goals.Pop(BotGoal::Roam), BotGoal::Undefined);

    EXPECT_EQ(goals.Push(BotGoal::Roam), BotGoal::Roam);
    EXPECT_EQ(goals.Push(BotGoal::Combat), BotGoal::Combat);
    // UpgradeWeapon goes in behind Combat and ahead of Roam, so the first goal stays Combat.
    EXPECT_EQ(goals.Push(BotGoal::UpgradeWeapon), BotGoal::Combat);
    EXPECT_EQ(goals.Push(BotGoal::StandAround), BotGoal::Combat);
    EXPECT_THAT(Goals(goals),
                testing::ElementsAre(BotGoal::Combat, BotGoal::UpgradeWeapon, BotGoal::Roam, BotGoal::StandAround));

    // A goal that is there already stays where it is, even one that the list no longer ranks right.
    goals[0] = BotGoal::Roam;
    // Overwriting entries breaks the ranking on purpose. Pushing Guard, now in third place, must
    // neither add a second one nor sort the list again.
    goals[2] = BotGoal::Guard;
    EXPECT_EQ(goals.Push(BotGoal::Guard), BotGoal::Roam);
    EXPECT_THAT(Goals(goals),
                testing::ElementsAre(BotGoal::Roam, BotGoal::UpgradeWeapon, BotGoal::Guard, BotGoal::StandAround));

    // Chase is not in the list, so the pop removes nothing and returns the goal that is first
    // anyway.
    EXPECT_EQ(goals.Pop(BotGoal::Chase), BotGoal::Roam);
    EXPECT_EQ(goals.Count(), 4);
    EXPECT_EQ(goals.Pop(BotGoal::Roam), BotGoal::UpgradeWeapon);
    EXPECT_FALSE(goals.CheckForGoal(BotGoal::Roam));
    EXPECT_TRUE(goals.CheckForGoal(BotGoal::Guard));
}

TEST(BotNodes, RegisterWhileEnabledAndShowTheirMarkersOnlyWhenAsked) {
    Stage stage;
    Object& marked = stage.Add(R"({"name": "A", "position": [1, 0, 2], "BotNode": {},
                                   "children": [{"name": "pivot"}]})");
    // This node has no pivot child, so showing the markers has to work without one and still set
    // its visible flag.
    Object& bare = stage.Add(R"({"name": "B", "position": [4, 0, 2], "BotNode": {}})");
    stage.Step();
    const Ref<BotNode> a = marked.GetComponent<BotNode>();
    const Ref<BotNode> b = bare.GetComponent<BotNode>();
    // The exact count relies on no node from an earlier stage being left in the static list.
    EXPECT_EQ(BotNode::AllWaypoints.Count(), 2);
    EXPECT_FALSE(marked.Find("pivot")->IsActiveSelf());
    EXPECT_EQ(b->GetPosition(), Vec3(4, 0, 2));

    EXPECT_TRUE(BotNode::ShowBotNodes(true));
    EXPECT_TRUE(marked.Find("pivot")->IsActiveSelf());
    EXPECT_TRUE(a->visible && b->visible);
    EXPECT_TRUE(BotNode::nodesVisible);

    // Switching the object off takes its node out at once, without a step of the stage.
    marked.SetActive(false);
    EXPECT_EQ(BotNode::AllWaypoints.Count(), 1);
    EXPECT_TRUE(BotNode::AllWaypoints[0] == b);
}

}  // namespace
}  // namespace qh
