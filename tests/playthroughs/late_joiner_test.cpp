#include <filesystem>

#include "engine/net/network.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "engine/xr/tracked_rig.h"
#include "game/ai/director/monster_soul_lock.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/modes/quick_draw.h"
#include "game/match/spawning/spawn_point.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "game/ui/match/ui_waiting_for_players.h"
#include "game/ui/menus/ui_radial_button.h"
#include "playthroughs/station.h"
#include "playthroughs/steps.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

using playthrough::Picture;
using playthrough::ReadyOnARing;

constexpr Controller kRight = Controller::Right;

Ref<AvatarPlayer> Me() {
    return AvatarPlayer::GetLocalAvatar();
}

/// The avatar of a client's player, seen on whichever client asks.
Ref<AvatarBase> PlayerOf(int client) {
    return AvatarBase::FindAvatar(Network::Client().FindPlayer(client + 1));
}

int LivesOf(const Ref<AvatarBase>& avatar) {
    const auto stats = avatar ? avatar->GetProps<GameModeStats>() : nullptr;
    return stats ? stats->LivesRemaining() : -1;
}

bool IsReady(const Ref<AvatarBase>& avatar) {
    return GameMode::IsValid() && avatar && GameMode::Get()->IsAvatarReady(avatar);
}

/// The round has put the local player on a place of the kind given, and the play area stands on it.
bool PlacedOn(SpawnPoint::SpawnType kind) {
    const Ref<SpawnPoint> place = Me() ? Me()->GetSpawnPoint() : nullptr;
    const Ref<TrackedRig> rig = TrackedRig::Current();
    return place && rig && place->pointType == kind && !Me()->IsDead() &&
           Distance(Flattened(rig->trackingSpace->Position()), Flattened(place->position())) < 0.1f;
}

/// The local player's place and how far the play area stands from it, for a failure to tell.
std::string Whereabouts() {
    const Ref<SpawnPoint> place = Me() ? Me()->GetSpawnPoint() : nullptr;
    const Ref<TrackedRig> rig = TrackedRig::Current();
    if (!place || !rig) return "nowhere";
    return fmt::format("on {} (kind {}), {:.2f} m from it{}", place->GetObject().Path(), int(place->pointType),
                       Distance(Flattened(rig->trackingSpace->Position()), Flattened(place->position())),
                       Me()->IsDead() ? ", dead" : "");
}

/// Everything that the lobby board shows, line by line, of the texts that are up.
std::string BoardText(const UIWaitingForPlayersBase& board) {
    std::string shown;
    for (const Ref<TextMesh>& text : board.GetObject().GetComponentsInChildren<TextMesh>()) {
        if (text->GetObject().IsActive() && !text->Text().empty()) shown += text->Text() + "\n";
    }
    return shown;
}

/// The lobby's board is up on the late comer's screen during the round and says what to do: the player reads it,
/// and holds the button that it names.
void ReadTheBoardAndJoin(Room& room, int late, std::string_view says, std::string_view join, std::string_view scene) {
    room.On(late, [&] {
        const Ref<UIWaitingForPlayersBase> board = Scenes::Find<UIWaitingForPlayersBase>();
        ASSERT_TRUE(board);
        Player player;
        EXPECT_TRUE(player.WaitUntil([&] { return board->IsVisible() && GameMode::RoundStarted(); }, 3.0f))
            << "the late comer sees no lobby board";
        player.Wait(1.0f);
        const std::string shown = BoardText(*board);
        EXPECT_NE(shown.find(says), std::string::npos) << "the board says:\n" << shown;
        Picture(player, board->GetObject().Position(), fmt::format("late-{}-waiting.png", scene));
        const Ref<Object> button = board->GetObject().Find(join);
        ASSERT_TRUE(button && button->IsActive()) << "the board shows no " << join;
        player.PullAt(kRight, button->Position(), 1.5f);
    });
}

/// The late comer is in the round that runs: placed, armed unless told otherwise, its board down, seen by the first
/// player where it stands; where bots fill the places, one has given up its own.
void ExpectInTheRound(Room& room, int late, SpawnPoint::SpawnType placedOn, int places, bool armed) {
    if (!room.Until(late, [] { return IsReady(Me()); }, 8.0f)) {
        ADD_FAILURE() << "the late comer is not in the match";
        return;
    }
    if (!armed) room.Run(1.0f);  // a QuickDraw's lobby may give the one who joins another of its places
    EXPECT_TRUE(room.Until(
        late, [&] { return PlacedOn(placedOn); }, 8.0f))
        << "the late comer has not been placed in the round: " << room.On(late, [] { return Whereabouts(); });
    const Vec3 there = room.On(late, [] { return Me()->Position(); });
    EXPECT_TRUE(room.Until(
        0,
        [&] {
            const Ref<AvatarBase> them = PlayerOf(late);
            return them && IsReady(them) && !them->IsDead() && Distance(them->Position(), there) < 1.0f;
        },
        3.0f))
        << "the first player does not see the late comer play where it stands: " << room.On(0, [&] {
               const Ref<AvatarBase> them = PlayerOf(late);
               return them ? fmt::format("ready {}, dead {}, {:.2f} m away", IsReady(them), them->IsDead(),
                                         Distance(them->Position(), there))
                           : std::string("no avatar");
           });
    room.On(late, [&] {
        Player player;
        if (armed) {
            player.Draw(kRight);
            EXPECT_TRUE(HandOf(kRight).HoldingWeapon()) << "the late comer has no gun to draw";
        }
        EXPECT_FALSE(Scenes::Find<UIWaitingForPlayersBase>()->IsVisible()) << "the lobby board is still up";
    });
    if (places > 0) {
        EXPECT_TRUE(room.Until([&] { return GameMode::Get()->ReadyPlayers().Count() == places; }, 4.0f))
            << "the late comer did not take a bot's place";
    }
}

struct LateCase {
    std::string_view scene;
    bool fastPath;
    /// Who play before the late comer: one against bots, or two where the mode has none.
    int firstPlayers;
    /// The button of the lobby board that the late comer holds to join the round that runs.
    std::string_view join;
    /// What the board says to the late comer while it waits.
    std::string_view says;
    /// Where the round puts the late comer once it has joined.
    SpawnPoint::SpawnType placedOn = SpawnPoint::SpawnType::Player;
    /// Every place of the round, the late comer's among them, where bots hold those that no person does; 0 without
    /// bots.
    int places = 0;
    /// A QuickDraw's late comer waits in the lobby with the others, unarmed, and is drawn for the next duel.
    bool duels = false;
};

void PrintTo(const LateCase& match, std::ostream* out) {
    *out << match.scene << (match.fastPath ? " on the fast path" : "");
}

constexpr std::string_view kJoin = "Board/join_button";
constexpr std::string_view kJoinBlue = "Board/Blue/JoinBlue";
constexpr SpawnPoint::SpawnType kPlayerPlace = SpawnPoint::SpawnType::Player;
constexpr SpawnPoint::SpawnType kLobby = SpawnPoint::SpawnType::Lobby;
constexpr std::string_view kRoundOn = "A round is on: hold JOIN to play in it";
constexpr std::string_view kSideOn = "A round is on: hold a side's button to join it";
constexpr std::string_view kSeriesOn = "A series is on: hold JOIN to duel in it";
constexpr std::string_view kFightOn = "A round is on: hold JOIN to fight in it";

// On the fast path the late comer readies by itself, as the first did, and holds nothing.
const LateCase kCases[] = {
    {"alpine_dm", false, 1, kJoin, kRoundOn, kPlayerPlace, 8},
    {"alpine_dm", true, 1, {}, {}, kPlayerPlace, 8},
    {"saloon", false, 1, kJoinBlue, kSideOn, kPlayerPlace, 8},
    {"saloon", true, 1, {}, {}, kPlayerPlace, 8},
    {"trainheist", false, 1, kJoinBlue, kSideOn, kPlayerPlace, 6},
    {"trainheist", true, 1, {}, {}, kPlayerPlace, 6},
    {"streets", false, 2, kJoin, kSeriesOn, kLobby, 0, true},
    {"streets", true, 2, {}, {}, kLobby, 0, true},
    {"saloon_horde", false, 1, kJoin, kFightOn, kPlayerPlace, 4},
    {"saloon_horde", true, 1, {}, {}, kPlayerPlace, 4},
    {"saloon_survival", false, 1, kJoin, kFightOn, kPlayerPlace, 4},
    {"saloon_survival", true, 1, {}, {}, kPlayerPlace, 4},
};

/// A first player plays a round of the level, against bots where the mode has them, each a client process started
/// as `./play` does with the real server; a second starts the game into the same level while the round runs.
class ALateJoiner : public testing::TestWithParam<LateCase> {
protected:
    ALateJoiner() : room(GetParam().firstPlayers + 1) {}

    std::string_view Config() const { return GetParam().fastPath ? "fast_path true" : ""; }

    Room room;
};

