/*
 * Tests the boards of friends, invites, achievements and scores, from a sort function and single
 * cards up to two clients inviting each other and a restart across two processes. Tests of the
 * whole game boot it, wait for the town and the login, then act through a simulated player or call
 * a board directly. Answers arrive over later frames, so results are read only after the stage has
 * run or a condition holds. Friends are seeded straight into the server's database, which has to
 * happen before the boot.
 */
#include <sys/wait.h>

#include "engine/base/system/files.h"
#include "engine/base/text/format.h"
#include "engine/console/console.h"
#include "engine/host/launch_options.h"
#include "engine/net/backend.h"
#include "engine/net/network.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/app/game_versions.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode.h"
#include "game/net/net_manager.h"
#include "game/platform/platform.h"
#include "game/platform/ui_achievement.h"
#include "game/platform/ui_achievements_board.h"
#include "game/platform/ui_friend.h"
#include "game/platform/ui_friends_board.h"
#include "game/platform/ui_invites_board.h"
#include "server/online/database.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

using Action = UIFriend::FriendAction;
constexpr Controller kRight = Controller::Right;

/// A board of twelve cards that also lists friends who are away, as the server's directory keeps them.
constexpr char kTwelveCardBoard[] = R"({"name": "TestBoard", "position": [0, 0, -30],
  "UIFriendsBoard": {"friendPrefab": "@UI/FriendCard", "filterOfflineUsers": false,
                     "pageControlParent": "Pages", "pageNumText": "Pages/text"},
  "children": [
    {"name": "GhostPoints", "children": [
      {"name": "p11"}, {"name": "P10"}, {"name": "p09"}, {"name": "p08"}, {"name": "p07"}, {"name": "p06"},
      {"name": "p05"}, {"name": "p04"}, {"name": "p03"}, {"name": "p02"}, {"name": "p01"}, {"name": "p00"}]},
    {"name": "Pages", "children": [
      {"name": "text", "TextMesh": {}},
      {"name": "buttons", "active": false},
      {"name": "show", "ActionFlow": {"actionName": "show", "nodes": [{"EnableObject": {"actionTarget": "../buttons"}}]}},
      {"name": "hide", "ActionFlow": {"actionName": "hide", "nodes": [{"DisableObject": {"actionTarget": "../buttons"}}]}},
      {"name": "immediate_hide", "ActionFlow": {"actionName": "immediate_hide", "nodes": []}}]}]})";

/// With QUILLHAVEN_PICTURE_DIR set, what the player sees, to look at.
void Picture(std::string_view name) {
    // Without the variable nothing is rendered, so ordinary runs pay nothing for it. Rendering is
    // started by the first picture that needs it.
    if (const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR")) {
        if (!Render::IsStarted()) Render::StartOffScreen();
        Render::SaveScreenshot(std::filesystem::path(folder) / fmt::format("{}.png", name));
    }
}

/// Stands where a player reads the board, two metres in front of it.
void LookAt(Player& player, const Object& board) {
    // The reader's side is against the board's forward direction. A failed walk is recorded and
    // leaves only this helper; the calling test goes on.
    ASSERT_TRUE(player.WalkTo(board.Position() - board.Forward() * 2.2f));
    // The player turns and looks at a point 1.5 metres above the board's origin, then waits a
    // second in which the board can react to being approached.
    player.Face(board.Position() + Vec3(0.0f, 1.5f, 0.0f));
    player.LookAt(board.Position() + Vec3(0.0f, 1.5f, 0.0f));
    player.Wait(1.0f);
}

/// Friends of this installation's user, whom the server inside the game has seen before, and who are away now.
void RememberFriends(int count) {
    // Opens the server's own file, so the path, tables and columns have to stay in step with what
    // the server uses.
    server::Database database(Files::DataDir() / "server" / "online.db");
    // The game has not booted yet, so the tables may not exist; on a later start the server finds
    // them there.
    database.Run("CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY, seen INTEGER NOT NULL)");
    database.Run(
        "CREATE TABLE IF NOT EXISTS friends (user INTEGER NOT NULL, other INTEGER NOT NULL, PRIMARY KEY (user, "
        "other))");
    const int64_t me = int64_t(Backend::User());
    for (int id = 1; id <= count; ++id) {
        // The ids run from 900001 upwards, so two friends are 900001 and 900002. They repeat on
        // every call and a plain INSERT refuses a duplicate key, so call this once for each data
        // directory.
        database.Run("INSERT INTO users VALUES (?, 1)", {int64_t(900000 + id)});
        // The numbered parameters are used twice, so one statement stores the friendship in both
        // directions.
        database.Run("INSERT INTO friends VALUES (?1, ?2), (?2, ?1)", {me, int64_t(900000 + id)});
    }
}

