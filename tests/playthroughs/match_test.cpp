#include <set>

#include "engine/console/console.h"
#include "engine/net/network.h"
#include "engine/render/text/text_mesh.h"
#include "engine/xr/tracked_rig.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "game/app/profile/save_game.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/game_variables_manager.h"
#include "game/match/triggers/event_launcher.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "game/ui/match/ui_next_map.h"
#include "game/ui/match/ui_scoreboard.h"
#include "game/ui/match/ui_scoreboard_in_world.h"
#include "game/ui/match/ui_waiting_for_players.h"
#include "game/ui/menus/ui_radial_button.h"
#include "playthroughs/station.h"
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

/// The round's start has taken the local player from the lobby to a place of the round: the play area stands on it.
/// The head stands wherever the player last stepped to within the play area, as far as a lobby's ready ring.
bool PlacedForTheRound() {
    const Ref<SpawnPoint> place = Me()->GetSpawnPoint();
    const Ref<TrackedRig> rig = TrackedRig::Current();
    return place && rig && place->pointType == SpawnPoint::SpawnType::Player &&
           Distance(Flattened(rig->trackingSpace->Position()), Flattened(place->position())) < 0.1f;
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

    /// The lobby's time limit is the game's own console variable, set as a developer would.
    void ShortenTheRounds() {
        room.Each([] { EXPECT_TRUE(Console::Run(fmt::format("default_round_timeout_secs {}", kRoundSecs))); });
    }

    /// The player opens the pause menu and holds a trigger on TOWN.
    void GoHome(int client) {
        room.On(client, [] {
            Player player;
            player.Press(Controller::Left, Button::Start);
            const Ref<Object> home = Scenes::FindObject("button_yes_home");
            ASSERT_TRUE(home && home->IsActive()) << "the pause menu shows no way home";
            player.PullAt(kRight, home->Position(), 1.5f);
        });
    }

    /// The player steps back onto his place in the lobby, points at the board's LEAVE and holds a trigger until its
    /// ring is full. Where the last level's walking left him in his room, he may stand past the end of the row, where
    /// the board is seen too far from its front for its buttons to count as pointed at.
    void LeaveTheLobby(int client) {
        room.On(client, [] {
            const Ref<UIWaitingForPlayersBase> lobby = Scenes::Find<UIWaitingForPlayersBase>();
            const Ref<Object> leave = lobby ? lobby->GetObject().Find("Board/exit_button") : nullptr;
            ASSERT_TRUE(leave && leave->IsActive()) << "the lobby shows no LEAVE";
            Player player;
            if (const Ref<SpawnPoint> place = Me()->GetSpawnPoint()) player.StepTo(place->Position());
            player.PullAt(kRight, leave->Position(), 1.5f);
        });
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
        ASSERT_TRUE(room.Until(PlacedForTheRound, 6.0f)) << "the round has not placed the players";
        room.ExpectAllWell();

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
        // The tally in the level keeps each reader's kills, and the sides' or the goal, up with the round.
        room.Each([](Stage& stage) {
            // The Deathmatch's tally is a kind of the sides' one.
            const Ref<UIScoreBoardInWorld> tally = Scenes::Find<UIScoreBoardInWorld>();
            ASSERT_TRUE(tally) << "the level shows no tally in the round";
            const bool sides = !tally.As<UIScoreBoardInWorldDeathmatch>();
            const auto shows = [&](std::string_view text, int value) {
                return tally->GetObject().Find(text)->GetComponent<TextMesh>()->Text() == std::to_string(value);
            };
            EXPECT_TRUE(stage.RunUntil(
                [&] {
                    return shows("Board/Mine", Me()->Kills()) &&
                           (sides ? shows("Board/Red", GameMode::RedTeamKills()) &&
                                        shows("Board/Blue", GameMode::BlueTeamKills())
                                  : shows("Board/Goal", GameVariablesManager::KillCount()));
                },
                1.0f))
                << "the tally is behind the round";
        });
        ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, kRoundSecs + 5.0f));
        room.Each([](Stage& stage) {
            const Ref<UIScoreBoardBase> board = Scenes::Find<UIScoreBoardBase>();
            ASSERT_TRUE(board);
            EXPECT_TRUE(stage.RunUntil([&] { return board->IsVisible(); }, 4.0f)) << "no scoreboard at the round's end";
            EXPECT_FALSE(Scenes::Find<UIScoreBoardInWorld>()) << "the round's tally is still up beside its board";
            std::string shown;
            for (const Ref<TextMesh>& text : board->GetObject().GetComponentsInChildren<TextMesh>()) {
                shown += text->Text() + "\n";
            }
            for (const Ref<NetPlayer>& player : Network::Client().Players()) {
                const std::string& name = AvatarBase::FindAvatar(player)->PlayerName();
                EXPECT_NE(shown.find(name), std::string::npos) << name << " is not on the scoreboard:\n" << shown;
            }
        });
        room.ExpectAllWell();
    }

    /// Every client shows the same next mode and level on the end's board, a pair of the board's own lists, and keeps
    /// it for the next level's start; gives the level's name, or "" on a failure.
    std::string TheNextLevelShownToAll() {
        const std::vector<std::string> shown = room.Each([](Stage& stage) -> std::string {
            const Ref<UINextMap> next = Scenes::Find<UINextMap>();
            if (!next || !next->mapNameText || !next->gameModeText) return "no panel";
            if (!stage.RunUntil([&] { return next->mapNameText->GetObject().IsActive(); }, 8.0f)) return "not shown";
            if (!stage.RunUntil([&] { return !GameVariablesManager::NextLevelName().empty(); }, 3.0f)) return "none";
            stage.Run(0.5f);
            return next->gameModeText->Text() + " / " + next->mapNameText->Text() + " / " +
                   GameVariablesManager::NextLevelName();
        });
        if (shown.size() != 2u) {
            ADD_FAILURE() << "only " << shown.size() << " clients answered";
            return "";
        }
        EXPECT_EQ(shown.front(), shown.back()) << "the clients show different next levels";
        const std::string& one = shown.front();
        const size_t cut = one.rfind(" / ");
        return cut == std::string::npos ? "" : one.substr(cut + 3);
    }

    /// The experience that the save on disk holds.
    static int SavedExperience() {
        const std::shared_ptr<PlayerProfile> saved = SaveGame::Load(false);
        return saved ? saved->GetHighscoreForLeaderboard(Leaderboard::zqv_xp) : -1;
    }

    Room room;
};

