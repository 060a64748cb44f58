#include <algorithm>
#include <set>
#include <string>

#include "engine/console/console.h"
#include "engine/graph/blackboard.h"
#include "engine/net/network.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_player.h"
#include "game/core/entity_manager.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/game_variables_manager.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "game/platform/platform.h"
#include "game/ui/match/ui_next_map.h"
#include "playthroughs/friends_board.h"
#include "playthroughs/station.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

constexpr Controller kRight = Controller::Right;
constexpr std::string_view kPrivateStation = "__UI_Events__/UI_TownEvent_private";
constexpr std::string_view kRoomFull = "The game was full or the match was already in progress.\n\nJoin another room!";

Ref<AvatarPlayer> Me() {
    return AvatarPlayer::GetLocalAvatar();
}

/// The avatar of a client's player, seen on whichever client asks.
Ref<AvatarBase> PlayerOf(int client) {
    return AvatarBase::FindAvatar(Network::Client().FindPlayer(client + 1));
}

Ref<Object> Station() {
    return Scenes::FindObject(kPrivateStation);
}

Ref<Object> OnBoard(std::string_view path) {
    const Ref<Object> station = Station();
    return station ? station->Find(path) : nullptr;
}

bool Shown(std::string_view path) {
    const Ref<Object> thing = OnBoard(path);
    return thing && thing->IsActive();
}

std::string Said(std::string_view path) {
    const Ref<Object> text = OnBoard(path);
    return text && text->IsActive() ? text->GetComponent<TextMesh>()->Text() : "";
}

/// The names on the board's seats, seat by seat, "" for an empty one.
std::vector<std::string> Seats() {
    std::vector<std::string> names;
    for (int seat = 1; seat <= 4; ++seat) names.push_back(Said(fmt::format("Room/Seat{}/name", seat)));
    return names;
}

/// Everyone in the client's room, by name.
std::vector<std::string> Members() {
    std::vector<std::string> names;
    for (const Ref<NetPlayer>& player : Network::Client().Players()) names.push_back(player->Nickname());
    std::ranges::sort(names);
    return names;
}

std::vector<std::string> Seated() {
    std::vector<std::string> names = Seats();
    std::erase(names, "");
    std::ranges::sort(names);
    return names;
}

/// The platform room's id, which names its networking room, or "" outside one.
std::string PrivateRoomId() {
    const Platform::RoomPtr room = Platform::CurrentRoom();
    return room ? std::to_string(room->id) : "";
}

bool InThePrivateRoom() {
    const std::string id = PrivateRoomId();
    return !id.empty() && Network::InRoom() && Network::Client().Room().name == id &&
           AvatarPlayer::LocalPlayerHasSpawned();
}

std::string MatchSetting(std::string_view name) {
    return Blackboard::FindGlobal("matchSettings")->GetValue<std::string>(name);
}

/// The player points at a thing on the board and pulls a trigger, holding it for a button that wants holding.
void PointAndPull(std::string_view path, float heldSecs = 0.0f) {
    const Ref<Object> target = OnBoard(path);
    ASSERT_TRUE(target && target->IsActive()) << "the board shows no " << path;
    Player().PullAt(kRight, target->Position(), heldSecs);
}

/// Friends and a host in the hub, each a client process with the real server; they act only through the simulated
/// head and hands, save where a friend is taken into the room as an invitation would take them.
class APrivateMatch : public testing::Test {
protected:
    explicit APrivateMatch(int clients, LinkQuality quality = {}) : room(clients, quality) {}