std::vector<std::string> ShownNames(const UIFriendsBoard& board) {
    std::vector<std::string> names;
    for (const Ref<UIFriend>& card : board.Cards()) {
        // A card with id 0 has no friend assigned. The card's own flag is read, not that of its
        // parents, and the names come in the order of the cards, which lets two pages be compared.
        if (card->FriendID() != 0 && card->Root()->IsActiveSelf()) names.push_back(card->NameText()->Text());
    }
    return names;
}

// Thirty friends over twelve cards make pages of 12, 12 and 6. The test turns forwards through all
// of them and back to the first, then backwards from the first to the last.
TEST(TheFriendsBoard, TurnsThirtyFriendsOverTwelveToAPageAndRoundAgain) {
    Stage stage;
    RememberFriends(30);
    stage.Boot();
    ASSERT_TRUE(stage.RunUntil([] { return GameManager::IsTownLoaded() && Platform::IsLoggedIn(); }, 30.0f));
    UIFriendsBoard& board = stage.Add<UIFriendsBoard>(kTwelveCardBoard);
    // Show, NextPage, PrevPage and Hide are static and work on the instance, so the test means
    // nothing unless that is this board and not one of the town's.
    ASSERT_EQ(UIFriendsBoard::Instance(), &board);
    // The template lists the points from p11 down to p00 and spells P10 with a capital. Sorting by
    // byte value would put P10 first; here it has to come eleventh, so case is ignored.
    EXPECT_EQ(board.Cards()[0]->GetObject().Parent()->Name(), "p00") << "the points go in the order of their names";
    EXPECT_EQ(board.Cards()[10]->GetObject().Parent()->Name(), "P10");

    UIFriendsBoard::Show();
    ASSERT_TRUE(stage.RunUntil([&] { return board.IsVisible(); }));
    stage.Run(1.0f);
    ASSERT_EQ(board.Friends().Count(), 30);
    EXPECT_EQ(board.PageCount(), 3);
    EXPECT_TRUE(board.PageControlVisible());
    // The buttons start inactive and the "show" flow is what enables them, so this proves that the
    // board ran it. The search must include inactive objects, or a failure would give no object to
    // ask.
    EXPECT_TRUE(Scenes::FindObject("TestBoard/Pages/buttons", Inactive::Include)->IsActiveSelf());
    // Kept to be compared, name by name and in order, when the pages come round again.
    const std::vector<std::string> first = ShownNames(board);
    EXPECT_EQ(first.size(), 12u);

    const auto pageText = [&] { return Scenes::FindObject("TestBoard/Pages/text")->GetComponent<TextMesh>()->Text(); };
    std::vector<std::string> seen;
    for (const char* expected : {"2/3", "3/3", "1/3"}) {
        // The board opens on page 1, so the first turn leads to 2/3 and the third wraps round to
        // 1/3.
        UIFriendsBoard::NextPage();
        stage.Run(1.0f);
        seen.push_back(pageText());
        if (std::string_view(expected) == "3/3") EXPECT_EQ(ShownNames(board).size(), 6u) << "the last page is short";
    }
    EXPECT_THAT(seen, testing::ElementsAre("2/3", "3/3", "1/3"));
    EXPECT_EQ(ShownNames(board), first) << "round again to the first page";
    UIFriendsBoard::PrevPage();
    stage.Run(1.0f);
    EXPECT_EQ(pageText(), "3/3") << "back from the first page to the last";

    // The time covers the hiding of the cards; afterwards no friend is shown and the "hide" flow
    // has disabled the buttons.
    UIFriendsBoard::Hide();
    stage.Run(1.5f);
    EXPECT_TRUE(ShownNames(board).empty());
    EXPECT_FALSE(Scenes::FindObject("TestBoard/Pages/buttons", Inactive::Include)->IsActiveSelf());
}

