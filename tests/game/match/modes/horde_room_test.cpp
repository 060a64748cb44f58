/*
 * Plays a two-wave Horde in a simulated two-player room and checks that both clients agree on
 * waves, lives and round end, also when the master leaves. The fixture configures the mode on each
 * client, then starts the round on client 0 alone, so client 1 has to learn of the waves over the
 * network. Code passed to room.On runs as one client and code passed to room.Each as every client,
 * which is why the same static calls can give different answers. Changes are followed by a run or
 * a bounded wait, since they need time to travel.
 */
#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/loading/templates.h"
#include "game/ai/monsters/combat_manager.h"
#include "game/ai/monsters/monster_base.h"
#include "game/ai/monsters/monster_spawn.h"
#include "game/avatar/avatar_base.h"
#include "game/match/modes/watched_horde.h"
#include "support/room.h"

namespace qh {
namespace {

using State = GameMode::ServerState;

// Counts the monsters that the client running this code owns, adding each test as 0 or 1. An empty
// reference counts as 0. ActiveMonsters also holds the other client's monsters, so its Count
// cannot tell who spawned them.
int MonstersOwnedHere() {
    int mine = 0;
    for (const Ref<MonsterBase>& monster : MonsterBase::ActiveMonsters) mine += monster && monster->IsMine();
    return mine;
}

/// Two players on the courthouse square in a Horde of two waves of ghouls, which the director brings from all of
/// the square's monster places, two at a time.
class HordeOnTheSquare : public testing::Test {
protected:
    // The order matters: the level is loaded before the client joins, both avatars must exist
    // before they are marked ready, and the waves are filled in before the director is switched on
    // and the mode activated.
    HordeOnTheSquare() {
        Types::Register<WatchedHorde>();
        for (const int client : {0, 1}) {
            room.On(client, [](Stage& stage) { stage.Load("Courthouse_Horde"); });
            room.Join(client);
        }
        EXPECT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }, 15.0f));
        room.Run(1.0f);
        room.Each([] {
            Object& director = *Scenes::FindObject("Director");
            WatchedHorde& mode = ReplaceLevelHorde(director);
            // Four monsters make up a wave and two may live at once, so a wave takes at least two
            // rounds of killing. The range is the delay between spawns, half a second to one
            // second.
            HordeSurvivalBase::MonsterSet set(4, 2, Vec2(0.5f, 1.0f), {Templates::Find("Monsters/Ghoul")}, {});
            for (const Ref<Object>& child : Scenes::FindObject("MonsterSpawns")->Children()) {
                set.spawnPoints.push_back(child->GetComponent<MonsterSpawn>());
            }
            mode.waves.assign(2, {});
            for (HordeSurvivalBase::Wave& wave : mode.waves) {
                // Zero does not end the wave at once: the first test holds a wave open for over
                // six seconds and ends it only by killing.
                wave.maxWaveTime = 0.0f;
                wave.monsterSetup = {set};
            }
            mode.waveStartDelaySecs = 1.0f;
            director.SetActive(true);
            mode.ActivateGameMode();
            for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
                mode.SetAvatarReady(avatar->ViewID(), true, Team::Undefined, true);
            }
        });
        room.Run(1.0f);
        room.On(0, [] { WatchedMode()->SetServerState(State::RoundStarted); });
        EXPECT_TRUE(room.Until([] { return HordeSurvivalBase::WaveIndex() == 0; }));
    }
    static Ref<AvatarBase> PlayerOf(int client) {
        // Player numbers start at 1 and follow the join order, so client 0 is player 1 and client
        // 1 is player 2. The fixture's loop joins them in that order.
        return AvatarBase::FindAvatar(Network::Client().FindPlayer(client + 1));
    }

    Room room{2};
};

