/*
 * Tests the online service in two ways. The first fixture calls a gateway directly, handing it
 * encoded requests and reading the replies from each caller's outbox, so that no socket or waiting
 * is involved. The second starts the real server program, talks to it over a connection and kills
 * it, to see what its data directory keeps from one run to the next. In both, a user is known by a
 * signing key, so the same key means the same user.
 */
#include "server/online/online_service.h"

#include <gmock/gmock.h>

#include <csignal>

#include "engine/base/system/files.h"
#include "protocol/connection.h"
#include "server/gateway.h"
#include "support/program.h"

namespace qh::server {
namespace {

using namespace protocol;
using namespace protocol::online;
using testing::HasSubstr;

const std::string kPool = "zqv_matchmaking_horde";  // of four

// The modes are a bit mask: 0b011 accepts either of two modes, and two searches fit when their
// masks share a bit and their versions are equal.
Enqueue Search(int modes, int version = 1) {
    return {1, kPool, {"app_version_gamemode_query", {{"app_version", version}, {"game_mode", modes}}}};
}

// Three users signed in with keys of their own. The clock is set to 0 and stays there, so nothing
// in these tests depends on time passing.
class OnlineServices : public testing::Test {
protected:
    struct Caller {
        Client client{"test"};
        std::vector<Notice> notices;
    };

    OnlineServices() {
        Clock::Simulate(0);
        gateway.Offer(ServiceKind::Online, std::make_unique<OnlineService>(""));
        for (Caller* caller : {&a, &b, &c}) SignIn(*caller, SigningKey::Generate());
    }

    // Greet leaves a challenge in the outbox; the key answers it for the service named in the
    // hello, and the hello carries the proof back. Without a key the hello has no proof, and the
    // caller comes in as a guest.
    void SignIn(Caller& caller, const std::optional<SigningKey>& key) {
        Hello hello{ServiceKind::Online};
        gateway.Greet(caller.client);
        caller.client.outbox.Drain([&](ByteView packet, Delivery) {
            if (key) hello.proof = key->Answer(Decode<Challenge>(packet).value(), hello.service);
        });
        gateway.Receive(caller.client, Encode(hello), Delivery::Reliable);
        // Take decodes all it finds as notices, so whatever the sign-in left behind must go first.
        caller.client.outbox = {};
    }

    /// The oldest notice of this kind.
    template <class T>
    static std::optional<T> Take(Caller& caller) {
        // One packet may hold several notices, so each is read to its end. Those of other kinds
        // stay in the caller's list for a later Take: a MatchFound that arrives with an Answer is
        // not lost.
        caller.client.outbox.Drain([&](ByteView packet, Delivery) {
            for (Decoder decoder(packet); !decoder.AtEnd();) caller.notices.push_back(decoder.Next<Notice>().value());
        });
        const auto found =
            std::ranges::find_if(caller.notices, [](auto& one) { return std::holds_alternative<T>(one); });
        if (found == caller.notices.end()) return std::nullopt;
        const T notice = std::get<T>(*found);
        caller.notices.erase(found);
        return notice;
    }

    // The answer has to be in the outbox by the time Receive returns; if there is none, value()
    // throws and the test fails.
    Answer Ask(Caller& caller, RequestBody body) {
        gateway.Receive(caller.client, Encode(Request{1, std::move(body)}), Delivery::Reliable);
        return Take<Answer>(caller).value();
    }
    // For requests that should succeed: the request's type names the type its result is decoded
    // as. Use Ask where an error is expected.
    template <class R>
    typename R::Result Do(Caller& caller, R request) {
        const Answer answer = Ask(caller, request);
        EXPECT_EQ(answer.error, "");
        return Decode<typename R::Result>(answer.result).value();
    }

    // Both have to ask, as a single request makes no friendship.
    void Befriend(Caller& one, Caller& other) {
        Do(one, AddFriend{other.client.User()});
        Do(other, AddFriend{one.client.User()});
    }
    static std::vector<UserId> Ids(const std::vector<User>& users) {
        std::vector<UserId> ids;
        for (const User& user : users) ids.push_back(user.id);
        return ids;
    }
    static std::vector<std::tuple<int32_t, UserId, int64_t>> Rows(const std::vector<LeaderboardEntry>& entries) {
        std::vector<std::tuple<int32_t, UserId, int64_t>> rows;
        for (const LeaderboardEntry& entry : entries) rows.emplace_back(entry.rank, entry.user.id, entry.score);
        return rows;
    }

