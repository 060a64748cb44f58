/*
 * Exercises the room, invite and achievement requests of Platform against a test server, with
 * signed-in users and no game around them. Most tests share a fixture with three clients: a
 * request runs inside one client's stage, that stage advances half a second, and the completion's
 * result comes back as a bool. Searches may stay pending, so their results collect in a list that
 * is read later. What a client's callbacks have written is read back through On or Each for that
 * same client. The last tests use a single stage and cover replies without a room, malformed ids
 * and stored progress.
 */
#include "engine/online/online.h"
#include "game/platform/platform.h"
#include "support/room.h"

namespace qh {
namespace {

using testing::ElementsAre;
using enum GameModeType;

// The pool list needs its one entry, because a test below reaches into matchmakingPools[0] to
// rename it.
constexpr char kPlatformAlone[] = R"({"Platform": {"autoJoinNetworkRooms": false, "matchmakingPools": [{}]}})";

/// Runs a request, which must complete exactly once.
bool Succeeds(Stage& stage, const std::function<void(Platform::Completion)>& request) {
    // The callback shares ownership of the list, so a completion that comes after this function
    // has returned still has somewhere to write.
    const auto results = std::make_shared<std::vector<bool>>();
    request({&stage, [results](bool success) { results->push_back(success); }});
    stage.Run(0.5f);
    EXPECT_EQ(results->size(), 1u) << "completions";
    // Compares the whole list, so a request that never completed (an empty list) or completed
    // twice ({true, true}) also counts as not having succeeded.
    return *results == std::vector{true};
}

void SignIn(Stage& stage) {
    stage.Add(kPlatformAlone);
    EXPECT_TRUE(stage.RunUntil(Platform::IsLoggedIn));
}

// Zero stands for no room, so one number tells both whether a user is in a room and in which one.
uint64_t RoomId() {
    return Platform::CurrentRoom() ? Platform::CurrentRoom()->id : 0;
}

/// Three signed-in users, with no game around them.
class PlatformUsers : public testing::Test {
protected:
    // The users become friends before they sign in. The FriendsOnly join in the privacy test
    // relies on that friendship.
    PlatformUsers() {
        users.BefriendAll();
        users.Each(SignIn);
    }

    bool Ask(int client, const std::function<void(Platform::Completion)>& request) {
        return users.On(client, [&](Stage& stage) { return Succeeds(stage, request); });
    }
    bool Join(int client, uint64_t room) {
        return Ask(client, [&](auto done) { Platform::JoinRoom(room, done); });
    }
    // The id is read from the client's current room after the request has completed, because the
    // completion itself carries nothing but success.
    uint64_t Create(int client, RoomPrivacy privacy) {
        EXPECT_TRUE(Ask(client, [&](auto done) { Platform::CreateRoom2({Shootout}, privacy, 4, done); }));
        return users.On(client, RoomId);
    }
    // Unlike Ask, this does not demand a completion: a search with no partner stays open after the
    // half second, and its result may arrive during a later step.
    void Search(int client, const Platform::GameModes& modes) {
        users.On(client, [&](Stage& stage) {
            Platform::JoinQuickMatch2(modes, {&stage, [this](bool found) { searchResults.push_back(found); }});
            stage.Run(0.5f);
        });
    }

    Room users{3, {.delayMs = 30}};
    // Each client sees its own results. When clients 0 and 1 are matched with each other, both
    // find exactly one true here, not two, so checks on it belong inside On or Each.
    std::vector<bool> searchResults;
};

TEST_F(PlatformUsers, AWiderSearchCompletesAndLeavesTheMatchToTheFirst) {
    Search(0, {Shootout});
    // The two searches have no mode in common, so both stay open for the steps that follow.
    Search(1, {Deathmatch});
    // A search without modes is refused, but this refusal leaves the first search running, as the
    // empty result lists below show.
    EXPECT_FALSE(Ask(0, [](auto done) { Platform::ExpandQuickMatchSearch({}, done); }));
    EXPECT_TRUE(Ask(0, [](auto done) { Platform::CancelQuickMatchSearch(done, false); }));
    // True means that the wider search was accepted, not that a match was found: client 1 wants
    // Deathmatch, which is still not in the list, so nobody has a room yet.
    EXPECT_TRUE(Ask(0, [](auto done) { Platform::ExpandQuickMatchSearch({Shootout, Horde}, done); }));
    EXPECT_THAT(users.Each(RoomId), ElementsAre(0, 0, 0));
    users.Each([&] { EXPECT_THAT(searchResults, testing::IsEmpty()); });

    EXPECT_TRUE(Ask(0, [](auto done) { Platform::ExpandQuickMatchSearch({Shootout, Deathmatch}, done); }));
    // Checked before the comparison, since two clients without a room would both give 0 and
    // compare equal.
    EXPECT_NE(users.On(0, RoomId), 0u);
    EXPECT_EQ(users.On(0, RoomId), users.On(1, RoomId));
    for (const int client : {0, 1}) users.On(client, [&] { EXPECT_THAT(searchResults, ElementsAre(true)); });
}

TEST_F(PlatformUsers, ARefusedWiderSearchEndsTheFirstToo) {
    Search(0, {Shootout});
    // The rename happens on client 0 alone and after its first search has begun, so that one is
    // accepted and the wider one is refused. In contrast to the empty mode list above, this
    // refusal completes the first search with false.
    users.On(0, [] { Platform::Instance()->matchmakingPools[0].name = "unknown"; });
    EXPECT_FALSE(Ask(0, [](auto done) { Platform::ExpandQuickMatchSearch({Shootout, Horde}, done); }));
    users.On(0, [&] { EXPECT_THAT(searchResults, ElementsAre(false)); });
}

TEST_F(PlatformUsers, TheOwnerOfAPrivateRoomDecidesWhoMayJoin) {
    // Filled by client 0's handler and therefore checked inside On(0) at the end.
    std::vector<Online::JoinPolicy> announced;
    users.On(0, [&](Stage& stage) {
        Platform::OnRoomPrivacyUpdated.Subscribe(
            &stage, [&](Platform::RoomPtr room) { announced.push_back(room->joinPolicy); });
    });
    const auto setPrivacy = [&](int client, RoomPrivacy privacy) {
        return Ask(client, [&](auto done) { Platform::SetRoomPrivacyMode(privacy, done); });
    };
    const uint64_t room = Create(0, RoomPrivacy::InviteOnly);
    // Client 1 is a friend but has no invite, which is not enough here; the same join succeeds
    // once friends are allowed.
    EXPECT_FALSE(Join(1, room));
    EXPECT_TRUE(setPrivacy(0, RoomPrivacy::FriendsOnly));
    EXPECT_TRUE(Join(1, room));
    EXPECT_FALSE(setPrivacy(1, RoomPrivacy::Public)) << "not the owner";
    EXPECT_FALSE(setPrivacy(0, RoomPrivacy(7)));
    // Closing the room again does not put out client 1, who has already joined: the last check
    // still finds that client in it.
    EXPECT_TRUE(setPrivacy(0, RoomPrivacy::InviteOnly));
    EXPECT_FALSE(Join(2, room));
    EXPECT_TRUE(setPrivacy(0, RoomPrivacy::Public));
    EXPECT_TRUE(Join(2, room));
    users.On(0, [&] {
        using enum Online::JoinPolicy;
        // Three accepted changes give three entries. Neither the creation of the room nor the two
        // refused changes announce anything.
        EXPECT_THAT(announced, ElementsAre(FriendsOfMembers, InvitedUsers, Everyone));
    });

    // What counts is how a room was created. The first room began as InviteOnly and could be
    // switched to Public and back, while this one began as Public and has no policy to change.
    Create(2, RoomPrivacy::Public);
    EXPECT_FALSE(setPrivacy(2, RoomPrivacy::InviteOnly)) << "a matchmaking room has no policy";
    EXPECT_THAT(users.Each(RoomId), ElementsAre(room, room, 0)) << "and a refusal forgets the room";
}

TEST_F(PlatformUsers, ALockedRoomIsFoundOnlyOnceItIsQueuedAgain) {
    // The room is created without any further info, which matters below when it is queued again
    // and a mode has to be assumed.
    const uint64_t room = Create(0, RoomPrivacy::Public);
    EXPECT_TRUE(Ask(0, [](auto done) { Platform::SetRoomLockStatus(true, done); }));
    EXPECT_FALSE(Join(1, room));
    Search(1, {Shootout});
    Search(2, {Horde});
    // Unlocking succeeds, yet the waiting Shootout search of client 1 is not matched. It takes
    // SetRoomLockStatus2 to offer the room to searches again.
    EXPECT_TRUE(Ask(0, [](auto done) { Platform::SetRoomLockStatus(false, done); }));
    EXPECT_THAT(users.Each(RoomId), ElementsAre(room, 0, 0));
    EXPECT_TRUE(Ask(0, [](auto done) { Platform::SetRoomLockStatus2(false, done); }));
    EXPECT_THAT(users.Each(RoomId), ElementsAre(room, room, 0)) << "a room that names no mode counts as Shootout";
    // Client 2 has been waiting for Horde all along, so queueing the same room under that mode
    // brings in the third user.
    EXPECT_TRUE(Ask(0, [](auto done) { Platform::ReEnqueueQuickMatchSearch({Horde}, done); }));
    EXPECT_THAT(users.Each(RoomId), ElementsAre(room, room, room));
}

TEST_F(PlatformUsers, AStartedMatchIsJoinableOnlyInQuickDraw) {
    const uint64_t room = Create(0, RoomPrivacy::Public);
    // Client 1 asks from outside the room. The version check and the joinable check are folded
    // into one result, so a false could come from either; the first call, which must give true,
    // shows that the version is accepted.
    const auto isJoinable = [&] {
        return Ask(1, [&](Platform::Completion done) {
            Platform::GetJoinableRoomInfo(room, Platform::RoomHandler::Unowned([done](const auto& reply) {
                                              done(Platform::CheckValidRoomVersion(reply.payload.value()) &&
                                                   Platform::IsRoomJoinable(&*reply.payload));
                                          }));
        });
    };
    EXPECT_TRUE(isJoinable());
    EXPECT_TRUE(Ask(0, [](auto done) { Platform::SetMatchStarted(true, done); }));
    EXPECT_FALSE(isJoinable());
    // The match is still marked as started here, so the mode alone turns the answer back to true.
    EXPECT_TRUE(Ask(0, [](auto done) { Platform::SetCurrentRoomInfo({{"gamemode", "QuickDraw"}}, done); }));
    EXPECT_TRUE(isJoinable());
}

TEST_F(PlatformUsers, InvitesArriveUnaskedAfterTheServerHasRestarted) {
    // The id is taken before the restart and used after it: the guest keeps the same id on the new
    // server.
    const uint64_t guest = users.On(1, [] { return Platform::CurrentUser()->id; });
    std::string invitedTo;
    users.On(1, [&](Stage& stage) {
        Platform::OnReceivedInvite.Subscribe(&stage, [&](const std::string& room, bool) { invitedTo = room; });
    });
    users.KillServer();
    users.StartServer();
    // Gives the clients time to notice the loss and sign in again by themselves; no request is
    // made meanwhile.
    users.Run(20.0f);

    const uint64_t room = Create(0, RoomPrivacy::InviteOnly);
    // The guest has asked nothing since, and is online again all the same; the new server knows nobody's friends, so
    // it refuses an invite for that reason alone.
    EXPECT_TRUE(users.On(0, [&](Stage& stage) {
        std::string refusal;
        // Sent through Online directly, because a Platform completion gives a bool and this check
        // needs the text of the refusal. If the invite were accepted, the text would stay empty,
        // the wait would run out and the result would be false.
        Online::Send(Online::InviteUser{room, std::to_string(guest)},
                     {&stage, [&](const Online::Message<Online::Done>& reply) { refusal = reply.error; }});
        return stage.RunUntil([&] { return !refusal.empty(); }) && refusal == "only a friend can be invited";
    }));
    users.BefriendAll();
    // The friend list is queried anew after the friendships are restored, and before the invite.
    EXPECT_TRUE(Ask(0, [](auto done) { Platform::QueryFriends(Platform::QueryType::InvitableToRoom, done); }));
    EXPECT_TRUE(Ask(0, [&](auto done) { Platform::InviteFriend(guest, done); }));
    // Taking the text out also empties it, so the checks below cannot pass on what this first
    // delivery left behind.
    EXPECT_EQ(users.On(1, [&] { return std::exchange(invitedTo, ""); }), std::to_string(room));

    const auto pendingInvite = [&](Stage& stage) {
        Platform::CheckForInviteNotifications();
        stage.Run(0.5f);
        return std::exchange(invitedTo, "");
    };
    // Being delivered unasked does not use up the invite: the first explicit check still finds it,
    // and the second one does not.
    EXPECT_EQ(users.On(1, pendingInvite), std::to_string(room));
    EXPECT_EQ(users.On(1, pendingInvite), "") << "it has been read";
}

TEST(PlatformRequests, AReplyWithoutARoomIsAFailure) {
    Stage stage;
    SignIn(stage);
    Platform::OnRoomCreatedOrJoined.Subscribe(&stage, [](Platform::RoomPtr) { ADD_FAILURE(); });
    const std::function<void(Platform::Completion)> kRequests[] = {
        [](auto done) { Platform::CreateRoom(Shootout, RoomPrivacy::Public, 4, done); },
        [](auto done) { Platform::CreateRoom(Shootout, RoomPrivacy::InviteOnly, 4, done); },
        [](auto done) { Platform::JoinRoom(uint64_t(2), done); },
    };
    // Answers are matched to requests by serial. Sign-in used 1, so the three requests are
    // answered as 2, 3 and 4; a request that sent more than one message would shift the count.
    uint32_t serial = 1;  // the sign-in's
    for (const auto& request : kRequests) {
        EXPECT_FALSE(Succeeds(stage, [&](auto done) {
            request(done);
            const Online::Answer empty{++serial, "", protocol::Encode(Online::MaybeRoom())};
            // The made-up answer is handed in before the stage runs again, so it gets ahead of the
            // real one. It holds no room, and the request must fail without raising
            // OnRoomCreatedOrJoined.
            EXPECT_TRUE(Online::Receive(protocol::Encode(Online::Notice(empty))));
        }));
    }
    EXPECT_FALSE(stage.log.Contains("join room error")) << "the server's own answer came too late";
}

TEST(PlatformRequests, ATextThatIsNoIdIsRefusedAtOnce) {
    Stage stage;
    SignIn(stage);
    const Platform::Completion never{&stage, [](bool) { ADD_FAILURE(); }};
    // The last text is 2^64, one more than a 64-bit id can hold; the others are empty, have a
    // trailing letter or carry a sign.
    for (const std::string_view text : {"", "12x", "-1", "18446744073709551616"}) {
        EXPECT_FALSE(Platform::JoinRoom(text, never)) << text;
        EXPECT_FALSE(Platform::GetJoinableRoomInfo(text, {&stage, [](const auto&) { ADD_FAILURE(); }})) << text;
    }
    Online::SetLaunchLink("invite:saloon");
    stage.Step();
    EXPECT_FALSE(Platform::CheckForGameLaunchingInvite(never));
    // Leaves time for a late callback, which would add a failure: a refusal by return value must
    // not be followed by a completion.
    stage.Run(0.5f);
}

TEST(PlatformRequests, AchievementsKeepTheirProgress) {
    Stage stage;
    SignIn(stage);
    using enum Achievement;
    // The masks add up: 6 sets two bits and 1 sets the third, so the count below is 3. If the
    // second mask replaced the first, it would be 1.
    for (const int mask : {6, 1})
        EXPECT_TRUE(Succeeds(stage, [&](auto done) { Platform::UnlockAchievementBits(zqv_revelations, mask, done); }));
    EXPECT_FALSE(Succeeds(stage, [](auto done) { Platform::UnlockAchievement(Achievement::Undefined, done); }));
    EXPECT_TRUE(Succeeds(stage, [](auto done) { Platform::UnlockAchievement(zqv_patron, done); }));

    std::vector<Online::AchievementProgress> progress;
    Platform::GetAchievementProgress({zqv_patron, zqv_revelations},
                                     {&stage, [&](bool, const auto& list) { progress = list; }});
    stage.Run(0.5f);
    // Stops before the indexing below if no reply has filled the list. Entries come in the order
    // asked for: patron first, then revelations.
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_TRUE(progress[0].unlocked);
    EXPECT_FALSE(progress[1].unlocked);
    EXPECT_EQ(progress[1].count, 3);
}

}  // namespace
}  // namespace qh
