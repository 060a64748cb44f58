/*
 * Drives a group of team doors from the master's side of an offline room, moving four players
 * between the doors and watching whether the group has fired. The fixture defines the match and
 * creates the room before it adds the doors and players, since both are networked objects. Each
 * move is followed by a few steps so that the doors can notice who came. One test fires the group
 * by head count, the other by its time-out, after which the count is started anew.
 */
#include "game/match/triggers/team_trigger_group.h"

#include "game/match/match_fixture.h"

namespace qh {
namespace {

constexpr Vec3 kRedDoor{5.0f, 0.0f, 0.0f};
constexpr Vec3 kBlueDoor{-5.0f, 0.0f, 0.0f};

/// A door for each team, and one that lacks the collider to know who comes.
constexpr std::string_view kDoors = R"({"name": "Doors", "NetView": {}, "TeamTriggerGroup": {"timeOutSecs": 15},
    "children": [
        {"name": "RedDoor", "position": [5, 0, 0], "BoxCollider": {"size": [2, 4, 2]}, "TeamTrigger": {"team": "Red"}},
        {"name": "BlueDoor", "position": [-5, 0, 0], "BoxCollider": {"size": [2, 4, 2]},
         "TeamTrigger": {"team": "Blue"}},
        {"name": "Bare", "TeamTrigger": {"team": "Blue"}}]})";

/// The master of an offline room, with two players of each team.
class TeamDoors : public testing::Test {
protected:
    TeamDoors() {
        DefineMatch(stage);
        Network::Client().SetOffline(true);
        Network::Client().CreateRoom("doors");
        doors = &stage.Add<TeamTriggerGroup>(kDoors);
        // Players 0 and 1 are red, 2 and 3 blue, and the tests pick them by these indices. All of
        // them start at z = 20, clear of both doors.
        for (const Team team : {Team::Red, Team::Red, Team::Blue, Team::Blue}) {
            const Ref<Object> object = Network::Instantiate("Fighter", Vec3(0.0f, 0.0f, 20.0f), kIdentity);
            stage.Step();
            players.push_back(object->GetComponent<AvatarBase>());
            players.back()->SetPlayerTeam(team);
        }
        stage.Step();
    }
    void MoveTo(int player, Vec3 position) {
        players[size_t(player)]->GetObject().SetPosition(position);
        stage.Step(3);
    }

    Stage stage;
    Ref<TeamTriggerGroup> doors;
    std::vector<Ref<AvatarBase>> players;
};

TEST_F(TeamDoors, TheGroupFiresOnceWhenEachTeamHasHalfItsDoorsWorthOfPlayers) {
    EXPECT_TRUE(stage.log.Contains("[TeamTrigger] AvatarTrigger without a collider! Disabling"));
    stage.log.Clear();

    // The bare door is disabled yet still counts towards the three, and half of three rounds down
    // to one player a team.
    MoveTo(2, kRedDoor);
    MoveTo(0, kRedDoor);
    EXPECT_FALSE(doors->IsUsed()) << "a blue player at the red door counts for nobody";
    MoveTo(2, kBlueDoor);
    EXPECT_TRUE(doors->IsUsed()) << "three doors want one player of each team";
    EXPECT_TRUE(stage.log.Contains("[TeamTriggerGroup] Triggering: Count = 1 CheckCount = 3"));

    stage.log.Clear();
    MoveTo(3, kBlueDoor);
    EXPECT_FALSE(stage.log.Contains("Triggering")) << "it has fired";
}

TEST_F(TeamDoors, ACountFiresAtItsTimeOutAndPlayersWhoStepOutStillCount) {
    doors->enableTimeout = true;
    doors->StartTimeout();
    MoveTo(0, kRedDoor);
    // These 14.8 s and the few frames of the move stay under the 15 s time-out, and the next 0.3 s
    // carries the total past it.
    stage.Run(14.8f);
    EXPECT_FALSE(doors->IsUsed());
    stage.Run(0.3f);
    EXPECT_TRUE(doors->IsUsed());
    EXPECT_TRUE(stage.log.Contains("[TeamTriggerGroup] TIMED OUT - Triggering actions"));

    doors->StartTimeout();
    EXPECT_FALSE(doors->IsUsed()) << "and can count again";
    MoveTo(0, kZero);
    MoveTo(0, kRedDoor);
    MoveTo(1, kRedDoor);
    MoveTo(1, kZero);
    // Red has had two players against the one wanted, so a blue player's arrival does not fire the
    // group: the count has to match, not just be reached.
    MoveTo(2, kBlueDoor);
    EXPECT_FALSE(doors->IsUsed()) << "a player who steps out still counts, so red has one too many";
}

}  // namespace
}  // namespace qh