    Gateway gateway;
    Caller a, b, c;
};

TEST_F(OnlineServices, OnlyTheOwnerWritesARoomAndThenTheLongestPresent) {
    const Id id = Do(a, CreatePrivateRoom{1, JoinPolicy::Everyone, 4})->id;
    Do(b, JoinRoom{id});
    Do(a, UpdateDataStore{id, {{"x", "1"}, {"y", "1"}}});
    const RequestBody writes[] = {UpdateDataStore{id, {{"x", "3"}}}, SetRoomLocked{id, true},
                                  SetJoinPolicy{id, JoinPolicy::InvitedUsers}, EnqueueRoom{id, Search(1).criteria}};
    // b is in the room and c is not, but both get the same refusal: being a member gives no right
    // to write.
    for (const RequestBody& write : writes) {
        for (Caller* other : {&b, &c}) EXPECT_THAT(Ask(*other, write).error, HasSubstr("owner"));
    }
    // c is still outside the room here, so it cannot invite even itself.
    EXPECT_THAT(Ask(c, InviteUser{id, std::to_string(c.client.User())}).error, HasSubstr("member"));
    EXPECT_THAT(Ask(a, UpdateDataStore{id, {{"z", std::string(5000, 'z')}}}).error, HasSubstr("full"));

    // c joins after b, so once a is gone b has been there longest and owns the room. The order of
    // the joins decides this.
    Do(c, JoinRoom{id});
    gateway.Release(a.client);
    EXPECT_THAT(Ask(c, SetRoomLocked{id, true}).error, HasSubstr("owner"));
    // An update merges: y changes and x stays. That x is still 1 also shows that the refused
    // writes of 3 left nothing behind.
    EXPECT_EQ(Do(b, UpdateDataStore{id, {{"y", "2"}}})->dataStore, (DataStore{{"x", "1"}, {"y", "2"}}));
}

TEST_F(OnlineServices, PolicyLockAndSizeKeepUsersOut) {
    Befriend(a, b);
    // a and b are friends, but this policy asks for an invitation all the same.
    const Id id = Do(a, CreatePrivateRoom{1, JoinPolicy::InvitedUsers, 2})->id;
    EXPECT_THAT(Ask(b, JoinRoom{id}).error, HasSubstr("invited"));
    for (const User& user : Do(a, GetInvitableUsers{})) Do(a, InviteUser{id, user.inviteToken});
    // Reading an invite takes it off the list but does not use it up: b still joins with it at the
    // end.
    Do(b, MarkInviteRead{Take<Invite>(b).value().id});
    EXPECT_TRUE(Do(b, GetInvites{}).empty());

    Do(a, SetRoomLocked{id, true});
    EXPECT_THAT(Ask(b, JoinRoom{id}).error, HasSubstr("locked"));
    // Unlocked again, so that the refusals that follow can only come from the match having
    // started.
    Do(a, SetRoomLocked{id, false});
    // A started match locks the room for whoever asks, whether or not their client has looked first.
    for (const char* started : {"True", "true"}) {
        Do(a, UpdateDataStore{id, {{"matchstarted", started}}});
        EXPECT_THAT(Ask(b, JoinRoom{id}).error, HasSubstr("match has started"));
        EXPECT_EQ(Do(b, GetRoom{id})->joinability, Joinability::IsLocked);
    }
    // matchstarted is still true here; only the game mode has changed, and that alone opens the
    // room.
    Do(a, UpdateDataStore{id, {{"gamemode", "QuickDraw"}}});
    EXPECT_EQ(Do(b, GetRoom{id})->joinability, Joinability::CanJoin) << "a duel tournament takes late comers";
    Do(a, UpdateDataStore{id, {{"gamemode", "Deathmatch"}, {"matchstarted", "False"}}});
    Do(b, JoinRoom{id});
    // The room holds two, a and b. c has no invitation either, but is told that the room is full.
    EXPECT_THAT(Ask(c, JoinRoom{id}).error, HasSubstr("full"));
}

TEST_F(OnlineServices, MatchesOneVersionAndASharedMode) {
    Do(a, Search(0b011));
    // The first shares no mode with a's 0b011, the second has the same modes but another version.
    // Neither may bring c a match.
    for (const Enqueue& unlike : {Search(0b100), Search(0b011, 2)}) {
        Do(c, unlike);
        EXPECT_FALSE(Take<MatchFound>(c));
    }
    // 0b010 and 0b011 share one bit, which is enough. Two players make a match in a pool of four,
    // without waiting for the other places to fill.
    Do(b, Search(0b010));
    const Room room = Take<MatchFound>(b).value().room;
    EXPECT_EQ(Take<MatchFound>(a).value().room.id, room.id);
    EXPECT_EQ(Do(b, JoinRoom{room.id})->owner->id, a.client.User()) << "the first matched, whoever joins first";

    // After a cancels, the room is no longer filled, so c's fitting search finds nothing and stays
    // waiting. When the owner enqueues the room again, c is matched into it without asking twice.
    Do(a, CancelMatchmaking{});
    Do(c, Search(0b010));
    EXPECT_FALSE(Take<MatchFound>(c));
    Do(a, EnqueueRoom{room.id, Search(0b010).criteria});
    EXPECT_EQ(Take<MatchFound>(c).value().room.id, room.id);
}

TEST_F(OnlineServices, RanksEachUsersBestAndAddsUpAchievements) {
    // A viewer without a score has no place to centre on, and gets an empty list rather than an
    // error.
    EXPECT_TRUE(Do(a, GetScores{"zqv_xp", 1, {}, LeaderboardStart::CenteredOnViewer}).empty());
    // The later 5 does not replace the 20. With b at 30 and c at 10, a is second.
    for (const int score : {20, 5}) Do(a, WriteScore{"zqv_xp", score});
    Do(b, WriteScore{"zqv_xp", 30});
    Do(c, WriteScore{"zqv_xp", 10});
    const LeaderboardEntry own = Do(a, GetScores{"zqv_xp", 1, {}, LeaderboardStart::CenteredOnViewer}).at(0);
    EXPECT_EQ(std::tuple(own.rank, own.user.id, own.score), std::tuple(2, a.client.User(), 20));
    // The entries after rank 2 begin with the third, which is c's 10.
    EXPECT_EQ(Do(a, GetScoresAfterRank{"zqv_xp", 5, 2}).at(0).score, 10);

    // Neither string sets all four bits, but together they do, which unlocks the achievement.
    for (const char* bits : {"110", "1011"}) Do(a, AddAchievementFields{"zqv_revelations", bits});
    for (const int count : {4, 5}) Do(a, AddAchievementCount{"zqv_sheriff", count});
    // A board that does not exist, a negative count, a count for an achievement that is not
    // counted, and five bits where there are four.
    for (const RequestBody& wrong : std::vector<RequestBody>{WriteScore{"none"}, AddAchievementCount{"zqv_sheriff", -1},
                                                             AddAchievementCount{"zqv_patron", 1},
                                                             AddAchievementFields{"zqv_revelations", "10000"}}) {
        EXPECT_NE(Ask(a, wrong).error, "");
    }
    const GetAchievementProgress query{{"zqv_revelations", "zqv_sheriff"}};
    const auto progress = Do(a, query);
    EXPECT_TRUE(progress.at(0).unlocked && !progress.at(1).unlocked);
    // 4 + 5, which also shows that the refused -1 took nothing away.
    EXPECT_EQ(progress[1].count, 9);
    EXPECT_EQ(Do(b, query).at(1).count, 0);
}

TEST_F(OnlineServices, FriendsAreThoseWhoHaveAskedForEachOtherAndOnlyTheyShareTheirBoardsAndRooms) {
    const UserId ua = a.client.User(), ub = b.client.User(), uc = c.client.User();
    // Two requests that do not answer each other: a asks b, and c asks a. Only b's request to a,
    // further down, completes a pair.
    Do(a, AddFriend{ub});
    Do(c, AddFriend{ua});
    EXPECT_THAT(Ids(Do(a, GetFriends{})), testing::IsEmpty()) << "one who asks is no friend yet";
    EXPECT_THAT(Ids(Do(b, GetFriends{})), testing::IsEmpty());
    Do(b, AddFriend{ua});
    EXPECT_THAT(Ids(Do(a, GetFriends{})), testing::ElementsAre(ub));
    EXPECT_THAT(Ids(Do(b, GetFriends{})), testing::ElementsAre(ua));
    EXPECT_THAT(Ids(Do(c, GetFriends{})), testing::IsEmpty()) << "c's request is still unanswered";
    EXPECT_NE(Ask(a, AddFriend{ua}).error, "");

    // The board filtered to friends: the viewer and their friends, each at their place on the whole board.
    Do(c, WriteScore{"zqv_xp", 30});
    Do(a, WriteScore{"zqv_xp", 20});
    Do(b, WriteScore{"zqv_xp", 10});
    using Start = LeaderboardStart;
    // Ranks come from the whole board even when it is filtered, so a's list of friends starts at 2
    // because c, who is first, is left out. A limit of 1 centred on b gives b's own row. c has no
    // friends and sees only itself, and an unknown filter works like none.
    struct Case {
        Caller* viewer;
        GetScores query;
        std::vector<std::tuple<int32_t, UserId, int64_t>> rows;
    } cases[] = {
        {&a, {"zqv_xp", 10, LeaderboardFilter::None, Start::Top}, {{1, uc, 30}, {2, ua, 20}, {3, ub, 10}}},
        {&a, {"zqv_xp", 10, LeaderboardFilter::Friends, Start::Top}, {{2, ua, 20}, {3, ub, 10}}},
        {&b, {"zqv_xp", 1, LeaderboardFilter::Friends, Start::CenteredOnViewer}, {{3, ub, 10}}},
        {&b, {"zqv_xp", 10, LeaderboardFilter::Friends, Start::CenteredOnViewer}, {{2, ua, 20}, {3, ub, 10}}},
        {&c, {"zqv_xp", 10, LeaderboardFilter::Friends, Start::CenteredOnViewerOrTop}, {{1, uc, 30}}},
        {&c, {"zqv_xp", 10, LeaderboardFilter::Unknown, Start::Top}, {{1, uc, 30}, {2, ua, 20}, {3, ub, 10}}},
    };
    for (const Case& one : cases) {
        EXPECT_EQ(Rows(Do(*one.viewer, one.query)), one.rows)
            << "filter " << int(one.query.filter) << ", start " << int(one.query.start);
    }

    // Only a friend is invited, and comes into a room of friends.
    const Id id = Do(a, CreatePrivateRoom{1, JoinPolicy::FriendsOfMembers, 4})->id;
    // c has asked a, but without an answer it is not among those a can invite.
    EXPECT_THAT(Ids(Do(a, GetInvitableUsers{})), testing::ElementsAre(ub));
    EXPECT_THAT(Ask(a, InviteUser{id, std::to_string(uc)}).error, HasSubstr("friend"));
    // What GetRoom reports and what JoinRoom then does must agree, for c as for b.
    EXPECT_EQ(Do(c, GetRoom{id})->joinability, Joinability::PolicyPrevents);
    EXPECT_THAT(Ask(c, JoinRoom{id}).error, HasSubstr("friends"));
    EXPECT_EQ(Do(b, GetRoom{id})->joinability, Joinability::CanJoin);
    Do(b, JoinRoom{id});
    EXPECT_EQ(Do(b, GetRoomOfUser{ua}).value().id, id);
    EXPECT_FALSE(Do(c, GetRoomOfUser{ua})) << "where a user is, is for friends to see";

    // Ending it ends it for both, whoever ends it.
    Do(b, RemoveFriend{ua});
    EXPECT_THAT(Ids(Do(a, GetFriends{})), testing::IsEmpty());
    // b is gone from a's board, while a's own row keeps its rank of 2.
    EXPECT_EQ(Rows(Do(a, GetScores{"zqv_xp", 10, LeaderboardFilter::Friends, Start::Top})),
              (std::vector<std::tuple<int32_t, UserId, int64_t>>{{2, ua, 20}}));
}

TEST_F(OnlineServices, RefusesGuestsAndEndsAUsersOlderConnection) {
    Caller guest, older, newer;
    SignIn(guest, std::nullopt);
    EXPECT_THAT(Ask(guest, WriteScore{"zqv_xp", 1}).error, HasSubstr("guest"));

    const SigningKey key = SigningKey::Generate();
    SignIn(older, key);
    // The same key is the same user, so this sign-in expels the older connection.
    SignIn(newer, key);
    EXPECT_TRUE(older.client.IsExpelled());
    // The older connection is released only after the newer one is in. Its end must not mark the
    // user as offline.
    gateway.Release(older.client);
    EXPECT_EQ(Do(newer, GetLoggedInUser{}).presenceStatus, PresenceStatus::Online);
}

// Each test has one data directory and one key, which all its server runs share: a later run meets
// the same user and what the earlier one stored. The directory is removed at the end.
class OnlineProgram : public testing::Test {
protected:
    ~OnlineProgram() override { std::filesystem::remove_all(dataDir); }

    // Port 0 lets the system pick a free one, so the server's output has to be read to learn the
    // address.
    std::vector<std::string> Command() const {
        return {Files::ExecutableDir() / "quillhaven-server", "--listen", "127.0.0.1:0", "--data-dir", dataDir};
    }

    /// Starts the server, has it answer these requests, and kills it.
    std::vector<Bytes> RunAndKill(const std::vector<RequestBody>& requests) {
        Program server(Command());
        // Waiting for the line's end as well makes sure that the address has been read in full.
        EXPECT_TRUE(server.ReadUntil("Listening on ") && server.ReadUntil("\n")) << server.output;
        const std::string address = server.output.substr(server.output.find("127.0.0.1:"));
        Connection client({Address::Parse(address.substr(0, address.find('\n'))).value(), ServiceKind::Online, key});
        for (const RequestBody& body : requests) client.Send(Encode(Request{1, body}));

        std::vector<Bytes> results;
        // Results are matched to requests by position alone, as every request carries the same 1.
        // The loop also ends when the connection closes, so there may be fewer results than
        // requests; the tests' at() then throws. A notice other than an Answer would make std::get
        // throw, so send only requests that bring none.
        while (results.size() < requests.size() && client.GetState() != Connection::State::Closed) {
            client.Poll();
            client.Flush();
            const Packet packet = client.Receive().value_or(Packet{});
            for (Decoder decoder(packet.bytes); !decoder.AtEnd();)
                results.push_back(std::get<Answer>(decoder.Next<Notice>().value()).result);
        }
        // SIGKILL cannot be caught, so the server gets no chance to save on its way out. What the
        // next run finds was written before.
        server.Signal(SIGKILL);
        server.Finish();
        return results;
    }

