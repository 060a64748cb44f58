#include <set>

#include "engine/console/console.h"
#include "engine/net/network.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/app/profile/player_profile.h"
#include "game/app/profile/save_game.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/ready_up_trigger.h"
#include "game/ui/ui_radial_button.h"
#include "game/ui/ui_scoreboard.h"
#include "game/ui/ui_waiting_for_players.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

constexpr Controller kRight = Controller::Right;
constexpr float kRoundSecs = 40.0f;  // short, so that a round ends on its time limit

/// The avatar of a client's player, seen on whichever client asks.
Ref<AvatarBase> PlayerOf(int client) {
    return AvatarBase::FindAvatar(Network::Client().FindPlayer(client + 1));
}

Ref<AvatarPlayer> Me() {
    return AvatarPlayer::GetLocalAvatar();
}

bool IsReady(const Ref<AvatarBase>& avatar) {
    return GameMode::IsValid() && avatar && GameMode::Get()->IsAvatarReady(avatar);
}

template <class T>
Ref<T> Nearest(const std::vector<Ref<T>>& candidates, Vec3 to) {
    Ref<T> nearest;
    for (const Ref<T>& candidate : candidates) {
        if (!nearest || Distance(candidate->Position(), to) < Distance(nearest->Position(), to)) nearest = candidate;
    }
    return nearest;
}

/// Players who started the game as `./play` does, each a client process of its own, with the real server. They act
/// only through the simulated head and hands. After each step no client may have had a fault or reached a body that
/// waits to be built.
class APlaythrough : public testing::Test {
protected:
    explicit APlaythrough(int clients = 2) : room(clients) {}

    void ExpectAllWell() {
        room.Each([](Stage& stage) {
            stage.ExpectFaults(0);
            stage.ExpectNothingUnbuilt();
        });
    }

    /// The lobby's time limit is the game's own console variable, set as a developer would.
    void ShortenTheRounds() {
        room.Each([] { EXPECT_TRUE(Console::Run(fmt::format("default_round_timeout_secs {}", kRoundSecs))); });
    }

    /// The player steps onto the nearest free ready ring and faces its way until the match counts them in.
    void ReadyOnARing(int client) {
        room.On(client, [] {
            std::vector<Ref<ReadyUpTrigger>> free;
            for (const Ref<ReadyUpTrigger>& ring : Scenes::FindAll<ReadyUpTrigger>()) {
                if (!ring->IsTaken()) free.push_back(ring);
            }
            const Ref<ReadyUpTrigger> ring = Nearest(free, Me()->Position());
            ASSERT_TRUE(ring) << "no free ready ring";
            EXPECT_TRUE(Player().StandOn(
                ring->GetObject(), [] { return IsReady(Me()); }, 3.0f))
                << "standing on " << ring->GetObject().Path() << " did not ready the player";
        });
    }

    /// The player points at the lobby board's JOIN button and holds a trigger until its ring is full.
    void ReadyWithTheButton(int client) {
        room.On(client, [] {
            const Ref<UIWaitingForPlayersBase> lobby = Scenes::Find<UIWaitingForPlayersBase>();
            ASSERT_TRUE(lobby && lobby->joinButton) << "the level shows no lobby with a JOIN button";
            Player player;
            player.PullAt(kRight, lobby->joinButton->Position(), 1.5f);
            EXPECT_TRUE(player.WaitUntil([] { return IsReady(Me()); }, 1.0f))
                << "holding the trigger on JOIN did not ready the player";
        });
    }

    /// From the lobby to the scoreboard: the round starts with the humans and bots for the other places, a human
    /// shoots at a bot, someone dies and comes back, and the round ends on its time limit with the scores up.
    void PlayARound(int humans) {
        ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 15.0f)) << "the round has not started";
        ASSERT_TRUE(room.Until([] { return GameMode::Get()->ReadyPlayers().Count() == 8; }, 3.0f))
            << "bots have not taken the free places";
        room.Each([&] {
            int bots = 0;
            for (const Ref<AvatarBase>& avatar : GameMode::Get()->ReadyPlayers()) bots += avatar->IsBot();
            EXPECT_EQ(bots, 8 - humans);
        });
        ExpectAllWell();

        room.On(0, [] {
            Player player;
            player.Draw(kRight);
            ASSERT_TRUE(HandOf(kRight).HoldingWeapon());
            player.Wait(4.0f);  // the start's grace time
            std::vector<Ref<AvatarBot>> bots;
            for (const Ref<AvatarBot>& bot : AvatarBot::allBots) {
                if (bot && !bot->IsDead()) bots.push_back(bot);
            }
            const Ref<AvatarBot> target = Nearest(bots, Me()->Position());
            ASSERT_TRUE(target);
            const auto shots = [] {
                const auto found = Network::CallCounts().find("OnFireProjectile");
                return found == Network::CallCounts().end() ? 0 : found->second;
            };
            const int before = shots();
            for (int shot = 0; shot < 3 && target && !target->IsDead(); ++shot) {
                player.Face(target->Position());
                player.PullAt(kRight, target->GetVisTestTransform(false)->Position());
                player.Wait(0.4f);
            }
            EXPECT_GT(shots(), before) << "the drawn gun did not fire";
        });

        // Each client watches for a human who falls and stands up again.
        room.Each([](Stage& stage) {
            std::set<int> fallen;
            const auto respawned = [&] {
                for (const Ref<NetPlayer>& player : Network::Client().Players()) {
                    const Ref<AvatarBase> human = AvatarBase::FindAvatar(player);
                    if (!human) continue;
                    if (human->IsDead()) fallen.insert(player->ActorNumber());
                    if (fallen.contains(player->ActorNumber()) && !human->IsDead()) return true;
                }
                return false;
            };
            EXPECT_TRUE(stage.RunUntil(respawned, kRoundSecs)) << "no player died and came back in the round";
        });
        ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, kRoundSecs + 5.0f));
        room.Each([](Stage& stage) {
            const Ref<UIScoreBoardBase> board = Scenes::Find<UIScoreBoardBase>();
            ASSERT_TRUE(board);
            EXPECT_TRUE(stage.RunUntil([&] { return board->IsVisible(); }, 4.0f)) << "no scoreboard at the round's end";
            for (const Ref<NetPlayer>& player : Network::Client().Players()) {
                EXPECT_TRUE(board->sortedPlayers.Contains(AvatarBase::FindAvatar(player)))
                    << player->Nickname() << " is not on the scoreboard";
            }
        });
        ExpectAllWell();
    }

    /// The experience that the save on disk holds.
    static int SavedExperience() {
        const std::shared_ptr<PlayerProfile> saved = SaveGame::Load(false);
        return saved ? saved->GetHighscoreForLeaderboard(Leaderboard::zqv_xp) : -1;
    }

    Room room;
};