TEST(TheFriendsBoard, FreesItsCardsWhenAShotHasNothingToJoinOrInvite) {
    Stage stage;
    RememberFriends(2);
    stage.Boot();
    ASSERT_TRUE(stage.RunUntil([] { return GameManager::IsTownLoaded() && Platform::IsLoggedIn(); }, 30.0f));
    UIFriendsBoard& board = stage.Add<UIFriendsBoard>(kTwelveCardBoard);
    UIFriendsBoard::Show();
    ASSERT_TRUE(stage.RunUntil([&] { return board.IsVisible(); }));
    const Ref<UIFriend> card = board.Cards()[0];
    // An unassigned card would make the shot below prove nothing.
    ASSERT_NE(card->FriendID(), 0u);
    ASSERT_FALSE(card->CurrentRoom()) << "a friend who is away is in no room";
    // Calls the trigger's handler directly, so neither gun nor aim plays a part.
    card->OnShootableTriggerActivated();
    EXPECT_FALSE(UIFriend::PendingJoinOrInvite()) << "a shot with nothing to do must not block the other cards";
    EXPECT_EQ(card->Action(), Action::None);
}

TEST(AFriendCard, ShowsANameAsItIsWrittenAndFetchesNoPictureFromADisk) {
    Stage stage;
    std::filesystem::create_directories(Files::DataDir());
    // The file really exists, so a missing file cannot be the reason that no picture turns up.
    ASSERT_TRUE(Files::Write(Files::DataDir() / "secret.png", "\x89PNG"));
    UIFriend& card = stage.Add<UIFriend>(R"({"template": "UI/FriendCard"})");
    Online::User user{.id = 77,
                      .name = "<color=red>Belle</color>",
                      .presenceStatus = Online::PresenceStatus::Online,
                      .smallImageUrl = "file://" + (Files::DataDir() / "secret.png").string()};
    const UIFriendsBoard::VirtualFriend listed(std::make_shared<const Online::User>(user));
    card.SetUser(&listed);
    card.UpdateInfo(false);
    card.Show(0.0f);
    // With rich text off the tags are drawn as plain letters, which is why the name can be kept
    // unescaped.
    EXPECT_FALSE(card.NameText()->richText);
    EXPECT_EQ(card.NameText()->Text(), "<color=red>Belle</color>");
    stage.Run(1.0f);
    EXPECT_FALSE(UIFriend::GetCachedProfileImage(77)) << "only http and https are fetched";
    EXPECT_TRUE(card.Root()->IsActiveSelf()) << "the show waited for the failed fetch, and then went on";
    EXPECT_EQ(card.Action(), Action::None) << "a friend in no room has nothing to join";
}

/// A room of this game as the server describes it, with `users` of its four places taken.
Platform::RoomPtr RoomOf(uint64_t id, size_t users, bool versionMatches = true) {
    // Only a local description; no such room is created on the server. The number of users decides
    // whether it can be joined: RoomOf(20, 4) is full and RoomOf(30, 1) is open. The users
    // themselves are blank entries.
    Online::Room room{.id = id, .applicationId = Platform::AppID(), .maxUsers = 4};
    room.users.resize(users);
    room.joinability = users < 4 ? Online::Joinability::CanJoin : Online::Joinability::IsFull;
    room.dataStore["gameversion"] = versionMatches ? std::string(GameVersions::FullBuild) : "1";
    return std::make_shared<const Online::Room>(room);
}

TEST(TheFriendsBoard, PutsFriendsInJoinableRoomsFirstThenFullOnesThenTheRest) {
    Stage stage;
    // Goes first, because RoomOf asks the platform for its application id.
    stage.Add(R"({"Platform": {"autoJoinNetworkRooms": false, "matchmakingPools": [{}]}})");
    const auto listed = [](uint64_t id, Platform::RoomPtr room) {
        auto one = std::make_shared<UIFriendsBoard::VirtualFriend>(
            std::make_shared<const Online::User>(Online::User{.id = id}));
        one->currentRoom = std::move(room);
        return one;
    };
    FastList<UIFriendsBoard::FriendPtr> friends{listed(1, nullptr), listed(2, RoomOf(20, 4)), listed(3, RoomOf(30, 1)),
                                                listed(4, nullptr), listed(5, RoomOf(50, 2))};
    friends.Sort(&UIFriendsBoard::CompareUsers);
    std::vector<uint64_t> order;
    for (const auto& one : friends) order.push_back(one->userID);
    // Friends 3 and 5 are in open rooms, 2 is in a full one, and 1 and 4 are in none. Within a
    // group the order of the input remains.
    EXPECT_THAT(order, testing::ElementsAre(3, 5, 2, 1, 4));
}

