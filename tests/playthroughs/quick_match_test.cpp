#include <cctype>
#include <map>

#include "engine/console/console.h"
#include "engine/net/network.h"
#include "engine/online/online.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_base.h"
#include "game/match/game_mode.h"
#include "game/net/net_manager.h"
#include "game/platform/platform.h"
#include "game/presentation/screen/screen_fader.h"
#include "playthroughs/station.h"

namespace qh::playthrough {
namespace {

/// The level readies its players and fills the free places with bots, so that a round is played at once.
constexpr std::string_view kFastPath = "fast_path true";

/// Starts the game on each client in turn, as the program does, each once the last has a room. All are friends.
void Arrive(Room& room, std::initializer_list<int> clients) {
    room.BefriendAll();
    for (const int client : clients) {
        room.On(client, [](Stage& stage) { stage.Boot({}, kFastPath); });
        ASSERT_TRUE(room.UntilIn(client, "townhub")) << "client " << client << " has not arrived in the hub";
    }
}

/// The player stands at the station alone and holds PLAY.
void PlayAlone(Room& room, int client, std::string_view station) {
    JoinAtTheStation(room, client, station);
    room.On(client, [&] {
        const Ref<Object> play = Scenes::FindObject(station)->Find("parent/play_button");
        ASSERT_TRUE(play && play->IsActive()) << "the station shows no PLAY button";
        Player().PullAt(Controller::Right, play->Position(), 1.5f);
    });
}

std::string StationWords(std::string_view station, std::string_view part) {
    const Ref<Object> words = Scenes::FindObject(station)->Find(part);
    return words && words->IsActive() ? words->GetComponent<TextMesh>()->Text() : "";
}

/// Each fighter of the round with the kills that this client counts him, as the scoreboard shows them.
std::vector<std::string> KillsSeen() {
    std::vector<std::string> kills;
    for (const Ref<AvatarBase>& fighter : GameMode::Get()->ReadyPlayers()) {
        if (fighter) kills.push_back(fmt::format("{} {}", fighter->PlayerName(), fighter->Kills()));
    }
    std::ranges::sort(kills);
    return kills;
}

/// Every client is in the same level and room, and once some have fought and the round has ended, every client counts
/// every fighter the same kills.
void ExpectOneMatch(Room& room, std::string_view level) {
    const std::vector<std::string> rooms = room.Each([] { return Network::Client().Room().name; });
    EXPECT_THAT(rooms, testing::Each(rooms.front())) << "they are in different rooms";
    EXPECT_TRUE(room.Until([] { return Network::Client().Players().size() == 2; }));
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 20.0f)) << "no round in " << level;
    EXPECT_TRUE(room.Until([] { return GameMode::TotalKills() >= 3; }, 60.0f)) << "nobody fights";
    // The round is cut short, as a developer would; its end stops the fighting, and the last kills' word has arrived
    // everywhere once the round's outcome has.
    room.Each([] { EXPECT_TRUE(Console::Run("default_round_timeout_secs 1")); });
    ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 10.0f)) << "the round never ends";
    room.Run(1.0f);
    const std::vector<std::vector<std::string>> seen = room.Each(KillsSeen);
    EXPECT_THAT(seen, testing::Each(seen.front())) << "the clients count the fighters different kills";
    EXPECT_TRUE(std::ranges::any_of(seen.front(), [](const std::string& one) { return !one.ends_with(" 0"); }))
        << "no fighter is counted a kill";
    room.ExpectAllWell();
}

// Two players each hold PLAY alone at the Deathmatch station, the second once the first's search has widened: the
// online services match them in the mode's pool, and they play one match in the room of the services' game.
TEST(QuickMatchFromTheHub, TwoPlayersWhoHoldPlayAtOneStationOnTwoClientsPlayOneMatch) {
    Room room(2);
    Arrive(room, {0, 1});
    // The second waits a few steps down the street, out of the station's reach.
    room.On(1, [] {
        const Object& board = *Scenes::FindObject(kDeathmatchStation);
        ASSERT_TRUE(Player().WalkTo(board.Position() - board.Forward() * 5.0f));
    });
    PlayAlone(room, 0, kDeathmatchStation);
    EXPECT_TRUE(room.Until(0, [] {
        return StationWords(kDeathmatchStation, "Search/status") == "SEARCHING WIDER ...";
    })) << "the search has not widened";
    PlayAlone(room, 1, kDeathmatchStation);

    ASSERT_TRUE(room.UntilIn("alpine_dm")) << "the quick match has not taken both to the Deathmatch";
    room.Each([](Stage& stage) {
        ASSERT_TRUE(Platform::CurrentRoom()) << "not in a game of the online services";
        EXPECT_EQ(Network::Client().Room().name, std::to_string(Platform::CurrentRoom()->id));
        EXPECT_TRUE(stage.log.Contains("[Platform] QuickMatch search for:"));
        EXPECT_TRUE(stage.log.Contains("[GetPreferredGameMode] Preferred game mode = Deathmatch"));
    });
    room.On(0, [](Stage& stage) { EXPECT_TRUE(stage.log.Contains("   + Shootout")) << "the first never widened"; });
    ExpectOneMatch(room, "alpine_dm");
}