TEST_F(HordeOnTheSquare, TheDeadWaitForTheWaveEndOnceTheLivesAreGoneAndTheLastWaveEndsTheRound) {
    ASSERT_TRUE(room.Until([] { return MonsterBase::ActiveMonsters.Count() == 2; }, 10.0f)) << "two at a time";
    room.Run(2.0f);
    room.Each([] { EXPECT_EQ(MonsterBase::ActiveMonsters.Count(), 2) << "never more than the set's live limit"; });

    room.On(0, [] {
        // The lives go first, since the round starts with three and the death would otherwise be
        // followed by a respawn.
        WatchedMode()->HData().sharedLives = 0;
        PlayerOf(1)->KillOffPlayer();
    });
    ASSERT_TRUE(room.Until([] { return PlayerOf(1) && PlayerOf(1)->IsDead(); }));
    // The wave must still be running after these four seconds, because its end would revive the
    // player.
    room.Run(4.0f);
    room.Each([] { EXPECT_TRUE(PlayerOf(1)->IsDead()) << "no life left for it"; });

    // The living player clears the wave, two by two, and the dead one comes back for the next.
    for (int i = 0; i < 40 && room.On(1, [] { return WatchedMode()->wavesEnded; }) == 0; ++i) {
        // Each pass kills the pair that is out and leaves half a second for the next. Forty passes
        // bound the loop at 20 s, and it stops once client 1, not just the master, has counted the
        // end.
        room.On(0, [] { MonsterBase::KillAllMonsters(false, false); });
        room.Run(0.5f);
    }
    room.Each([] { EXPECT_EQ(WatchedMode()->wavesEnded, 1); });
    EXPECT_TRUE(room.Until([] { return PlayerOf(1)->IsAlive(); }, 5.0f)) << "the wave's end revives the dead";
    room.Each([] { EXPECT_EQ(HordeSurvivalBase::WaveIndex(), 1) << "and the next wave is on"; });

    for (int i = 0; i < 40 && !room.On(1, [] { return GameMode::RoundOver(); }); ++i) {
        room.On(0, [] { MonsterBase::KillAllMonsters(false, false); });
        room.Run(0.5f);
    }
    EXPECT_TRUE(room.Until([] { return GameMode::RoundOver() && HordeSurvivalBase::FinalWaveComplete(); }));
    EXPECT_TRUE(room.Until([] { return WatchedMode()->UIState() == GameMode::ClientUIState::Scoreboard; }, 5.0f))
        << "the scoreboard shows on both clients";
}

TEST_F(HordeOnTheSquare, WaveMessagesFromAPlayerWhoRunsNeitherTheModeNorTheRoomChangeNothing) {
    room.On(1, [] {
        using Msg = HordeSurvivalBase::HordeSurvivalBaseModeMsg;
        // Each row would show if it were obeyed: for example, 99 lives against the 3 expected
        // below, or wave 1 against wave 0.
        for (const auto& [msg, p0, p1] : {std::tuple{Msg::WaveEnd, 0, 1},
                                          {Msg::SharedLives, 99, 0},
                                          {Msg::BossMessage, 1, 1},
                                          {Msg::WaveStart, 1, 0}}) {
            WatchedMode()->netView->CallByName("SendGameModeMessage", To::AllViaServer,
                                               {Value(int(msg)), Value(p0), Value(p1), Value(0)});
        }
    });
    room.Run(1.0f);
    room.Each([] {
        EXPECT_EQ(HordeSurvivalBase::WaveIndex(), 0);
        EXPECT_EQ(HordeSurvivalBase::SharedLives(), 3);
        EXPECT_FALSE(HordeSurvivalBase::FinalWaveComplete());
        EXPECT_EQ(WatchedMode()->wavesEnded, 0);
    });
}

TEST_F(HordeOnTheSquare, TheMastersMonstersLeaveWithItAndTheNewMasterSpawnsOn) {
    ASSERT_TRUE(room.Until([] { return MonsterBase::ActiveMonsters.Count() == 2; }, 10.0f));
    room.On(0, [] { EXPECT_EQ(MonstersOwnedHere(), 2); });
    // Network ids outlive the monsters, so they can still be looked up after the master has gone.
    // A view that is not found and one whose object is inactive both count as gone.
    std::vector<int> before;  // on client 1
    room.On(1, [&] {
        for (const Ref<MonsterBase>& monster : MonsterBase::ActiveMonsters) before.push_back(monster->ViewID());
    });
    room.Kill(0);
    ASSERT_TRUE(room.Until(1, [] { return Network::IsMasterClient(); }, 6.0f));
    EXPECT_TRUE(room.Until(
        1,
        [&] {
            return std::ranges::none_of(before, [](int id) {
                const Ref<NetView> view = NetView::Find(id);
                return view && view->GetObject().IsActive();
            });
        },
        3.0f))
        << "the old master's monsters went with it";
    EXPECT_TRUE(room.Until(1, [] { return MonstersOwnedHere() == 2; }, 10.0f)) << "the new master spawns on";
    room.On(1, [] {
        EXPECT_EQ(HordeSurvivalBase::WaveIndex(), 0);
        // Two in all and two owned here means that none of the old master's are left in the list.
        EXPECT_EQ(MonsterBase::ActiveMonsters.Count(), 2);
    });
}

}  // namespace
}  // namespace qh