TEST_P(ALateJoiner, WhoArrivesDuringARoundIsToldWhatToDoAndPlaysInIt) {
    const LateCase& match = GetParam();
    const int late = match.firstPlayers;
    for (int client = 0; client < late; ++client) {
        room.On(client, [&](Stage& stage) { stage.Boot(match.scene, Config()); });
        ASSERT_TRUE(room.UntilIn(client, match.scene));
    }
    if (!match.fastPath) {
        for (int client = 0; client < late; ++client) {
            ASSERT_TRUE(room.Until(client, [] { return Me() && GameMode::WaitingForPlayers(); }, 10.0f));
            ReadyOnARing(room, client);
        }
    }
    ASSERT_TRUE(room.Until(0, [] { return GameMode::RoundStarted(); }, 20.0f)) << "the round has not started";
    ASSERT_TRUE(room.Until(
        0, [&] { return PlacedOn(SpawnPoint::SpawnType::Player); }, 8.0f))
        << "the round has not placed the first player";
    room.Run(3.0f);
    room.ExpectAllWell();

    // The late comer draws from the start when pictures are asked for.
    if (std::getenv("QUILLHAVEN_PICTURE_DIR")) room.On(late, [] { Render::StartOffScreen(); });
    room.On(late, [&](Stage& stage) { stage.Boot(match.scene, Config()); });
    ASSERT_TRUE(room.UntilIn(late, match.scene));
    ASSERT_TRUE(room.Until(late, [&] { return Me() && Network::Client().Players().size() == size_t(late + 1); }));
    EXPECT_TRUE(room.On(0, [] { return GameMode::RoundStarted(); })) << "the round ended before the late comer came";

    if (!match.fastPath) ReadTheBoardAndJoin(room, late, match.says, match.join, match.scene);
    ExpectInTheRound(room, late, match.placedOn, match.places, !match.duels);
    room.ExpectAllWell();
    if (!match.duels) return;

    // The first pair's duel ends with the first player shooting the second down; the late comer, who joined with the
    // others' lives and has fought least, goes to the duel's places for the next, and draws there.
    EXPECT_TRUE(room.Until(
        late, [] { return LivesOf(Me()) == 3; }, 3.0f))
        << "the late comer has not the others' lives";
    const auto duelists = [] { return QuickDraw::GetQuickDraw()->IsDuelist(Me()); };
    ASSERT_TRUE(room.Until(
        0, [] { return GameManager::Instance()->EnableWeapons && !PlayerOf(1)->IsDead(); }, 15.0f))
        << "no draw in the first duel";
    for (int client = 0; client < late; ++client) {
        room.On(client, [&] {
            Player player;
            player.Draw(kRight);
            if (room.Me() != 0) return;
            for (int shot = 0; shot < 6 && !PlayerOf(1)->IsDead(); ++shot) {
                player.Face(PlayerOf(1)->Position());
                player.PullAt(kRight, PlayerOf(1)->GetVisTestTransform(false)->Position());
                player.Wait(0.4f);
            }
        });
    }
    ASSERT_TRUE(room.Until(
        late, [&] { return duelists() && PlacedOn(kPlayerPlace); }, 20.0f))
        << "the late comer is not in the next duel: " << room.On(late, [] { return Whereabouts(); });
    EXPECT_TRUE(room.Until(late, [] { return GameManager::Instance()->EnableWeapons; }, 10.0f)) << "no draw";
    room.On(late, [] {
        Player player;
        player.Draw(kRight);
        EXPECT_TRUE(HandOf(kRight).HoldingWeapon()) << "the late comer draws no gun in the duel";
    });
    room.ExpectAllWell();
}

INSTANTIATE_TEST_SUITE_P(InAMatch, ALateJoiner, testing::ValuesIn(kCases), [](const auto& info) {
    return std::string(info.param.scene) + (info.param.fastPath ? "_fast" : "");
});

}  // namespace
}  // namespace qh