TEST(AFriendCard, ShowsRoomFullWhenAJoinFailsAndTheRoomStillLooksOpen) {
    Stage stage;
    stage.Add(R"({"Platform": {"autoJoinNetworkRooms": false, "matchmakingPools": [{}]}})");
    ASSERT_TRUE(stage.RunUntil(Platform::IsLoggedIn));
    UIFriendsBoard& board = stage.Add<UIFriendsBoard>(kTwelveCardBoard);
    const Ref<UIFriend> card = board.Cards()[0];
    struct Case {
        Platform::RoomPtr room;
        Action shown;
    };
    // Neither room exists on the server, so both joins fail. What the card shows afterwards
    // depends on the description alone: the first still looks open and is reported as full, the
    // second holds another version.
    for (const Case& c : {Case{RoomOf(404, 1), Action::RoomFull}, Case{RoomOf(405, 1, false), Action::WrongVersion}}) {
        UIFriendsBoard::VirtualFriend listed(
            std::make_shared<const Online::User>(Online::User{.id = 7, .name = "Ada"}));
        listed.currentRoom = c.room;
        // The card gets a pointer to a local, which lives until the end of this round.
        card->SetUser(&listed);
        card->UpdateInfo(true);
        // Both rooms offer a join at first, even the one of another version, so the change checked
        // below comes from the failed attempt.
        ASSERT_EQ(card->Action(), Action::JoinGame);
        card->OnShootableTriggerActivated();
        // The pending mark is shared by all cards and clears only when the join has been answered;
        // reading the action earlier would race with that answer.
        EXPECT_TRUE(stage.RunUntil([&] { return !UIFriend::PendingJoinOrInvite(); }));
        EXPECT_EQ(card->Action(), c.shown) << c.room->id;
        EXPECT_FALSE(UIFriendsBoard::cachedFriend);
    }
}

/// Client 0 leaves the hub's room, as a station does before it looks for a match, makes a platform room of its own,
/// and writes its settings there, as the owner's game-info flow does (which also writes this build's version).
void HostAPlatformRoom(Room& room) {
    room.On(0, [] {
        NetManager::ignoreReconnectToMaster = true;
        Network::Client().LeaveRoom();
    });
    // Gives the leaving time to finish before the platform room is requested.
    room.Run(0.5f);
    room.On(0, [] { Platform::CreateRoom(GameModeType::Shootout, RoomPrivacy::FriendsOnly, 4, nullptr); });
    // The room alone is not enough: the spawned avatar shows that the host has also arrived in a
    // match.
    ASSERT_TRUE(room.Until(0, [] { return Platform::CurrentRoom() && AvatarPlayer::LocalPlayerHasSpawned(); }, 20.0f));
    // Can be written only now, as it applies to the current platform room.
    room.On(0, [] { Platform::SetCurrentRoomInfo({{"gamemode", "Shootout"}}, nullptr); });
}

/// Two players in the hub, each with its boards.
class TheHubsBoards : public testing::Test {
protected:
    // Both clients are booted before any test body runs.
    TheHubsBoards() { room.Boot(); }

    static Ref<UIFriend> CardOf(const FastList<Ref<UIFriend>>& cards, uint64_t user) {
        for (const Ref<UIFriend>& card : cards) {
            // Gives null when no card lists the user, so callers that poll test the result first.
            // Pass a real id, since 0 would match a card without a friend.
            if (card->FriendID() == user) return card;
        }
        return nullptr;
    }
    /// Steps up to the card's board and shoots the card's action with the menu gun, its muzzle on the action.
    static void Shoot(Player& player, const Ref<UIFriend>& card) {
        // Three steps up: from the card to its point, from there to the group of points, and from
        // there to the board.
        const Object& board = *card->GetObject().Parent()->Parent()->Parent();
        ASSERT_TRUE(player.WalkTo(board.Position() - board.Forward() * 2.0f));
        const Vec3 action = card->Trigger()->Position();
        player.Face(action);
        // The player must already hold the menu gun. The hand is placed so that the muzzle, not
        // the hand itself, lies on the action.
        player.PullAt(kRight, MuzzleOn(player, kRight, action));
        player.Wait(0.5f);
    }

    Room room{2};
};

TEST_F(TheHubsBoards, ACardShotInARoomInvitesAFriendWhoseShotAtTheInviteTakesHimThere) {
    // Ids are read on the client they belong to and then used on the other one to find the
    // matching card.
    const uint64_t guest = room.On(1, [] { return Platform::CurrentUser()->id; });
    HostAPlatformRoom(room);
    // The boards come alive as a player walks among them.
    room.On(0, [] {
        Player player;
        LookAt(player, UIFriendsBoard::Instance()->GetObject());
    });
    room.On(1, [] {
        Player player;
        LookAt(player, UIInvitesBoard::Instance()->GetObject());
        EXPECT_TRUE(UIInvitesBoard::Instance()->IsVisible());
    });
    ASSERT_TRUE(room.Until(
        0,
        [&] {
            // Looked up afresh on every poll, because the guest has no card until the host's board
            // has listed him.
            const Ref<UIFriend> card = CardOf(UIFriendsBoard::Instance()->Cards(), guest);
            return Platform::CurrentRoom() && card && card->Action() == Action::InviteToGame;
        },
        20.0f))
        << "the host's board offers to invite the guest";

    room.On(0, [&] {
        Player player;
        ASSERT_TRUE(TakeTheHubsMenuGun(player));
        Shoot(player, CardOf(UIFriendsBoard::Instance()->Cards(), guest));
        LookAt(player, UIFriendsBoard::Instance()->GetObject());
        Picture("friends_board");
        // The same card has moved from offering an invite to having sent it.
        EXPECT_EQ(CardOf(UIFriendsBoard::Instance()->Cards(), guest)->Action(), Action::Invited);
    });
    const uint64_t host = room.On(0, [] { return Platform::CurrentUser()->id; });
    ASSERT_TRUE(room.Until(
        1,
        [&] {
            // On the guest's side the card carries the host's id. Its root has to be active too,
            // as the next step shoots at it.
            const Ref<UIFriend> card = CardOf(UIInvitesBoard::Instance()->Cards(), host);
            return card && card->Action() == Action::AcceptInvite && card->Root()->IsActiveSelf();
        },
        20.0f))
        << "the guest, in no platform room, sees the invite";

    room.On(1, [&] {
        Player player;
        LookAt(player, UIInvitesBoard::Instance()->GetObject());
        Picture("invites_board");
        ASSERT_TRUE(TakeTheHubsMenuGun(player));
        Shoot(player, CardOf(UIInvitesBoard::Instance()->Cards(), host));
    });
    const uint64_t hostsRoom = room.On(0, [] { return Platform::CurrentRoom()->id; });
    EXPECT_TRUE(room.Until(
        1,
        [&] {
            // The id must match, since any other platform room would also be non-null, and two
            // users mean that the host is still there.
            const Platform::RoomPtr joined = Platform::CurrentRoom();
            return joined && joined->id == hostsRoom && joined->users.size() == 2;
        },
        20.0f))
        << "the guest is in the host's room";
    room.On(1, [] { EXPECT_FALSE(UIFriend::PendingJoinOrInvite()); });
    // The hub's room is left for the match room that the platform room names, where the host is.
    EXPECT_TRUE(room.Until(
        1,
        [&] {
            const RoomClient& net = Network::Client();
            // The name of the networking room begins with the platform room's id, which ties the
            // two together; the player count shows that host and guest really met.
            return net.InRoom() && net.Room().name.starts_with(std::to_string(hostsRoom)) && net.Players().size() == 2;
        },
        20.0f))
        << "the guest is not in the host's networking room";
    room.On(1, [](Stage& stage) { stage.ExpectFaults(0); });
}

// The host invites the guest, and the guest's board is then refreshed by hand so that two
// refreshes overlap. Later a scene change is announced while a look-up is still open. The counter
// tells how many refreshes reported back.
TEST(TheInvitesBoard, CountsOnlyTheAnswersOfItsLatestRefreshAndNoneAfterASceneChange) {
    Room room(2);
    room.Boot();
    const uint64_t guest = room.On(1, [] { return Platform::CurrentUser()->id; });
    HostAPlatformRoom(room);
    room.On(0, [] { Platform::QueryFriends(Platform::QueryType::InvitableToRoom, nullptr); });
    room.Run(0.5f);
    room.On(0, [&] { Platform::InviteFriend(guest, nullptr); });
    room.Run(0.5f);

    room.On(1, [](Stage& stage) {
        UIInvitesBoard& board = *UIInvitesBoard::Instance();
        int called = 0;
        board.RefreshInvitesList({&stage, [&] { ++called; }});
        // Waits until a look-up is open; otherwise the first refresh might not overlap with the
        // second at all.
        ASSERT_TRUE(stage.RunUntil([&] { return board.PendingLookups() > 0; }));
        // A second refresh while the first one's room look-up is on its way.
        board.RefreshInvitesList({&stage, [&] { ++called; }});
        stage.Run(1.0f);
        EXPECT_EQ(called, 1) << "the callback runs once, after the last answer of the latest refresh";
        // If answers of the first refresh counted as well, the same invite could be listed twice
        // or the callback could run early.
        EXPECT_EQ(board.QueriedInvites().Count(), 1);
        EXPECT_EQ(board.PendingLookups(), 0);

        board.RefreshInvitesList({&stage, [&] { ++called; }});
        ASSERT_TRUE(stage.RunUntil([&] { return board.PendingLookups() > 0; }));
        // Only the event is raised and no scene is loaded, so the board is still there to be asked
        // afterwards.
        GameManager::OnPreSceneLoad.Raise();
        stage.Run(1.0f);
        EXPECT_EQ(called, 1) << "a look-up that answers after the scene's clean-up finds nothing to add to";
        EXPECT_FALSE(board.IsVisible());
    });
}

TEST(TheHubsScoreBoards, ShowTheAchievementsAndScoresThatTheServiceKeeps) {
    Stage stage;
    stage.Boot();
    ASSERT_TRUE(stage.RunUntil([] { return GameManager::IsTownLoaded() && Platform::IsLoggedIn(); }, 30.0f));
    stage.Run(3.0f);
    // Three kinds of progress are written: a count of 3, a plain unlock, and bits, of which 0b101
    // sets two.
    Platform::UnlockAchievementCount(Achievement::zqv_hospitable, 3, nullptr);
    Platform::UnlockAchievement(Achievement::zqv_witchhunter, nullptr);
    Platform::UnlockAchievementBits(Achievement::zqv_revelations, 0b101, nullptr);
    Platform::SaveLeaderboardScore(Leaderboard::zqv_xp, 1234, nullptr);
    stage.Run(1.0f);

    UIAchievementsBoard& board =
        *Scenes::FindObject("__Boards__/AchievementsBoard")->GetComponent<UIAchievementsBoard>();
    // Empty until the answer comes, which keeps "not answered yet" apart from "failed".
    std::optional<bool> updated;
    board.UpdateAchievements({&stage, [&](bool success) { updated = success; }});
    ASSERT_TRUE(stage.RunUntil([&] { return updated.has_value(); }));
    EXPECT_TRUE(*updated);
    const auto text = [&](Achievement id) {
        for (const Ref<UIAchievement>& icon : board.Icons()) {
            if (icon->achievementId == id) return icon->ProgressText();
        }
        return std::string("none");
    };
    EXPECT_EQ(text(Achievement::zqv_hospitable), "3 / 10");
    EXPECT_EQ(text(Achievement::zqv_witchhunter), "Unlocked");
    // The two set bits are counted, so the text is 2 of 4 and not the value 5.
    EXPECT_EQ(text(Achievement::zqv_revelations), "2 / 4");
    // Nothing was written for this one, and it still has an icon that shows zero.
    EXPECT_EQ(text(Achievement::zqv_sheriff), "0 / 10");

    // What the player reads there, once the boards' own flows have asked again.
    for (const char* flow : {"AchievementsBoard/!update", "Leaderboard/!show"}) {
        // The icons were asked directly above; these flows are what fills the boards in play, so
        // they are run again before the texts are read.
        Scenes::FindObject(fmt::format("__Boards__/{}", flow))->GetComponent<ActionFlow>()->RestartActions();
    }
    Player player;
    LookAt(player, board.GetObject());
    player.Wait(2.0f);
    Picture("achievements_board");
    const auto shown = [](std::string_view path) {
        return Scenes::FindObject(fmt::format("__Boards__/{}", path))->GetComponent<TextMesh>()->Text();
    };
    EXPECT_EQ(shown("AchievementsBoard/zqv_hospitable/progress"), "3 / 10");
    // The score 1234 is shown with a separator between the thousands.
    EXPECT_EQ(shown("Leaderboard/row_00/score"), "1,234");
    LookAt(player, *Scenes::FindObject("__Boards__/Leaderboard"));
    Picture("leaderboard");
}

/// The boards after a restart of the game and of the server inside it: a first run, in a process of its own, plays a
/// deathmatch to its end and writes three achievements; the second, here, finds them on the boards.
TEST(TheHubsScoreBoards, ShowWhatAMatchEarnedAndTheAchievementsWrittenAfterARestart) {
    // A writable array, because mkdtemp puts the real name in place of the X's.
    char pattern[] = "/tmp/quillhaven-restart-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path home = pattern;
    // Forked before this test creates a stage, so each process sets up its own game and the two
    // share only the folder.
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        Stage stage;
        // Both runs use the same folder; it is how the second one finds what the first one saved.
        Files::SetDataDir(home);
        LaunchOptions::Get().scene = "alpine_dm";
        Files::Write(home / "GameConfig.txt", "fast_path true");
        stage.Load("startup");
        EXPECT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 30.0f));
        Console::Run("default_round_timeout_secs 5");
        EXPECT_TRUE(stage.RunUntil([] { return GameMode::RoundOver(); }, 310.0f));
        stage.Run(3.0f);
        // Scores are saved in the background, and leaving before that is done would lose what the
        // second run looks for.
        EXPECT_TRUE(stage.RunUntil([] { return !Platform::SaveScoreInProgress(); }));
        stage.Run(1.0f);
        // These values differ from those a match would leave by chance and return as "3 / 10" and
        // "Unlocked" in the checks at the end.
        Platform::UnlockAchievementCount(Achievement::zqv_hospitable, 3, nullptr);
        Platform::UnlockAchievement(Achievement::zqv_witchhunter, nullptr);
        stage.Run(1.0f);
        // Straight out, as a crash would, with what the server has written already on its disk.
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    // Failures in the child are recorded in its own memory, so its exit code carries them here.
    // WIFEXITED also catches a child that was killed by a signal.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first run failed";

    Stage stage;
    Files::SetDataDir(home);
    // Empties the configuration that the first run wrote, so this run starts without its setting.
    Files::Write(home / "GameConfig.txt", "");
    stage.Boot();
    ASSERT_TRUE(stage.RunUntil([] { return GameManager::IsTownLoaded() && Platform::IsLoggedIn(); }, 30.0f));
    // What a match earns is not fixed, so the number is read from the profile and the board is
    // compared with it.
    const int xp = GameManager::UserProfile()->GetHighscoreForLeaderboard(Leaderboard::zqv_xp);
    EXPECT_GT(xp, 0) << "the match earned experience";
    Player player;
    LookAt(player, *Scenes::FindObject("__Boards__/Leaderboard"));
    player.Wait(3.0f);
    const auto shown = [](std::string_view path) {
        return Scenes::FindObject(fmt::format("__Boards__/{}", path))->GetComponent<TextMesh>()->Text();
    };
    EXPECT_EQ(shown("Leaderboard/row_00/name"), Platform::CurrentUser()->name);
    // Formats the number the way the board does, so 1234 would be expected as "1,234".
    EXPECT_EQ(shown("Leaderboard/row_00/score"), TryFormat("{0:n0}", xp).value_or(""));
    EXPECT_EQ(shown("AchievementsBoard/zqv_hospitable/progress"), "3 / 10");
    EXPECT_EQ(shown("AchievementsBoard/zqv_witchhunter/progress"), "Unlocked");
    std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace qh