// Two have been matched into the saloon, and their room has gone on to the depot: a third who holds PLAY at the
// Shootout station is taken into their room by the online services, and follows it to the depot.
TEST(QuickMatchFromTheHub, ALateComerFollowsTheMatchToTheLevelThatItHasGoneOnTo) {
    Room room(3);
    Arrive(room, {0, 1, 2});
    room.On(1, [] {
        const Object& board = *Scenes::FindObject(kShootoutStation);
        ASSERT_TRUE(Player().WalkTo(board.Position() - board.Forward() * 5.0f));
    });
    PlayAlone(room, 0, kShootoutStation);
    PlayAlone(room, 1, kShootoutStation);
    ASSERT_TRUE(room.Until([&] { return room.Me() == 2 || Stage::Arrived("saloon"); }, 30.0f));
    const std::string match = room.On(0, [] { return Network::Client().Room().name; });
    // Whichever of the two came into the room first is its master, who takes it on.
    room.Each([&] {
        if (room.Me() != 2 && Network::IsMasterClient()) GameManager::Instance()->SendLoadLevel("traindepot", false);
    });
    ASSERT_TRUE(room.Until([&] { return room.Me() == 2 || Stage::Arrived("traindepot"); }, 30.0f));

    PlayAlone(room, 2, kShootoutStation);
    EXPECT_TRUE(room.Until(
        2, [] { return Stage::Arrived("traindepot"); }, 30.0f))
        << "the late comer has not followed the match";
    EXPECT_EQ(room.On(2, [] { return Network::Client().Room().name; }), match);
    EXPECT_TRUE(room.Until([] { return Network::Client().Players().size() == 3; }));
    room.ExpectAllWell();
}

// Nobody else searches: once the wider search has ended too, the player goes into a room of the station's level, where
// bots take the other places; stepping away from a search ends it, and the player is back in the hub's room.
TEST(QuickMatchFromTheHub, AloneAPlayerGoesIntoTheLevelAfterTheWaitAndOneWhoStepsAwayStaysInTown) {
    Room room(2);
    Arrive(room, {0, 1});
    PlayAlone(room, 1, kShootoutStation);
    EXPECT_TRUE(room.Until(1, [] { return StationWords(kShootoutStation, "Search/status") != ""; }));
    room.On(1, [] {
        const Object& board = *Scenes::FindObject(kShootoutStation);
        ASSERT_TRUE(Player().WalkTo(board.Position() - board.Forward() * 6.0f));
    });
    const auto inHubRoom = [] {
        return Network::InRoom() && NetManager::GetRoomName() == "townhub_" + NetManager::ReleaseChannel();
    };
    EXPECT_TRUE(room.Until(1, inHubRoom)) << "the player who stepped away is not back in the hub's room";
    room.Run(10.0f);
    room.On(1, [](Stage& stage) {
        EXPECT_TRUE(GameManager::IsTownLoaded()) << "the cancelled search went on";
        EXPECT_FALSE(stage.log.Contains("[Platform] ERROR cancelling quick match search"));
    });
    EXPECT_TRUE(room.Until([] { return Network::Client().Players().size() == 2; })) << "they do not see each other";

    // Begun again, the search is ended by its CANCEL, held as PLAY was; then the player steps away for the other.
    PlayAlone(room, 1, kShootoutStation);
    EXPECT_TRUE(room.Until(1, [] { return StationWords(kShootoutStation, "Search/status") != ""; }));
    room.On(1, [] {
        const Ref<Object> cancel = Scenes::FindObject(kShootoutStation)->Find("Search/cancel_button");
        ASSERT_TRUE(cancel && cancel->IsActive()) << "the search shows no CANCEL";
        Player().PullAt(Controller::Right, cancel->Position(), 1.5f);
    });
    EXPECT_TRUE(room.Until(1, [] { return StationWords(kShootoutStation, "Search/status") == "SEARCH CANCELLED"; }))
        << "CANCEL did not end the search";
    EXPECT_TRUE(room.Until(1, inHubRoom)) << "the player who cancelled is not back in the hub's room";
    room.On(1, [] {
        const Object& board = *Scenes::FindObject(kShootoutStation);
        ASSERT_TRUE(Player().WalkTo(board.Position() - board.Forward() * 6.0f));
    });
    EXPECT_TRUE(room.Until([] { return Network::Client().Players().size() == 2; })) << "they do not see each other";

    PlayAlone(room, 0, kShootoutStation);
    ASSERT_TRUE(room.UntilIn(0, "saloon", 20.0f)) << "the lone player has not gone into the saloon";
    room.On(0, [](Stage& stage) {
        EXPECT_FALSE(Platform::CurrentRoom()) << "still in a game of the online services";
        EXPECT_EQ(FindProperty<std::string>(Network::Client().Room().properties, "level").value_or(""), "saloon");
        EXPECT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 20.0f)) << "no round with bots";
    });
    room.ExpectAllWell();
}

/// A client's link for its friends, as it publishes it where it is.
std::string PresenceLink() {
    return fmt::format("{};{};{};{}", Scenes::ActiveName(), EnumName(GameMode::CurrentGameType()),
                       Network::Client().Room().name, NetManager::ReleaseChannel());
}

/// The link that a player reads among his friends', once one leads into the level.
std::string PublishedLink(Stage& stage, const std::string& level) {
    for (int ask = 0; ask < 10; ++ask) {
        bool answered = false;
        Platform::QueryFriends(Platform::QueryType::LoggedIn, {&stage, [&](bool) { answered = true; }});
        stage.RunUntil([&] { return answered; }, 5.0f);
        for (const Online::User& user :
             Platform::LoggedInFriends() ? *Platform::LoggedInFriends() : std::vector<Online::User>{}) {
            if (user.presenceLink.starts_with(level + ";")) return user.presenceLink;
        }
        stage.Run(1.0f);
    }
    return {};
}

// A friend who plays a match publishes where, once he is there: a player who starts the game from that link lands in
// the same level and room, lit, and plays with him.
TEST(PresenceFromTheHub, AFriendsLinkLeadsIntoTheMatchThatHePlays) {
    Room room(3);
    Arrive(room, {0, 2});
    PlayAlone(room, 0, kShootoutStation);
    ASSERT_TRUE(room.UntilIn(0, "saloon", 20.0f));
    const std::string link = room.On(2, [](Stage& stage) { return PublishedLink(stage, "saloon"); });
    EXPECT_EQ(link, room.On(0, PresenceLink)) << "friends read another place than where he is";

    room.On(1, [&](Stage& stage) {
        Online::SetLaunchLink(link);
        stage.Boot({}, kFastPath);
    });
    ASSERT_TRUE(room.UntilIn(1, "saloon", 60.0f)) << "the link " << link << " did not lead into the saloon";
    EXPECT_TRUE(room.Until(1, [] { return ScreenFader::GetMaxAlpha() == 0.0f; })) << "the saloon stays dark";
    room.Kill(2);
    ExpectOneMatch(room, "saloon");
}

struct Destination {
    std::string link;
    std::string scene;  ///< where the player is then, lit
    bool told = false;  ///< that the link leads nowhere
    std::string room;   ///< the room he is then in, when the link names one

    friend void PrintTo(const Destination& to, std::ostream* out) { *out << to.link; }
};

class APresenceLink : public testing::TestWithParam<Destination> {};

// A link to a level without a station of its own leads there; one that names no place leaves the player in the hub,
// lit, with a notice that says so.
TEST_P(APresenceLink, LeadsToItsPlaceOrSaysThatThereIsNone) {
    const Destination& to = GetParam();
    Room room(1);
    room.On(0, [&](Stage& stage) {
        Online::SetLaunchLink(to.link);
        stage.Boot();
    });
    ASSERT_TRUE(room.Until(0, [] { return GameManager::RichPresenceLoadInstanceCalled; }, 30.0f));
    ASSERT_TRUE(room.Until(0, [] { return !GameManager::RichPresenceLoadInstanceCalled; }, 30.0f));
    EXPECT_TRUE(room.Until(
        0, [&] { return Stage::Arrived(to.scene) && (to.room.empty() || NetManager::GetRoomName() == to.room); },
        30.0f))
        << to.link;
    room.On(0, [&](Stage& stage) {
        EXPECT_TRUE(stage.RunUntil([] { return ScreenFader::GetMaxAlpha() == 0.0f; }, 5.0f)) << "the screen stays dark";
        const Ref<Object> notice = Scenes::FindObject("NoDestination/parent");
        EXPECT_EQ(notice && notice->IsActive(), to.told);
        if (to.told) {
            EXPECT_EQ(notice->Find("_header/header_text")->GetComponent<TextMesh>()->Text(), "NO SUCH PLACE");
            EXPECT_TRUE(stage.log.Contains("Could not find Rich Presence Destination"));
        }
    });
    room.ExpectAllWell();
}