    // The process id keeps test processes that run at the same time out of each other's files.
    const std::filesystem::path dataDir = testing::TempDir() + "quillhaven-online-" + std::to_string(getpid());
    const SigningKey key = SigningKey::Generate();
};

TEST_F(OnlineProgram, WhatWasAcknowledgedSurvivesAKill) {
    RunAndKill({WriteScore{"zqv_xp", 77}, UnlockAchievement{"zqv_patron"}});
    const auto results = RunAndKill({GetScores{"zqv_xp", 1}, GetAchievementProgress{{"zqv_patron"}}});
    EXPECT_EQ(Decode<GetScores::Result>(results.at(0)).value().at(0).score, 77);
    EXPECT_TRUE(Decode<GetAchievementProgress::Result>(results.at(1)).value().at(0).unlocked);
}

TEST_F(OnlineProgram, AStoreFromBeforeFriendsWereKeptKeepsItsScoresAndGainsFriends) {
    {
        // The block closes the database before the server opens the same file. These tables have
        // no place for friends, which the server must add without losing the rows.
        Database old(dataDir / "online.db");
        old.Run("CREATE TABLE users (id INTEGER PRIMARY KEY, seen INTEGER NOT NULL)");
        old.Run("CREATE TABLE scores (board TEXT, user INTEGER, score INTEGER, PRIMARY KEY (board, user))");
        old.Run("INSERT INTO users VALUES (?, 0), (7, 0)", {int64_t(key.User())});
        old.Run("INSERT INTO scores VALUES ('zqv_xp', ?, 77), ('zqv_xp', 7, 99)", {int64_t(key.User())});
    }
    // All four are answered in one run, in this order: the friends are read before 7 is asked, the
    // whole board after.
    const auto results = RunAndKill(
        {GetScores{"zqv_xp", 5, LeaderboardFilter::Friends}, GetFriends{}, AddFriend{7}, GetScores{"zqv_xp", 5}});
    const auto own = Decode<GetScores::Result>(results.at(0)).value();
    ASSERT_EQ(own.size(), 1u) << "an old store's users are not each other's friends";
    // User 7 has 99 and is first on the whole board, so 77 is second even though 7 is filtered
    // out.
    EXPECT_EQ(std::tuple(own[0].rank, own[0].score), std::tuple(2, 77));
    EXPECT_TRUE(Decode<GetFriends::Result>(results.at(1)).value().empty());
    EXPECT_EQ(Decode<GetScores::Result>(results.at(3)).value().size(), 2u);
}

TEST_F(OnlineProgram, ADamagedDatabaseIsNamedAndLeftAsItWas) {
    (void)OnlineService(dataDir);
    const std::filesystem::path file = dataDir / "online.db";
    const std::string sound = Files::Read(file).value();
    for (const size_t offset : {0, 4096}) {  // in the header, and in a table
        // Each round damages a fresh copy of the sound file, in one place only. 64 bytes give way
        // to 64 others, so the size stays the same and cannot give the damage away.
        const std::string damaged = std::string(sound).replace(offset, 64, 64, 'x');
        Files::Write(file, damaged);
        Program server(Command());
        ASSERT_TRUE(server.ReadUntil("online.db: it is damaged")) << server.output;
        // The server must end by itself, with a failure, instead of starting afresh with an empty
        // store.
        EXPECT_EQ(server.Finish(), EXIT_FAILURE);
        // Comparing inside EXPECT_TRUE keeps a failure from printing the whole binary file.
        EXPECT_TRUE(Files::Read(file) == damaged);
    }
}

}  // namespace
}  // namespace qh::server
