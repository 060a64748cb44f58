#include "game/match/triggers/ready_up_trigger.h"

#include "game/match/match_fixture.h"

namespace qh {
namespace {

/// A ring at the middle, switched on once it knows its match.
constexpr std::string_view kRing = R"({"name": "Ring", "active": false, "NetView": {},
    "ReadyUpTrigger": {"requirePlayerAlignment": false},
    "BoxCollider": {"isTrigger": true, "size": [1, 2, 1], "center": [0, 1, 0]}})";

TEST(AReadyRing, WaitsForTheMatchsStateBeforeItTakesThePlayerStandingOnIt) {
    Stage stage;
    DefineMatch(stage);
    JoinOfflineRoom(stage);
    KillRace& mode = StartMode<KillRace>(stage, kKillRace);
    ReadyUpTrigger& ring = stage.Add<ReadyUpTrigger>(kRing);
    ring.gameMode = &mode;
    ring.GetObject().SetActive(true);
    // On a client that has just come into the room, before the match's state has reached it over a slow line.
    mode.data->serverState = GameMode::ServerState::Undefined;
    const Ref<AvatarBase> player =
        Network::Instantiate("Fighter", Vec3(0.0f, 0.0f, 20.0f), kIdentity)->GetComponent<AvatarBase>();
    stage.Step();
    player->GetObject().SetPosition(kZero);
    stage.Run(1.0f);
    EXPECT_FALSE(stage.log.Contains("[ReadyUpTrigger] Player READY")) << "the ring took a player it could not ready";

    mode.data->serverState = GameMode::ServerState::WaitingForPlayers;
    stage.Run(1.0f);
    EXPECT_TRUE(stage.log.Contains("[ReadyUpTrigger] Player READY: Ring"));
    EXPECT_TRUE(mode.IsReady(player)) << "the player stands on the ring, and is not ready";
}

}  // namespace
}  // namespace qh