    /// The host walks up to the private match, chooses on its board, and holds PLAY; it waits in its new room before
    /// the board, whose first seat is its own. Gives the room's id.
    std::string Open(int host, std::string_view game, std::string_view time) {
        playthrough::JoinAtTheStation(room, host, kPrivateStation);
        room.On(host, [&] {
            PointAndPull(fmt::format("choices/{}/trigger", game));
            PointAndPull(fmt::format("choices/{}/trigger", time));
            PointAndPull("parent/play_button", 1.5f);
            EXPECT_TRUE(Player().WaitUntil(InThePrivateRoom, 20.0f)) << "the host is not in a room of its own";
        });
        const std::string id = room.On(host, [] { return PrivateRoomId(); });
        EXPECT_FALSE(id.empty());
        room.ExpectAllWell();
        return id;
    }

    /// A friend goes into the room whose id it has been given.
    void Join(int client, const std::string& id) {
        room.On(client, [&] {
            Station()->GetComponent<Blackboard>()->SetValue("roomId", id);
            Station()->Find("!join")->GetComponent<ActionFlow>()->StartActions();
        });
    }

    void JoinAndArrive(int client, const std::string& id) {
        Join(client, id);
        EXPECT_TRUE(room.Until(client, InThePrivateRoom, 20.0f)) << "client " << client << " did not come in";
    }

    /// A friend in the hub comes into the host's room by JOIN GAME on the host's card on the friends board, and lays
    /// the menu gun down before the private board.
    void JoinByTheCard(int client, int host) {
        const uint64_t user =
            room.On(host, [] { return Platform::CurrentUser() ? Platform::CurrentUser()->id : uint64_t(0); });
        playthrough::ShootTheCard(room, client, false, user, UIFriend::FriendAction::JoinGame);
        EXPECT_TRUE(room.Until(client, InThePrivateRoom, 20.0f))
            << "client " << client << " did not come in by the card";
        room.On(client, [] { Player().Release(kRight); });
    }

    /// The board of each client in the room seats exactly the room's members, all in the same seats.
    void ExpectTheSeatsFilled(const std::vector<int>& clients) {
        std::vector<std::vector<std::string>> seats;
        for (const int client : clients) {
            EXPECT_TRUE(room.Until(client, [&] { return Seated() == Members() && Members().size() == clients.size(); }))
                << "the seats of client " << client << " do not show the room";
            seats.push_back(room.On(client, [] { return Seats(); }));
        }
        for (const auto& each : seats) EXPECT_EQ(each, seats.front()) << "the boards seat the room differently";
    }

    /// What the player's board says in its error panel, or "".
    static std::string Refusal() { return Said("Error/text"); }

    Room room;
};

class APrivateMatchOfThree : public APrivateMatch {
protected:
    APrivateMatchOfThree() : APrivateMatch(3) {}
};

void ReadyUp(Room& room);

/// Two friends in a private match whose host chooses on the board what the end of a round puts up next; the round is
/// shortened, as a developer would, so that it ends on its time limit.
class APrivateMatchThatGoesOn : public APrivateMatch {
protected:
    APrivateMatchThatGoesOn() : APrivateMatch(2) {}