TEST_F(APlaythrough, TwoFriendsGoFromTheHubThroughAStationIntoAMatchAndHomeAgain) {
    room.Boot();
    room.ExpectAllWell();

    // In the hub both walk up to the quick Shootout station, and the first holds PLAY for both.
    const std::string matchRoom = playthrough::LaunchFromTheStation(room, playthrough::kShootoutStation, "saloon");
    ASSERT_FALSE(HasFailure());
    ShortenTheRounds();
    room.ExpectAllWell();

    ReadyOnARing(0);
    ReadyWithTheButton(1);
    EXPECT_TRUE(room.Until([] { return IsReady(PlayerOf(0)) && IsReady(PlayerOf(1)); }));
    PlayARound(2);
    // Every client shows what comes after the saloon.
    room.Each([](Stage& stage) {
        const Ref<UINextMap> next = Scenes::Find<UINextMap>();
        ASSERT_TRUE(next && next->mapNameText) << "the level has no next-map panel";
        EXPECT_TRUE(stage.RunUntil([&] { return next->mapNameText->GetObject().IsActive(); }, 8.0f));
        EXPECT_TRUE(stage.RunUntil([&] { return next->mapNameText->Text() == "TRAIN DEPOT"; }, 2.0f))
            << "the next-map panel shows \"" << next->mapNameText->Text() << "\"";
    });
    room.ExpectAllWell();

    // The room goes on together to the level that the board named, and each arrives in its lobby, on the side that
    // they played on.
    const std::vector<int> earned =
        room.Each([] { return GameManager::UserProfile()->GetHighscoreForLeaderboard(Leaderboard::zqv_xp); });
    for (const int xp : earned) EXPECT_GT(xp, 0) << "the round earned no experience";
    ASSERT_TRUE(room.UntilIn("traindepot")) << "the room did not go on to the next level";
    EXPECT_TRUE(room.Until([] {
        const Ref<SpawnPoint> place = Me() ? Me()->GetSpawnPoint() : nullptr;
        return GameMode::WaitingForPlayers() && place && place->pointType == SpawnPoint::SpawnType::Lobby;
    })) << "the players have not arrived in the depot's lobby";
    const std::vector<std::string> depotRooms = room.Each([] { return Network::Client().Room().name; });
    EXPECT_EQ(depotRooms, std::vector<std::string>(2, matchRoom)) << "the room did not go on with them";
    EXPECT_TRUE(room.Until([] { return IsReady(PlayerOf(0)) && IsReady(PlayerOf(1)); }, 4.0f))
        << "who played the last round on is not in this one";
    room.ExpectAllWell();

    // Home again, each through the lobby board's LEAVE, to find the experience of the first round kept.
    LeaveTheLobby(0);
    LeaveTheLobby(1);
    ASSERT_TRUE(room.UntilIn("townhub")) << "they have not come home";
    EXPECT_TRUE(room.Until([] { return Network::Client().Players().size() == 2; }))
        << "they are not together in the hub";
    const std::vector<int> kept =
        room.Each([] { return GameManager::UserProfile()->GetHighscoreForLeaderboard(Leaderboard::zqv_xp); });
    EXPECT_EQ(kept, earned);
    const std::vector<int> saved = room.Each([] { return SavedExperience(); });
    EXPECT_EQ(saved, earned) << "the save on disk holds other experience";
    room.ExpectAllWell();
}

TEST_F(APlaythrough, TwoFriendsGoFromTheHubThroughAStationIntoADeathmatchAndPlayItToItsEnd) {
    room.Boot();
    playthrough::LaunchFromTheStation(room, playthrough::kDeathmatchStation, "alpine_dm");
    ASSERT_FALSE(HasFailure());
    ShortenTheRounds();
    ReadyOnARing(0);
    ReadyOnARing(1);
    EXPECT_TRUE(room.Until([] { return IsReady(PlayerOf(0)) && IsReady(PlayerOf(1)); }));
    PlayARound(2);
}

TEST_F(APlaythrough, TwoFriendsPlayTheSaloonAndTheDepotAndComeBackToTheSaloonTogether) {
    room.Boot();
    playthrough::LaunchFromTheStation(room, playthrough::kShootoutStation, "saloon");
    ASSERT_FALSE(HasFailure());
    ShortenTheRounds();
    ReadyOnARing(0);
    ReadyOnARing(1);
    EXPECT_TRUE(room.Until([] { return IsReady(PlayerOf(0)) && IsReady(PlayerOf(1)); }));
    PlayARound(2);
    // Each round's board steps to the Shootout's next level, the same on both, and both go there.
    EXPECT_EQ(TheNextLevelShownToAll(), "traindepot");
    ASSERT_TRUE(room.UntilIn("traindepot")) << "the room did not go on to the depot";
    EXPECT_TRUE(room.Until([] { return IsReady(PlayerOf(0)) && IsReady(PlayerOf(1)); }, 8.0f))
        << "who played the last round on is not in this one";
    ShortenTheRounds();
    room.ExpectAllWell();

    PlayARound(2);
    EXPECT_EQ(TheNextLevelShownToAll(), "saloon") << "the depot, the last of the mode's levels, does not go round";
    ASSERT_TRUE(room.UntilIn("saloon")) << "the room did not come back to the saloon";
    EXPECT_TRUE(room.Until([] { return IsReady(PlayerOf(0)) && IsReady(PlayerOf(1)); }, 8.0f));
    room.ExpectAllWell();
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
    ASSERT_TRUE(room.Until(PlacedForTheRound, 6.0f));
    room.ExpectAllWell();

    // Once the round has put the master in their place, they open the pause menu and hold TOWN.
    GoHome(0);
    ASSERT_TRUE(room.UntilIn(0, "townhub")) << "the master has not come home";
    room.ExpectAllWell();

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
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh
