/*
 * Tests the Platform facade on its own and then inside the booted game. The first group adds a
 * facade to one stage, or leaves it out, and checks sign-in, leaderboards, the room's store and
 * launch links. The PlatformRoom group boots two clients into the hub and checks that platform
 * rooms and network rooms go together for quick matches and invites, and that parties form and
 * end. Completions append to a list, so the expected sequences state how many requests completed
 * and in which order.
 */
#include "game/platform/platform.h"
#include "engine/graph/blackboard.h"

#include "engine/console/console.h"
#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "game/flow/action_flow.h"
#include "game/net/net_manager.h"
#include "support/room.h"

namespace qh {
namespace {

using testing::ElementsAre;

constexpr char kPlatformAlone[] = R"({"Platform": {"autoJoinNetworkRooms": false, "matchmakingPools": [{}]}})";

/// Keeps what completions were called with.
struct Outcomes : Tracked {
    // Every completion made here appends to the same list, so an entry's place tells when it was
    // called, not which request it belongs to.
    Platform::Completion Next() {
        return {this, [this](bool success) { seen.push_back(success); }};
    }
    std::vector<bool> seen;
};

// ASSERT_TRUE leaves just this helper when it fails, not the test that called it; it also requires
// the helper to return void.
void BootToHub(Room& room) {
    room.BefriendAll();
    room.Each([](Stage& stage) { stage.Boot(); });
    ASSERT_TRUE(room.Until([] { return GameManager::IsTownLoaded() && Platform::IsLoggedIn(); }));
    room.Run(2.0f);
}

/// As the hub's flows do before they look for a match.
void BootAndLeaveHubRoom(Room& room) {
    BootToHub(room);
    room.Each([] {
        // Set before leaving, so the flag already holds when the departure takes effect.
        NetManager::ignoreReconnectToMaster = true;
        Network::Client().LeaveRoom();
    });
    room.Run(0.5f);
}

// True when the client is in a platform room and also in the network room named after it, with
// both players present. Platform room 42, for example, goes with the network room "42".
bool SharesItsRoom() {
    const RoomClient& net = Network::Client();
    const Platform::RoomPtr room = Platform::CurrentRoom();
    return room && net.InRoom() && net.Room().name == std::to_string(room->id) && net.Players().size() == 2;
}

TEST(Platform, WithoutAFacadeNothingSucceeds) {
    Stage stage;
    Outcomes outcomes;
    Platform::UnlockAchievement(Achievement::zqv_patron, outcomes.Next());
    Platform::UnlockAchievementBits(Achievement::zqv_revelations, 1, outcomes.Next());
    Platform::SaveLeaderboardScore(Leaderboard::zqv_xp, 1, outcomes.Next());
    EXPECT_FALSE(Platform::JoinRoom("12x", outcomes.Next()));
    // Three entries for four calls: a malformed id is refused by the return value and its
    // completion is not called. The stage has not run in between, so the other three completed
    // before their calls returned.
    EXPECT_THAT(outcomes.seen, ElementsAre(false, false, false));
}

TEST(Platform, TheFirstFacadeServesAndASecondStandsAside) {
    Stage stage;
    // Without a facade the text is "n/a"; with one that has no user yet it is empty.
    EXPECT_EQ(Platform::UserIDInfo(), "n/a");
    EXPECT_EQ(Platform::AppID(), 0u);
    Platform& first = stage.Add<Platform>(kPlatformAlone);
    Platform& second = stage.Add<Platform>(kPlatformAlone);
    EXPECT_EQ(stage.log.Count("[Platform] ERROR - multiple platform manager objects!"), 1);
    EXPECT_FALSE(second.IsEnabled());
    EXPECT_TRUE(Platform::Instance() == &first);
    EXPECT_EQ(Platform::UserIDInfo(), "") << "before sign-in";

    int signIns = 0;
    Platform::OnUserLoggedIn.Subscribe(&stage, [&](Platform::UserPtr user) { signIns += user != nullptr; });
    ASSERT_TRUE(stage.RunUntil(Platform::IsLoggedIn));
    // Goes on for a second after the sign-in, so that a second one, made by the other facade,
    // would show up in the count.
    stage.Run(1.0f);
    EXPECT_EQ(signIns, 1) << "one sign-in, by the first";
    const Platform::UserPtr user = Platform::CurrentUser();
    EXPECT_EQ(Platform::UserIDInfo(), fmt::format("{}|{}", user->name, user->id));
    EXPECT_EQ(stage.log.Count("[Platform] User logged in: " + Platform::UserIDInfo()), 1);
}

TEST(Platform, GoesOnWithoutAUserWhenNoServerAnswers) {
    Stage stage;
    // Points at a port where no server is expected to answer, and does so before the facade is
    // added and begins to sign in.
    Backend::Configure({.server = "127.0.0.1:1"});
    std::vector<Platform::UserPtr> users;
    Platform::OnUserLoggedIn.Subscribe(&stage, [&](Platform::UserPtr user) { users.push_back(user); });
    stage.Add(kPlatformAlone);
    ASSERT_TRUE(stage.RunUntil([&] { return !users.empty(); }, 60.0f));
    // Subscribers hear of the failure once, as a null user, after the fourth logged error.
    // Handlers of this event therefore have to accept null.
    EXPECT_THAT(users, ElementsAre(nullptr));
    EXPECT_EQ(stage.log.Count("User login error"), 4);

    PlayerProfile profile;
    profile.SetObfuscatedHighscoreForLeaderboard(Leaderboard::zqv_xp, 100);
    profile.SyncWithLeaderboards();
    // The profile is no part of the stage, so its Update is called by hand on each check; the
    // comma discards that result and lets the log decide.
    ASSERT_TRUE(stage.RunUntil([&] { return profile.Update(0, false), stage.log.Contains("Failed to sync"); }, 15.0f));
    EXPECT_EQ(profile.GetHighscoreForLeaderboard(Leaderboard::zqv_xp), 100) << "a failed read keeps the cached score";
}

TEST(Platform, AProfileGetsItsLanguageAndScoresFromTheServices) {
    // Set before the stage boots, so that the language request finds it; en_GB leads to the pack
    // 'en'.
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    Stage stage;
    stage.Boot();
    EXPECT_TRUE(stage.RunUntil([&] { return stage.log.Contains("language pack 'en' retrieved"); }));
    stage.Run(2.0f);

    Outcomes outcomes;
    // Both scores are sent without waiting in between. The board ends up with 40, so the false
    // that comes first belongs to 50, which is refused while 40 is still on its way; the true for
    // 40 follows.
    for (const int score : {40, 50}) Platform::SaveLeaderboardScore(Leaderboard::zqv_xp, score, outcomes.Next());
    PlayerProfile profile;
    profile.newUser = true;
    profile.SyncWithLeaderboards();
    EXPECT_TRUE(stage.RunUntil(
        [&] { return profile.Update(0, false), profile.GetHighscoreForLeaderboard(Leaderboard::zqv_xp) == 40; }));
    EXPECT_THAT(outcomes.seen, ElementsAre(false, true));
}

TEST(Platform, KeepsARoomsStoreInOrderAndReadsItByType) {
    Stage stage;
    Platform& platform = stage.Add<Platform>(kPlatformAlone);
    Outcomes outcomes;
    // The handler writes to the store as soon as the room exists. The wait below is therefore for
    // two completions, that of the creation and that of the write.
    Platform::OnRoomCreatedOrJoined.Subscribe(&stage, [&](Platform::RoomPtr) {
        Platform::SetCurrentRoomInfo({{"killcount", "20"}, {"levelname", "7"}}, outcomes.Next());
    });
    ASSERT_TRUE(stage.RunUntil(Platform::IsLoggedIn));
    Platform::CreateRoom2({GameModeType::Shootout}, RoomPrivacy::Public, 8, outcomes.Next());
    ASSERT_TRUE(stage.RunUntil([&] { return outcomes.seen.size() == 2; }));

    Online::Room stale = *Platform::CurrentRoom();
    // Imitates a late update: the copy is no newer than the current room and lacks the key, and
    // delivering it must not take killcount away.
    stale.dataStore.erase("killcount");
    platform.UpdateCurrentRoom(stale, "", false);
    Bindable<int> number;
    // The key was stored as "killcount", so lookup ignores case.
    EXPECT_TRUE(Platform::GetCurrentRoomInfo("KillCount", number) && number.Get() == 20);
    EXPECT_TRUE(Platform::GetCurrentRoomInfo("playercount", number) && number.Get() == 4);
    // The stored text is "7", yet it is not given out as an int: the key decides the type, not the
    // look of the text.
    EXPECT_FALSE(Platform::GetCurrentRoomInfo("levelname", number));
    // The variable starts at 0, so the 20 found after three steps must have been copied from the
    // room's store by the node.
    auto& flow = stage.Add<ActionFlow>(R"({"Blackboard": {"variables": {"int": {"kills": 0}}}, "ActionFlow": {
        "autoStart": true, "nodes": [{"GetGameInfoVariable<int>": {"keyName": "killcount", "variable": "$kills"}}]}})");
    stage.Step(3);
    EXPECT_EQ(FromValue<int>(flow.GetBlackboard()->GetVariable("kills")->GetValue()), 20);

    // The service refuses before it changes anything, so the player is still in their room.
    Platform::JoinRoom(stale.id + 99, outcomes.Next());
    stage.Run(1.0f);
    EXPECT_THAT(outcomes.seen, ElementsAre(true, true, false));
    ASSERT_TRUE(Platform::CurrentRoom()) << "a refused join forgot the room that the user is still in";
    EXPECT_EQ(Platform::CurrentRoom()->id, stale.id);
    EXPECT_EQ(Platform::LastJoinRoomError(), "there is no such room");
}

TEST(Platform, DeliversALaunchLinkOnceAndThenEachChange) {
    Stage stage;
    Online::SetLaunchLink("first");
    stage.Add(kPlatformAlone);
    std::vector<std::string> links;
    // Subscribed before the first InitRichPresence, so that the handler is in place for the link
    // that is already waiting.
    Platform::OnRichPresenceLaunchIntentChanged.Subscribe(&stage,
                                                          [&](const std::string& link) { links.push_back(link); });
    Platform::InitRichPresence();
    Platform::InitRichPresence();
    for (const char* link : {"second", "invite:42"}) {
        Online::SetLaunchLink(link);
        // Each link gets a frame of its own; otherwise "invite:42" would replace "second" before
        // it had been noticed.
        stage.Step();
    }
    // "first" appears once in spite of the two Init calls. The invite link is not announced here
    // but is kept for CheckForAcceptedLaunchInvite, which returns the part after the prefix.
    EXPECT_THAT(links, ElementsAre("first", "second"));
    EXPECT_EQ(Platform::CheckForAcceptedLaunchInvite().roomId, "42");
}

TEST(PlatformRoom, QuickMatchSharesBothRoomsAndTheOwnersSettings) {
    Room room(2);
    Outcomes outcomes;
    BootAndLeaveHubRoom(room);
    room.On(0, [&] { Platform::JoinQuickMatch2({GameModeType::Shootout, GameModeType::Deathmatch}, outcomes.Next()); });
    // Client 0 gets a head start, which makes it the owner of the room that client 1 then finds
    // through the shared mode, Shootout.
    room.Run(0.5f);
    room.On(1, [&] { Platform::JoinQuickMatch(GameModeType::Shootout, outcomes.Next()); });
    ASSERT_TRUE(room.Until(SharesItsRoom));

    // Both clients try to write, and the owner's attempt alone succeeds: it is the second true of
    // client 0 and the false of client 1.
    room.Each([&] { Platform::SetCurrentRoomInfo({{"gamemode", "Deathmatch"}}, outcomes.Next()); });
    room.On(0, [&] { Platform::SetRoomLockStatus2(true, outcomes.Next()); });
    room.Run(1.0f);
    room.On(0, [&] { EXPECT_THAT(outcomes.seen, ElementsAre(true, true, true)); });
    room.On(1, [&] {
        EXPECT_THAT(outcomes.seen, ElementsAre(true, false));
        // Client 1's own write was refused, so the mode it sees here has come from the owner.
        EXPECT_EQ(Platform::GetRoomGameMode(Platform::CurrentRoom().get()), GameModeType::Deathmatch);
    });
}

TEST(PlatformRoom, AnInviteLeadsToTheInvitersRoomAndAScoreToTheOthersBoard) {
    Room room(2);
    BootAndLeaveHubRoom(room);
    const uint64_t guest = room.On(1, [] { return Platform::CurrentUser()->id; });
    room.On(0, [] {
        Platform::SaveLeaderboardScore(Leaderboard::zqv_xp, 900, nullptr);
        Platform::CreateRoom(GameModeType::Horde, RoomPrivacy::InviteOnly, 4, nullptr);
        Platform::QueryFriends(Platform::QueryType::InvitableToRoom, nullptr);
    });
    // The room and the list of invitable friends have to be there before InviteFriend is called.
    room.Run(0.5f);
    room.On(0, [&] { Platform::InviteFriend(guest, nullptr); });
    room.Run(0.5f);

    int64_t best = 0;
    room.On(1, [&](Stage& stage) {
        // The guest was not told a room id: the check finds the waiting invite and leads to the
        // inviter's room.
        Platform::CheckForGameLaunchingInvite(nullptr);
        Platform::GetLeaderboardScoreRange(Leaderboard::zqv_xp, 5, 0,
                                           {&stage, [&](bool, const auto& entries) { best = entries.at(0).score; }});
    });
    EXPECT_TRUE(room.Until(SharesItsRoom));
    // The score saved by client 0 is read by client 1, and has to be fetched inside On(1), where
    // the callback stored it.
    EXPECT_EQ(room.On(1, [&] { return best; }), 900);
}

TEST(PlatformRoom, TwoConsoleCommandsFormAndEndAParty) {
    Room room(2);
    BootToHub(room);
    room.Each([] { Console::Run("party_join posse"); });
    // A party id of 0 means no party. Both clients gave the same name, which is what brings them
    // together.
    EXPECT_TRUE(room.Until([] { return NetManager::PlatformPartyID() != 0; }));
    room.On(0, [] { Console::Run("party_leave"); });
    EXPECT_TRUE(room.Until([] { return NetManager::PlatformPartyID() == 0; }));
}

}  // namespace
}  // namespace qh