    /// The host opens the match of that game and that next, the friend comes in, the host holds START and both arrive
    /// in the level, ready on their sides, and play a short round to its board.
    void PlayARoundOf(std::string_view game, std::string_view next, std::string_view level) {
        playthrough::JoinAtTheStation(room, 0, kPrivateStation);
        room.On(0, [&] {
            PointAndPull(fmt::format("choices/{}/trigger", game));
            PointAndPull(fmt::format("choices/{}/trigger", next));
            EXPECT_TRUE(Shown(fmt::format("choices/{}/lit", next))) << "the board does not show the choice";
            PointAndPull("parent/play_button", 1.5f);
            EXPECT_TRUE(Player().WaitUntil(InThePrivateRoom, 20.0f)) << "the host is not in a room of its own";
        });
        JoinAndArrive(1, room.On(0, [] { return PrivateRoomId(); }));
        ExpectTheSeatsFilled({0, 1});
        room.On(0, [] { PointAndPull("Room/Start", 1.5f); });
        ASSERT_TRUE(room.UntilIn(level, 40.0f)) << "the room did not go to " << level;
        // A team game puts each on the side of its seat; in a Deathmatch each steps onto a ring.
        const auto bothReady = [] {
            return PlayerOf(0) && PlayerOf(1) && GameMode::Get()->IsAvatarReady(PlayerOf(0)) &&
                   GameMode::Get()->IsAvatarReady(PlayerOf(1));
        };
        if (!room.Until(bothReady, 5.0f)) ReadyUp(room);
        ASSERT_TRUE(room.Until(
            [] {
                return PlayerOf(0) && PlayerOf(1) && GameMode::Get()->IsAvatarReady(PlayerOf(0)) &&
                       GameMode::Get()->IsAvatarReady(PlayerOf(1));
            },
            20.0f))
            << "the two are not in the round's sides";
        room.Each([] { EXPECT_TRUE(Console::Run("default_round_timeout_secs 30")); });
        ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 20.0f)) << "the round has not started";
        ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 45.0f)) << "the round never ends";
        room.ExpectAllWell();
    }

    /// What the end's board shows on each client, once it has put something up: mode / level / level name.
    std::vector<std::string> NextShown() {
        return room.Each([](Stage& stage) -> std::string {
            const Ref<UINextMap> next = Scenes::Find<UINextMap>();
            if (!next || !next->gameModeText || !next->mapNameText) return "no board";
            if (!stage.RunUntil([] { return !GameVariablesManager::NextLevelName().empty(); }, 10.0f)) return "none";
            stage.Run(0.5f);
            return next->gameModeText->Text() + " / " + next->mapNameText->Text() + " / " +
                   GameVariablesManager::NextLevelName();
        });
    }
};

class APrivateMatchOfTwo : public APrivateMatch {
protected:
    APrivateMatchOfTwo() : APrivateMatch(2, {.delayMs = 150, .loss = 0.05f}) {}
};

/// Each steps onto the nearest free ready ring. A ring another player took a moment ago may still look free here, and
/// whoever comes second to a ring is not readied on it: then the player tries the nearest ring that is free by now.
void ReadyUp(Room& room) {
    room.Each([] {
        const auto ready = [] { return GameMode::Get()->IsAvatarReady(Me()); };
        std::string tried;
        for (int attempt = 0; attempt < 3 && !ready(); ++attempt) {
            Ref<ReadyUpTrigger> ring;
            for (const Ref<ReadyUpTrigger>& each : Scenes::FindAll<ReadyUpTrigger>()) {
                if (each->IsTaken()) continue;
                if (!ring ||
                    SqrDistance(each->Position(), Me()->Position()) < SqrDistance(ring->Position(), Me()->Position())) {
                    ring = each;
                }
            }
            ASSERT_TRUE(ring) << "no free ready ring";
            tried += " " + ring->GetObject().Path();
            Player().StandOn(ring->GetObject(), ready, 3.0f);
        }
        EXPECT_TRUE(ready()) << "standing on" << tried << " did not ready the player";
    });
}

/// Each shoots at the nearest of the dead, reloading when the chambers are spent, until `done` holds everywhere.
bool FightUntil(Room& room, const std::function<bool()>& done, float maxSecs) {
    const std::vector<bool> results = room.Each([&](Stage& stage) {
        Player player([&] { stage.Step(); });
        int shots = 0;
        for (float secs = 0.0f; secs < maxSecs && !done(); secs += 0.5f) {
            Ref<MonsterBase> foe;
            for (const Ref<MonsterBase>& each : MonsterBase::ActiveMonsters) {
                if (!each || each->IsDead() || !each->GetObject().IsActive()) continue;
                if (!foe ||
                    SqrDistance(each->Position(), Me()->Position()) < SqrDistance(foe->Position(), Me()->Position())) {
                    foe = each;
                }
            }
            if (!Me() || Me()->IsDead() || !foe) {
                player.Wait(0.5f);
                continue;
            }
            if (!HandOf(kRight).HoldingWeapon()) player.Draw(kRight);
            const Ref<Object> aim = foe->GetAimingTransform();
            player.Face(foe->Position());
            player.PullAt(kRight, aim ? aim->Position() : foe->Position() + Vec3(0.0f, 1.2f, 0.0f));
            player.Wait(0.2f);
            if (++shots % 6 == 0) {
                player.Flick(kRight, FlickDirection::Left);
                player.Flick(kRight, FlickDirection::Right);
            }
        }
        return done();
    });
    return std::ranges::all_of(results, [](bool held) { return held; });
}