INSTANTIATE_TEST_SUITE_P(PresenceFromTheHub, APresenceLink,
                         testing::Values(Destination{"Courthouse_Horde;Horde;0", "Courthouse_Horde"},
                                         Destination{"traindepot;Shootout;0", "traindepot"},
                                         Destination{"nowhere;Shootout;0", "townhub", true},
                                         // The hub has no Deathmatch of its own for the link to lead to.
                                         Destination{"townhub;Deathmatch;0", "townhub", true},
                                         Destination{"townhub;Undefined;friends-hub", "townhub", false, "friends-hub"}),
                         [](const testing::TestParamInfo<Destination>& info) {
                             std::string name = info.param.link;
                             for (char& letter : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(letter))) letter = '_';
                             }
                             return name;
                         });

// The hub's room holds ten: the next two players who arrive meet in a second room of the hub, as a search would place
// them, and nobody plays offline.
TEST(HubMatchmaking, TwelvePlayersOnOneServersHubAreAllOnline) {
    Room room(12);
    Arrive(room, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    const std::vector<std::string> rooms = room.Each(
        [] { return Network::IsOffline() || !Network::InRoom() ? std::string("offline") : NetManager::GetRoomName(); });
    std::map<std::string, int> counts;
    for (const std::string& name : rooms) ++counts[name];
    EXPECT_FALSE(counts.contains("offline"));
    const std::string hubRoom = room.On(0, [] { return "townhub_" + NetManager::ReleaseChannel(); });
    EXPECT_EQ(counts[hubRoom], 10);
    // The server itself turned the last two away from the full room, before they looked for another.
    for (const int late : {10, 11}) {
        room.On(late, [&](Stage& stage) {
            EXPECT_TRUE(stage.log.Contains(fmt::format("Room {} is full", hubRoom))) << "client " << late;
        });
    }
    ASSERT_EQ(counts.size(), 2u) << "the last two are not in one second room";
    EXPECT_TRUE(room.Until([] { return Network::Client().Players().size() == (NetManager::IsRoomFull() ? 10u : 2u); }))
        << "not everyone sees the others of their room";
    room.ExpectAllWell();
}

// The hub's room holds ten, and the eleventh cannot reach the server for another: once the hub has gone online again
// without finding him a room, he is told, before his eyes, that he plays alone.
TEST(HubMatchmaking, OneWhomNoRoomOfTheTownTakesIsToldThatHePlaysOffline) {
    Room room(11);
    Arrive(room, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_TRUE(room.Until(0, [] { return NetManager::IsRoomFull(); })) << "the hub's room is not full";
    room.SetLink(10, {.loss = 1.0f});
    room.On(10, [](Stage& stage) { stage.Boot({}, kFastPath); });
    const auto told = [] {
        const Ref<Object> notice = Scenes::FindObject("NoRoom/parent");
        return notice && notice->IsActive();
    };
    room.On(10, [&](Stage& stage) {
        EXPECT_FALSE(stage.RunUntil(told, 15.0f)) << "told before the hub has tried again";
        ASSERT_TRUE(stage.RunUntil(told, 45.0f)) << "the player without a room is not told";
        EXPECT_EQ(Scenes::ActiveName(), "townhub");
        EXPECT_FALSE(Network::InRoom());
        const auto said = [](std::string_view line) {
            return Scenes::FindObject("NoRoom/parent")->Find(line)->GetComponent<TextMesh>()->Text();
        };
        EXPECT_EQ(said("_header/header_text"), "PLAYING OFFLINE");
        EXPECT_EQ(said("_info/header_text"), "No room in town could be had.");
        EXPECT_EQ(said("_reloading_info/header_text"), "You play on alone.");
        if (const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR")) {
            if (!Render::IsStarted()) Render::StartOffScreen();
            stage.Run(0.5f);
            Render::SaveScreenshot(std::filesystem::path(folder) / "playing-offline.png");
        }
    });
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh::playthrough