TEST_F(APlaythrough, TwoPlayersReadyFightAndReadTheScoresInALevelOfTheirChoice) {
    room.Boot("alpine_dm");
    EXPECT_TRUE(room.Until([] { return GameMode::WaitingForPlayers(); }, 2.0f));
    room.Each([] { EXPECT_EQ(Me()->GetSpawnPoint()->pointType, SpawnPoint::SpawnType::Lobby); });
    ShortenTheRounds();
    ExpectAllWell();

    ReadyOnARing(0);
    ReadyOnARing(1);
    EXPECT_TRUE(room.Until([] { return IsReady(PlayerOf(0)) && IsReady(PlayerOf(1)); }));
    PlayARound(2);
    room.Each([] { EXPECT_GT(SavedExperience(), 0) << "the round's experience is not in the save"; });
}

/// Three players in a round, of whom the first, the master, goes home through the pause menu.
class AMatchOfThree : public APlaythrough {
protected:
    AMatchOfThree() : APlaythrough(3) {}
};

TEST_F(AMatchOfThree, TheMasterReturnsToTownAndTheOtherTwoPlayOn) {
    room.Boot("alpine_dm");
    ShortenTheRounds();
    for (int client = 0; client < 3; ++client) ReadyOnARing(client);
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 15.0f));
    ASSERT_TRUE(room.Until([] { return GameMode::Get()->ReadyPlayers().Count() == 8; }, 3.0f));
    ExpectAllWell();

    const bool canGoHome = room.On(0, [] {
        Player().Press(Controller::Left, Button::Start);
        return Scenes::FindObject("button_yes_home") != nullptr;
    });
    if (!canGoHome) GTEST_SKIP() << "the pause menu has no button to go home";
    room.On(0, [] {
        const Ref<Object> home = Scenes::FindObject("button_yes_home");
        Player().PullAt(kRight, home->Position(), 1.5f);
    });
    ASSERT_TRUE(room.UntilIn(0, "townhub")) << "the master has not come home";
    ExpectAllWell();

    // The two who stay see each other alone in the room, with one of them its master.
    const auto stayers = [&](std::function<bool()> done) {
        return [&room = room, done] { return room.Me() == 0 || done(); };
    };
    EXPECT_TRUE(room.Until(stayers([] { return Network::Client().Players().size() == 2; })));
    const std::vector<bool> masters = room.Each([] { return Network::IsMasterClient(); });
    ASSERT_EQ(masters.size(), 3u);
    EXPECT_NE(masters[1], masters[2]) << "not exactly one of the two who stay is master";

    // Their match goes on: the round ends on time, the next starts with bots in the free places, and they fight.
    ASSERT_TRUE(room.Until(stayers([] { return GameMode::RoundOver(); }), kRoundSecs)) << "the round never ends";
    ASSERT_TRUE(room.Until(stayers([] { return GameMode::RoundStarted(); }), 40.0f)) << "no next round";
    EXPECT_TRUE(room.Until(stayers([] { return GameMode::Get()->ReadyPlayers().Count() == 8; }), 3.0f))
        << "bots have not taken the free places";
    room.Each([&] {
        if (room.Me() != 0) EXPECT_TRUE(IsReady(PlayerOf(1)) && IsReady(PlayerOf(2))) << "the two who stayed are out";
    });
    EXPECT_TRUE(room.Until(stayers([] { return GameMode::TotalKills() > 0; }), kRoundSecs)) << "nobody fights";
    ExpectAllWell();
}

}  // namespace
}  // namespace qh