TEST_F(APrivateMatchOfThree, PrivateMatchTakesTheHostAndTwoFriendsIntoTheHostsHordeWithItsTimeLimit) {
    room.Boot();
    room.ExpectAllWell();
    const std::string id = Open(0, "Horde", "Time3");
    JoinByTheCard(1, 0);
    JoinByTheCard(2, 0);
    ExpectTheSeatsFilled({0, 1, 2});
    EXPECT_TRUE(room.Until([] {
        return Said("Mode") == "HORDE" && MatchSetting("command") == "default_round_timeout_secs 180";
    })) << "a board does not show the room's game, or its client does not keep its time limit";
    room.Each([] { EXPECT_EQ(Shown("Room/Start"), Platform::IsRoomOwner()) << "START is the owner's alone"; });
    room.On(0, [] {
        const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR");
        if (!folder) return;
        if (!Render::IsStarted()) Render::StartOffScreen();
        Player player;
        const Object& board = *Station();
        // The hands held low and wide, out of the board's way.
        player.Reach(Controller::Left,
                     board.Position() - board.Right() * 1.1f - board.Forward() * 0.9f + Vec3(0, 0.6f, 0));
        player.Reach(kRight, board.Position() + board.Right() * 1.1f - board.Forward() * 0.9f + Vec3(0, 0.6f, 0));
        player.LookAt(board.Position() + Vec3(0.0f, 1.4f, 0.0f));
        player.Wait(0.5f);
        Render::SaveScreenshot(std::filesystem::path(folder) / "private-board.png");
    });
    room.ExpectAllWell();

    // The host starts, and the room goes into the level together, in the host's game and with its time limit.
    room.On(0, [] { PointAndPull("Room/Start", 1.5f); });
    ASSERT_TRUE(room.UntilIn("Courthouse_Horde", 40.0f)) << "the room did not go to the host's level";
    const std::vector<std::string> rooms = room.Each([] { return Network::Client().Room().name; });
    for (const std::string& name : rooms) EXPECT_EQ(name, id) << "a client is in another room";
    EXPECT_TRUE(room.Until([] { return Network::Client().Players().size() == 3 && GameMode::WaitingForPlayers(); }));
    EXPECT_TRUE(room.Until([] { return GameMode::Get()->defaultRoundTimeoutSecs == 180.0f; }))
        << "a client does not keep the host's time limit";
    room.Each([] {
        EXPECT_EQ(GameMode::CurrentGameType(), GameModeType::Horde);
        EXPECT_TRUE(Platform::GetCurrentMatchStarted());
    });
    room.ExpectAllWell();

    ReadyUp(room);
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 20.0f)) << "the round has not started";
    EXPECT_TRUE(FightUntil(
        room, [] { return GameVariablesManager::MonstersKilled() >= 3; }, 120.0f))
        << "too few of the dead killed";
    room.Run(1.0f);
    const std::vector<int> kills = room.Each([] { return GameVariablesManager::MonstersKilled(); });
    for (const int each : kills) EXPECT_EQ(each, kills.front()) << "the clients count different kills";
    const auto scores = room.Each([] {
        std::vector<int> each;
        for (int client = 0; client < 3; ++client) each.push_back(PlayerOf(client)->GetProps<GameModeStats>()->Score());
        return each;
    });
    for (const auto& each : scores) EXPECT_EQ(each, scores.front()) << "the clients score the players differently";
    room.ExpectAllWell();
}

TEST_F(APrivateMatchOfTwo, PrivateMatchDealsTheSidesOfATeamGameOnTheBoardAndKeepsThemInTheLevel) {
    room.Boot();
    room.ExpectAllWell();
    const std::string id = Open(0, "Shootout", "Time10");
    JoinAndArrive(1, id);
    ExpectTheSeatsFilled({0, 1});
    const auto sides = [] { return MatchSetting("side"); };
    const std::vector<std::string> dealt = room.Each(sides);
    EXPECT_NE(dealt[0], dealt[1]) << "two friends on the same side";
    const std::vector<std::string> before = room.On(0, [] { return Seats(); });

    room.On(0, [] { PointAndPull("Room/Shuffle", 1.5f); });
    EXPECT_TRUE(room.Until([&] { return Seats() != before && sides() != ""; })) << "the shuffle changed no seat";
    ExpectTheSeatsFilled({0, 1});
    const std::vector<std::string> shuffled = room.Each(sides);
    EXPECT_EQ(shuffled[0], dealt[1]) << "the host kept its side";
    EXPECT_EQ(shuffled[1], dealt[0]) << "the friend kept its side";

    room.On(0, [] { PointAndPull("Room/Start", 1.5f); });
    ASSERT_TRUE(room.UntilIn("saloon", 40.0f)) << "the room did not go to the saloon";
    const Team host = shuffled[0] == "Red" ? Team::Red : Team::Blue;
    const Team friendly = shuffled[1] == "Red" ? Team::Red : Team::Blue;
    EXPECT_TRUE(room.Until(
        [&] {
            return PlayerOf(0) && PlayerOf(1) && GameMode::Get()->IsAvatarReady(PlayerOf(0)) &&
                   GameMode::Get()->IsAvatarReady(PlayerOf(1)) && PlayerOf(0)->CurrentTeam() == host &&
                   PlayerOf(1)->CurrentTeam() == friendly;
        },
        20.0f))
        << "the level did not keep the sides dealt on the board";
    room.Each([] { EXPECT_EQ(GameMode::Get()->defaultRoundTimeoutSecs, 600.0f); });
    room.ExpectAllWell();
}

TEST_F(APrivateMatchOfThree, PrivateMatchRefusesAJoinerWhenFullOrStartedAndPassesToTheNextOwner) {
    room.Boot();
    room.ExpectAllWell();
    // A room of two, so that one friend fills it.
    room.On(0, [] { Station()->GetComponent<Blackboard>()->SetValue("maxPlayers", 2); });
    const std::string id = Open(0, "Deathmatch", "Time3");
    JoinAndArrive(1, id);

    // The third is told that it is full, and stays in the hub's room where it stood.
    const auto where = room.On(2, [] { return std::vector<float>{Me()->Position().x, Me()->Position().z}; });
    const std::string hub = room.On(2, [] { return Network::Client().Room().name; });
    Join(2, id);
    EXPECT_TRUE(room.Until(2, [] { return Refusal() == kRoomFull; })) << "the full room gave no word";
    room.Run(2.0f);
    room.On(2, [&] {
        EXPECT_EQ(Network::Client().Room().name, hub) << "a refused friend left the hub's room";
        EXPECT_FALSE(Platform::CurrentRoom());
        EXPECT_NEAR(Me()->Position().x, where[0], 0.01f);
        EXPECT_NEAR(Me()->Position().z, where[1], 0.01f);
    });
    // Nor does the room's own refusal, to a friend who asks it straight away as a friend's card does.
    room.On(2, [&] {
        std::optional<bool> joined;
        Platform::JoinRoom(id, {Me().Get(), [&](bool success) { joined = success; }});
        EXPECT_TRUE(Player().WaitUntil([&] { return joined.has_value(); }));
        EXPECT_FALSE(joined.value_or(true));
        Player().Wait(2.0f);
        EXPECT_EQ(Network::Client().Room().name, hub) << "a refused join left the hub's room";
        EXPECT_NEAR(Me()->Position().x, where[0], 0.01f);
        EXPECT_NEAR(Me()->Position().z, where[1], 0.01f);
    });
    room.On(1, [] { EXPECT_EQ(int(Network::Client().Players().size()), 2); });

    // The host goes back to the hub; the friend owns the room, which keeps the host's game, and may start it.
    room.On(0, [] {
        PointAndPull("Room/Leave", 1.5f);
        EXPECT_TRUE(Player().WaitUntil([] { return !Platform::CurrentRoom() && Network::InRoom() && Me(); }, 20.0f))
            << "the host did not come back to the hub";
    });
    EXPECT_TRUE(room.Until(1, [] { return Platform::IsRoomOwner() && Shown("Room/Start"); }))
        << "the room did not pass to the friend";
    room.On(1, [] {
        EXPECT_TRUE(Network::IsMasterClient());
        EXPECT_EQ(Said("Mode"), "DEATHMATCH");
    });

    // Now there is a place, and the third comes in; once the match has started, the old host is told so.
    JoinAndArrive(2, id);
    ExpectTheSeatsFilled({1, 2});
    room.On(1, [] { PointAndPull("Room/Start", 1.5f); });
    EXPECT_TRUE(room.Until(1, [] { return Platform::GetCurrentMatchStarted(); }));
    room.On(0, [&] {
        Station()->GetComponent<Blackboard>()->SetValue("roomId", id);
        Station()->Find("!join")->GetComponent<ActionFlow>()->StartActions();
        EXPECT_TRUE(Player().WaitUntil([] { return Refusal() == kRoomFull; })) << "the started room gave no word";
        EXPECT_FALSE(Platform::CurrentRoom());
    });
    // A client that skips that check is refused by the server itself, which says why.
    room.On(0, [&] {
        std::optional<bool> joined;
        Platform::JoinRoom(id, {Me().Get(), [&](bool success) { joined = success; }});
        EXPECT_TRUE(Player().WaitUntil([&] { return joined.has_value(); }));
        EXPECT_FALSE(joined.value_or(true)) << "the server let a joiner into a started match";
        EXPECT_THAT(Platform::JoinFailureText(), testing::HasSubstr("The room's match has started"));
        EXPECT_FALSE(Platform::CurrentRoom());
    });
    EXPECT_TRUE(room.Until(1, [] { return Stage::Arrived("alpine_dm"); }, 40.0f));
    EXPECT_TRUE(room.Until(2, [] { return Stage::Arrived("alpine_dm"); }, 40.0f));
    room.On(0, [] { EXPECT_TRUE(Stage::Arrived("townhub")) << "the refused host went along"; });
    EXPECT_TRUE(room.Until(1, [] { return GameMode::IsValid() && GameMode::Get()->defaultRoundTimeoutSecs == 180.0f; }))
        << "the new owner does not keep the old host's time limit";
    EXPECT_TRUE(
        room.Until(2, [] { return GameMode::IsValid() && GameMode::Get()->defaultRoundTimeoutSecs == 180.0f; }));
    room.ExpectAllWell();
}

/// A host and a friend in a private Deathmatch whose host ticks, or unticks, BOTS PLAY on the board.
class APrivateMatchsBots : public APrivateMatch, public testing::WithParamInterface<bool> {
protected:
    APrivateMatchsBots() : APrivateMatch(2) {}
};

/// The bots of the match, by name, as this client sees them.
std::vector<std::string> BotsSeen() {
    std::vector<std::string> names;
    for (const Ref<AvatarBot>& bot : AvatarBot::allBots) {
        if (bot && bot->GetObject().IsActive()) names.push_back(bot->PlayerName());
    }
    std::ranges::sort(names);
    return names;
}

TEST_P(APrivateMatchsBots, PlayOnEveryClientAsTheHostChoseThem) {
    const bool bots = GetParam();
    room.Boot();
    playthrough::JoinAtTheStation(room, 0, kPrivateStation);
    room.On(0, [&] {
        PointAndPull("choices/Deathmatch/trigger");
        if (Shown("choices/Bots/lit") != bots) PointAndPull("choices/Bots/trigger");
        EXPECT_EQ(Shown("choices/Bots/lit"), bots) << "the board does not show the choice";
        PointAndPull("parent/play_button", 1.5f);
        EXPECT_TRUE(Player().WaitUntil(InThePrivateRoom, 20.0f)) << "the host is not in a room of its own";
    });
    JoinAndArrive(1, room.On(0, [] { return PrivateRoomId(); }));
    ExpectTheSeatsFilled({0, 1});
    room.On(0, [] { PointAndPull("Room/Start", 1.5f); });
    ASSERT_TRUE(room.UntilIn("alpine_dm", 40.0f)) << "the room did not go to the host's level";
    ReadyUp(room);
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 20.0f)) << "the round has not started";
    room.Each([&] { EXPECT_EQ(GameMode::Get()->allowBots, bots) << "the mode does not keep the host's bots"; });

    // Bots come into the round's empty places a moment after its start, or never.
    room.Run(5.0f);
    std::vector<std::vector<std::string>> seen = room.Each(BotsSeen);
    for (int look = 0;
         look < 20 && !std::ranges::all_of(seen, [&](const auto& one) { return one == seen.front(); }); ++look) {
        room.Run(0.25f);
        seen = room.Each(BotsSeen);
    }
    EXPECT_THAT(seen, testing::Each(seen.front())) << "the clients see other bots";
    EXPECT_EQ(seen.front().empty(), !bots) << (bots ? "no bots play" : "bots play though the host said no");
    room.Each([&] { EXPECT_EQ(GameMode::Get()->allowBots, bots) << "the mode does not keep the host's bots"; });
    room.ExpectAllWell();
}

INSTANTIATE_TEST_SUITE_P(PrivateMatch, APrivateMatchsBots, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Ticked" : "Unticked");
                         });

TEST_F(APrivateMatchThatGoesOn, ToTheNextGameTakesBothFromTheSaloonToTheExpress) {
    room.Boot();
    PlayARoundOf("Shootout", "NextMode", "saloon");
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> shown = NextShown();
    EXPECT_EQ(shown, std::vector<std::string>(2, "ROBBERY / THE EXPRESS / trainheist"))
        << "the board does not put up the next game's first level on both";
    ASSERT_TRUE(room.UntilIn("trainheist", 40.0f)) << "the room did not go on to the next game";
    EXPECT_TRUE(room.Until([] { return GameMode::IsType(GameModeType::Robbery) && PlayerOf(0) && PlayerOf(1); }))
        << "the two are not together in the Express";
    room.ExpectAllWell();
}

TEST_F(APrivateMatchThatGoesOn, ToAnyLevelPutsUpTheSameDrawOnBothAndTakesThemThere) {
    room.Boot();
    PlayARoundOf("Deathmatch", "NextAny", "alpine_dm");
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> shown = NextShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], shown[1]) << "the two boards put up different draws";
    const std::string level = shown[0].substr(shown[0].rfind(" / ") + 3);
    const std::set<std::string> levels = {"saloon",        "traindepot",       "trainheist",
                                          "alpine_dm",     "Courthouse_Horde", "saloon_horde",
                                          "theater_horde", "spookytown_horde", "saloon_survival"};
    ASSERT_TRUE(levels.contains(level)) << "the draw is no level of the board's: " << shown[0];
    if (level != "alpine_dm") {
        ASSERT_TRUE(room.Until([] { return !Stage::Arrived("alpine_dm"); }, 30.0f)) << "nobody left for " << level;
    }
    EXPECT_TRUE(room.UntilIn(level, 40.0f)) << "the room did not go on to " << level;
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh
