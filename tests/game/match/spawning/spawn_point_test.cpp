/*
 * Checks a spawn point by itself and among its neighbours: its cover positions, the map of points
 * it can attack, the connections it offers and the flows it starts as avatars come and go. The
 * tests build their points from JSON in a fresh Stage and compare what the points report. In the
 * flow test the order of calls matters, because a flow started by one call is still running at the
 * next check unless something has stopped it.
 */
#include "game/match/spawning/spawn_point.h"

#include "game/flow/action_flow.h"
#include "game/match/spawning/spawn_manager.h"
#include "support/hands.h"

namespace qh {
namespace {

using enum SpawnPoint::CoverMask;

/// A flow that runs until it is stopped.
std::string Flow(std::string_view name) {
    return fmt::format(R"({{"name": "{}", "ActionFlow": {{"nodes": ["WaitForBool"]}}}})", name);
}

// Finds points that are switched off too. The object found is dereferenced at once, so the name
// must exist in the scene.
Ref<SpawnPoint> Point(std::string_view name) {
    return Scenes::FindObject(name, Inactive::Include)->GetComponent<SpawnPoint>();
}

bool Running(std::string_view flow) {
    return Scenes::FindObject(flow, Inactive::Include)->GetComponent<ActionFlow>()->IsRunning();
}

TEST(SpawnPoints, CoverHeightsReplaceOnlyTheStandingHeightsThatAreSet) {
    Stage stage;
    // The three heights are for left, middle and right. The 0 in the middle counts as not set, so
    // Standing keeps 1.5 while StandingLeft becomes 0.3 and StandingRight 2.0; the crouched
    // heights stay at 0.5.
    const Ref<SpawnPoint> point = &stage.Add<SpawnPoint>(R"({"SpawnPoint": {"coverHeight": [0.3, 0, 2.0]}})");
    struct Case {
        SpawnPoint::CoverMask flag;
        Vec3 position;
    };
    const Case cases[] = {
        {Crouched, {0, 0.5f, 1.25f}},         {CrouchedLeft, {-1, 0.5f, 1.25f}}, {CrouchedRight, {1, 0.5f, 1.25f}},
        {Standing, {0, 1.5f, 1.25f}},         {StandingLeft, {-1, 0.3f, 1.25f}}, {StandingRight, {1, 2.0f, 1.25f}},
        {SpawnPoint::CoverMask::None, kZero},
    };
    for (const Case& c : cases) EXPECT_THAT(point->GetCoverPosition(c.flag), IsNear(c.position)) << int(c.flag);
}

TEST(SpawnPoints, OnlyPlayerPointsOfOtherTeamsAreInTheAttackMap) {
    Stage stage;
    stage.Add(R"({"name": "Points", "children": [
        {"name": "A", "SpawnPoint": {}}, {"name": "B", "position": [0, 0, 20], "SpawnPoint": {}},
        {"name": "Red", "position": [20, 0, 0], "SpawnPoint": {"team": "Red"}},
        {"name": "Blue", "position": [-20, 0, 0], "rotation": [0, 90, 0], "SpawnPoint": {"team": "Blue"}},
        {"name": "BlueLobby", "position": [0, 0, -20], "SpawnPoint": {"team": "Blue", "pointType": "Lobby"}}]})");
    stage.Add(R"({"name": "Spawns", "NetView": {}, "SpawnManager": {}})");
    stage.Step();
    EXPECT_EQ(Point("A")->ValidAttackPositions().size(), 2u) << "the red and the blue point, never B";
    EXPECT_FALSE(Point("A")->ValidAttackPositions().contains(Point("B")));
    const auto& blue = Point("Blue")->ValidAttackPositions();
    EXPECT_EQ(blue.size(), 3u) << "A, B and Red; the lobby is no player point";
    ASSERT_TRUE(blue.contains(Point("Red")));
    EXPECT_EQ(int(blue.at(Point("Red"))), 63) << "nothing stands between them";
    EXPECT_TRUE(Point("BlueLobby")->ValidAttackPositions().empty());
}

TEST(SpawnPoints, ConnectionsSkipThemselvesTakenPointsAndPointsSwitchedOff) {
    Stage stage;
    stage.Add(R"({"name": "Points", "children": [
        {"name": "From", "SpawnPoint": {"connectionList": [
            {"direction": "Forward", "other": "../From"}, {"direction": "Forward", "other": "../Taken"},
            {"direction": "Forward", "other": "../Off"}, {"direction": "Forward", "other": "../OffParent/Inside"},
            {"direction": "Back", "other": "../Behind"}, {"direction": "Forward", "other": "../Ahead"}]}},
        {"name": "Taken", "SpawnPoint": {}}, {"name": "Off", "active": false, "SpawnPoint": {}},
        {"name": "OffParent", "active": false, "children": [{"name": "Inside", "SpawnPoint": {}}]},
        {"name": "Behind", "SpawnPoint": {}}, {"name": "Ahead", "SpawnPoint": {}}]})");
    // The view id only marks the point as held; no avatar with id 7 is needed.
    Point("Taken")->Take(7);
    FastList<Ref<SpawnPoint>> found;
    // Behind is put in beforehand to show that the search empties the list: it is gone afterwards,
    // since its connection leads Back. Inside is found although its parent is inactive, so only
    // the point's own switch counts. The results keep the order of the connection list.
    found.Add(Point("Behind"));
    Point("From")->FindPotentialConnections(found, SpawnDirection::Forward);
    ASSERT_EQ(found.Count(), 2);
    EXPECT_EQ(found[0], Point("Inside"));
    EXPECT_EQ(found[1], Point("Ahead"));
}

TEST(SpawnPoints, ArrivalsAndLeavingsStartTheirFlowsAndABotStartsOnlyTheLeaving) {
    Stage stage;
    AddHands(stage);
    stage.Add(R"({"name": "Point", "position": [5, 0, 0], "SpawnPoint": {"onAllSpawnedHere": "AllArrive",
        "onAllLeavingHere": "AllLeave", "onSpawnedHere": "Arrive", "onLeavingHere": "Leave"}, "children": [)" +
              Flow("AllArrive") + "," + Flow("AllLeave") + "," + Flow("Arrive") + "," + Flow("Leave") + "]}");
    const Ref<AvatarPlayer> local = &SpawnBareAvatar(stage);
    const Ref<SpawnPoint> point = Point("Point");
    // The names are joined in this fixed order, whichever flow started first.
    const auto running = [] {
        std::string names;
        for (const char* flow : {"AllArrive", "AllLeave", "Arrive", "Leave"}) names += Running(flow) ? flow : "";
        return names;
    };

    AvatarBase& bot = AddStranger();
    point->ActivateForBot(&bot);
    EXPECT_EQ(point->avatar, &bot);
    EXPECT_EQ(running(), "");
    // Leaving starts AllLeave even though the bot's arrival started nothing. Leave stays still, as
    // it does not run for a bot.
    point->Deactivate(&bot);
    EXPECT_EQ(running(), "AllLeave");
    EXPECT_FALSE(point->avatar);

    point->RemoteActivate(&bot);
    EXPECT_EQ(running(), "AllArriveAllLeave");
    point->Deactivate(&bot);

    point->Activate(local);
    EXPECT_EQ(running(), "AllArriveAllLeaveArrive");
    // Leaving also stops the arrival flows: AllArrive and Arrive were both running before this
    // call and are gone after it.
    point->Deactivate(local);
    EXPECT_EQ(running(), "AllLeaveLeave");
}

}  // namespace
}  // namespace qh