namespace qh {
namespace {

// A player has come through the hub's Deathmatch station alone and plays a round against bots; a second comes through
// the same station while it runs, into the same room, and joins that round from the lobby's board.
TEST(ALateJoinerFromTheHub, ComesThroughTheStationIntoTheRoundThatAnotherPlaysAgainstBots) {
    Room room(2);
    room.Boot();
    const auto launch = [&](int client) {
        playthrough::JoinAtTheStation(room, client, playthrough::kDeathmatchStation);
        room.On(client, [] {
            const Ref<Object> play = Scenes::FindObject(playthrough::kDeathmatchStation)->Find("parent/play_button");
            ASSERT_TRUE(play && play->IsActive()) << "the station shows no PLAY button";
            Player().PullAt(kRight, play->Position(), 1.5f);
        });
        ASSERT_TRUE(room.UntilIn(client, "alpine_dm")) << "the station did not take client " << client;
    };
    launch(0);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(room.Until(0, [] { return Me() && GameMode::WaitingForPlayers(); }));
    ReadyOnARing(room, 0);
    ASSERT_TRUE(room.Until(0, [] { return GameMode::RoundStarted(); }, 20.0f)) << "the round has not started";
    ASSERT_TRUE(room.Until(0, [] { return PlacedOn(SpawnPoint::SpawnType::Player); }, 8.0f));
    room.ExpectAllWell();

    launch(1);
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> rooms = room.Each([] { return Network::Client().Room().name; });
    EXPECT_EQ(rooms.front(), rooms.back()) << "the station took the second player to a room of its own";
    ASSERT_TRUE(room.Until(1, [] { return Me() && Network::Client().Players().size() == 2; }));
    ReadTheBoardAndJoin(room, 1, kRoundOn, kJoin, "station");
    ExpectInTheRound(room, 1, kPlayerPlace, 8, true);
    room.ExpectAllWell();
}

// Two arrive in the lobby together; the first readies and the round starts without the second, who is left in the
// lobby, where the board now says how to join the round, and the second joins it.
TEST(APlayerLeftInTheLobby, WhenTheRoundStartsWithoutThemIsToldHowToJoinItAndDoes) {
    Room room(2);
    room.Boot("alpine_dm");
    ASSERT_TRUE(room.Until([] { return Me() && GameMode::WaitingForPlayers(); }));
    room.On(1, [] {
        const Ref<UIWaitingForPlayersBase> board = Scenes::Find<UIWaitingForPlayersBase>();
        ASSERT_TRUE(board && board->IsVisible()) << "no lobby board before the round";
        const std::string shown = BoardText(*board);
        EXPECT_NE(shown.find("Step onto a ring, or hold JOIN, to take part"), std::string::npos) << shown;
        EXPECT_EQ(shown.find(kRoundOn), std::string::npos) << "the board speaks of a round before one runs";
    });
    ReadyOnARing(room, 0);
    ASSERT_TRUE(room.Until(0, [] { return GameMode::RoundStarted(); }, 20.0f)) << "the round has not started";
    ASSERT_TRUE(room.Until(0, [] { return PlacedOn(SpawnPoint::SpawnType::Player); }, 8.0f));
    room.On(1, [] {
        EXPECT_FALSE(IsReady(Me()));
        EXPECT_FALSE(Scenes::FindObject("Match/Lobby/ReadyPads")) << "the rings are still out during the round";
        EXPECT_FALSE(Scenes::FindObject("Match/Panels/Tally")) << "the round's tally hangs over the lobby's board";
    });
    ReadTheBoardAndJoin(room, 1, kRoundOn, kJoin, "lobby");
    ExpectInTheRound(room, 1, kPlayerPlace, 8, true);
    EXPECT_TRUE(room.Until(
        1, [] { return Scenes::FindObject("Match/Panels/Tally") != nullptr; }, 1.0f))
        << "who joined the round has no tally of it";
    room.ExpectAllWell();
}

// The first player of a Survival has paid the door's lock and it stands open when a second arrives during the round:
// the second finds it open too, its lock gone, as the match's data from the master has it.
TEST(ALateJoinerInASurvival, FindsTheGateThatTheOthersOpenedOpen) {
    Room room(2);
    room.On(0, [](Stage& stage) { stage.Boot("saloon_survival"); });
    ASSERT_TRUE(room.UntilIn(0, "saloon_survival"));
    ASSERT_TRUE(room.Until(0, [] { return Me() && GameMode::WaitingForPlayers(); }));
    ReadyOnARing(room, 0);
    ASSERT_TRUE(room.Until(0, [] { return GameMode::RoundStarted(); }, 20.0f)) << "the round has not started";
    const auto doorSwung = [] {
        const Ref<Object> leaf = Scenes::FindObject("Gates/Door/Left");
        return leaf && std::abs(EulerAngles(leaf->LocalRotation()).y - 260.0f) < 1.0f;
    };
    room.On(0, [&] {
        // As the lock's last payment leaves it, on the master that counts the payment.
        const Ref<MonsterSoulLock> lock = Scenes::FindObject("Gates/Door/Lock")->GetComponent<MonsterSoulLock>();
        lock->RemainingSouls = 0;
        lock->DoLocalUnlock();
        EXPECT_TRUE(Player().WaitUntil(doorSwung, 2.0f)) << "the door did not open for the first player";
    });

    room.On(1, [](Stage& stage) { stage.Boot("saloon_survival"); });
    ASSERT_TRUE(room.UntilIn(1, "saloon_survival"));
    ASSERT_TRUE(room.Until(1, [] { return Me() && GameMode::RoundStarted(); }));
    room.Run(3.0f);
    room.On(1, [&] {
        EXPECT_TRUE(doorSwung()) << "the late comer finds the door shut that the first player opened";
        const Ref<Object> lock = Scenes::FindObject("Gates/Door/Lock", Inactive::Include);
        EXPECT_TRUE(lock && !lock->IsActive()) << "the late comer finds the paid lock still waiting for souls";
    });
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh
