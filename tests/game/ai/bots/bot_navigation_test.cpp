/*
 * Checks how a bot chooses where to walk and whether its walking obeys that choice. The first
 * cases drive one bot by hand, setting destinations, asking for the next waypoint or moving it
 * behind a leader, and read the result from its agent or its roaming target. The last case leaves
 * a whole bot to itself and counts the waypoints it reaches. The waypoint picks depend on what was
 * picked before, so the order of calls within a case matters.
 */
#include <set>

#include "engine/navigation/nav_agent.h"
#include "game/ai/bots/bot_node.h"
#include "game/ai/bots/bot_rig.h"
#include "game/core/game_utils.h"

namespace qh {
namespace {

using BotState = AvatarBot::BotState;

// The ground box is 1 m high and centred at y = -0.5, so its top lies at y = 0, the height at
// which the bots and waypoints are placed.
constexpr const char* kField = R"({"name": "Field", "NavSurface": {"size": [64, 6, 64]}, "children": [
    {"name": "Ground", "position": [0, -0.5, 0], "layer": "Ground", "BoxCollider": {"size": [60, 1, 60]}}]})";

class BotWalking : public BotRig {
protected:
    BotWalking() { stage.Add(kField); }
    BotNode& Node(Vec3 position) {
        // The name is built from x and z alone, so {0, 0, -4} becomes "Node 0 -4", which the picks
        // are compared with. Two nodes that differ only in height would share a name.
        return stage.Add<BotNode>(fmt::format(R"({{"name": "Node {} {}", "position": [{}, {}, {}], "BotNode": {{}}}})",
                                              position.x, position.z, position.x, position.y, position.z));
    }
    /// The waypoint that the bot picks, by name.
    std::string Pick(AvatarBot& bot) {
        EXPECT_TRUE(bot.FindNextRoamingTarget());
        return bot.RoamingTarget().transform->Name();
    }
};

TEST_F(BotWalking, ADestinationGoesToTheAgentOnceUnlessForced) {
    ProbeBot& bot = AddBot();
    const Ref<NavAgent> agent = bot.GetNavAgent();
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->angularSpeed, 600.0f);
    EXPECT_EQ(agent->radius, 0.6f);

    bot.SetPathDestination({5, 0, 5}, false);
    EXPECT_THAT(agent->Destination(), IsNear({5, 0, 5}, 0.1f));
    // Moving the agent behind the bot's back makes a repeated request visible: had the bot passed
    // {5, 0, 5} on again, the agent would have left {-5, 0, -5}.
    agent->SetDestination({-5, 0, -5});
    bot.SetPathDestination({5, 0, 5}, false);
    EXPECT_THAT(agent->Destination(), IsNear({-5, 0, -5}, 0.1f)) << "the same destination is not asked again";
    bot.SetPathDestination({5, 0, 5}, true);
    EXPECT_THAT(agent->Destination(), IsNear({5, 0, 5}, 0.1f));

    // A point just off the mesh is brought onto it.
    const Vec3 given = bot.SetPathDestination({5, 1.5f, 5}, false);
    EXPECT_LT(given.y, 0.5f);
}

TEST_F(BotWalking, ARoamingBotGoesToTheFarthestWaypointAheadAndNeverBackToTheLast) {
    ProbeBot& bot = AddBot();
    EXPECT_FALSE(bot.FindNextRoamingTarget());
    EXPECT_EQ(stage.log.Count("[AvatarBot] ERROR - bot in Roaming mode has no roaming waypoints!"), 1);
    // The second failure must leave the count at 1, so the error is logged once and not at each
    // attempt.
    EXPECT_FALSE(bot.FindNextRoamingTarget());
    EXPECT_EQ(stage.log.Count("[AvatarBot] ERROR - bot in Roaming mode has no roaming waypoints!"), 1);

    // Up to three: any, the last one too.
    for (const Vec3 place : {Vec3(0, 0, -4), Vec3(0, 0, -8), Vec3(0, 0, -12)}) Node(place);
    std::multiset<std::string> picks;
    // An even draw gives each of the three names about 30 of the 90 picks, so a bound of 10 leaves
    // ample room for chance.
    for (int i = 0; i < 90; ++i) picks.insert(Pick(bot));
    for (const char* name : {"Node 0 -4", "Node 0 -8", "Node 0 -12"}) EXPECT_GT(picks.count(name), 10u) << name;

    // Five, all behind the bot (it faces +z): the farthest of three others at random.
    Node({0, 0, -16});
    Node({0, 0, -20});
    std::set<std::string> seen;
    std::string last = Pick(bot);
    for (int i = 0; i < 60; ++i) {
        const std::string next = Pick(bot);
        EXPECT_NE(next, last);
        EXPECT_NE(next, "Node 0 -4") << "three of the four others always hold a farther one";
        seen.insert(next);
        last = next;
    }
    // The farthest of three different nodes can be no nearer than -12, as with -4, -8 and -12.
    // That leaves -12, -16 and -20 as possible picks, and all three must turn up.
    EXPECT_GE(seen.size(), 3u);

    // With some ahead, the farthest of those.
    Node({0, 0, 6});
    Node({2, 0, 18});
    EXPECT_EQ(Pick(bot), "Node 2 18");
    EXPECT_EQ(Pick(bot), "Node 0 6") << "not the last one again";
}

TEST_F(BotWalking, AFollowerRunsWhenItFallsBehindAndWalksWhenClose) {
    ProbeBot& bot = AddBot();
    ProbeBot& leader = InGame(AddBot({0, 0, 2.5f}));
    bot.SetFollowMode(&leader);
    EXPECT_EQ(bot.CurrentState(), BotState::FollowMode);
    bot.GetNavAgent()->speed = 3.0f;
    bot.isInitialized = true;
    stage.Step();
    EXPECT_GT(bot.GetNavAgent()->speed, 3.0f) << "2.5 m behind: toward 5.5 m/s";

    // The leader stands at z = 2.5, so this closes the gap to 1.5 m. The speed is set back to 3
    // because the step before has raised it.
    bot.GetObject().SetPosition({0, 0, 1.0f});
    bot.GetNavAgent()->speed = 3.0f;
    stage.Step();
    EXPECT_LT(bot.GetNavAgent()->speed, 3.0f) << "1.5 m behind: toward 1.13 m/s";

    Destroy(&leader.GetObject());
    stage.Step(2);
    EXPECT_EQ(bot.CurrentState(), BotState::Idle) << "nobody left to follow";
}

TEST_F(BotWalking, ARoamingBotWalksFromWaypointToWaypoint) {
    for (const Vec3 place : {Vec3(-20, 0, -20), Vec3(20, 0, -20), Vec3(20, 0, 20), Vec3(-20, 0, 20), Vec3(0, 0, 0)}) {
        Node(place);
    }
    AvatarBot& bot = stage.Add<AvatarBot>(R"({"template": "Bots/ShootoutBot", "position": [-2, 0, 0],
        "AvatarBot": {"usesLocomotion": true}})");
    stage.Step(2);
    bot.SetRoamingMode();
    // With every waypoint behind it, the farthest of three others may well be the one it came from: count the legs.
    int legs = 0;
    Ref<Object> heading;
    for (int i = 0; i < 40 * 72; ++i) {
        stage.Step();
        const Ref<Object> next = bot.RoamingTarget().transform;
        // The first target has no predecessor, so it starts no leg. On a change, heading still
        // holds the waypoint just left, which is the one the bot must be near.
        if (heading && next != heading) {
            ++legs;
            EXPECT_LT(GameUtils::DistanceFrom2D(*heading, bot.GetObject()), 3.0f) << "it got there first";
        }
        heading = next;
        ASSERT_EQ(bot.CurrentState(), BotState::Roam);
    }
    EXPECT_GE(legs, 3) << "it reached one waypoint after another";
}

}  // namespace
}  // namespace qh
