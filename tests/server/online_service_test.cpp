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

Enqueue Search(int modes, int version = 1) {
    return {1, kPool, {"app_version_gamemode_query", {{"app_version", version}, {"game_mode", modes}}}};
}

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

    void SignIn(Caller& caller, const std::optional<SigningKey>& key) {
        Hello hello{ServiceKind::Online};
        gateway.Greet(caller.client);
        caller.client.outbox.Drain([&](ByteView packet, Delivery) {
            if (key) hello.proof = key->Answer(Decode<Challenge>(packet).value(), hello.service);
        });
        gateway.Receive(caller.client, Encode(hello), Delivery::Reliable);
        caller.client.outbox = {};
    }

    /// The oldest notice of this kind.
    template <class T>
    static std::optional<T> Take(Caller& caller) {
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

    Answer Ask(Caller& caller, RequestBody body) {
        gateway.Receive(caller.client, Encode(Request{1, std::move(body)}), Delivery::Reliable);
        return Take<Answer>(caller).value();
    }
    template <class R>
    typename R::Result Do(Caller& caller, R request) {
        const Answer answer = Ask(caller, request);
        EXPECT_EQ(answer.error, "");
        return Decode<typename R::Result>(answer.result).value();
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
    for (const RequestBody& write : writes) {
        for (Caller* other : {&b, &c}) EXPECT_THAT(Ask(*other, write).error, HasSubstr("owner"));
    }
    EXPECT_THAT(Ask(c, InviteUser{id, std::to_string(c.client.User())}).error, HasSubstr("member"));
    EXPECT_THAT(Ask(a, UpdateDataStore{id, {{"z", std::string(5000, 'z')}}}).error, HasSubstr("full"));

    Do(c, JoinRoom{id});
    gateway.Release(a.client);
    EXPECT_THAT(Ask(c, SetRoomLocked{id, true}).error, HasSubstr("owner"));
    EXPECT_EQ(Do(b, UpdateDataStore{id, {{"y", "2"}}})->dataStore, (DataStore{{"x", "1"}, {"y", "2"}}));
}

TEST_F(OnlineServices, PolicyLockAndSizeKeepUsersOut) {
    const Id id = Do(a, CreatePrivateRoom{1, JoinPolicy::InvitedUsers, 2})->id;
    EXPECT_THAT(Ask(b, JoinRoom{id}).error, HasSubstr("invited"));
    for (const User& user : Do(a, GetInvitableUsers{})) Do(a, InviteUser{id, user.inviteToken});
    Do(b, MarkInviteRead{Take<Invite>(b).value().id});
    EXPECT_TRUE(Do(b, GetInvites{}).empty());

    Do(a, SetRoomLocked{id, true});
    EXPECT_THAT(Ask(b, JoinRoom{id}).error, HasSubstr("locked"));
    Do(a, SetRoomLocked{id, false});
    // A started match locks the room for whoever asks, whether or not their client has looked first.
    for (const char* started : {"True", "true"}) {
        Do(a, UpdateDataStore{id, {{"matchstarted", started}}});
        EXPECT_THAT(Ask(b, JoinRoom{id}).error, HasSubstr("match has started"));
        EXPECT_EQ(Do(b, GetRoom{id})->joinability, Joinability::IsLocked);
    }
    Do(a, UpdateDataStore{id, {{"gamemode", "QuickDraw"}}});
    EXPECT_EQ(Do(b, GetRoom{id})->joinability, Joinability::CanJoin) << "a duel tournament takes late comers";
    Do(a, UpdateDataStore{id, {{"gamemode", "Deathmatch"}, {"matchstarted", "False"}}});
    Do(b, JoinRoom{id});
    EXPECT_THAT(Ask(c, JoinRoom{id}).error, HasSubstr("full"));
}

TEST_F(OnlineServices, MatchesOneVersionAndASharedMode) {
    Do(a, Search(0b011));
    for (const Enqueue& unlike : {Search(0b100), Search(0b011, 2)}) {
        Do(c, unlike);
        EXPECT_FALSE(Take<MatchFound>(c));
    }
    Do(b, Search(0b010));
    const Room room = Take<MatchFound>(b).value().room;
    EXPECT_EQ(Take<MatchFound>(a).value().room.id, room.id);
    EXPECT_EQ(Do(b, JoinRoom{room.id})->owner->id, a.client.User()) << "the first matched, whoever joins first";

    Do(a, CancelMatchmaking{});
    Do(c, Search(0b010));
    EXPECT_FALSE(Take<MatchFound>(c));
    Do(a, EnqueueRoom{room.id, Search(0b010).criteria});
    EXPECT_EQ(Take<MatchFound>(c).value().room.id, room.id);
}

TEST_F(OnlineServices, RanksEachUsersBestAndAddsUpAchievements) {
    EXPECT_TRUE(Do(a, GetScores{"zqv_xp", 1, {}, LeaderboardStart::CenteredOnViewer}).empty());
    for (const int score : {20, 5}) Do(a, WriteScore{"zqv_xp", score});
    Do(b, WriteScore{"zqv_xp", 30});
    Do(c, WriteScore{"zqv_xp", 10});
    const LeaderboardEntry own = Do(a, GetScores{"zqv_xp", 1, {}, LeaderboardStart::CenteredOnViewer}).at(0);
    EXPECT_EQ(std::tuple(own.rank, own.user.id, own.score), std::tuple(2, a.client.User(), 20));
    EXPECT_EQ(Do(a, GetScoresAfterRank{"zqv_xp", 5, 2}).at(0).score, 10);

    for (const char* bits : {"110", "1011"}) Do(a, AddAchievementFields{"zqv_revelations", bits});
    for (const int count : {4, 5}) Do(a, AddAchievementCount{"zqv_sheriff", count});
    for (const RequestBody& wrong : std::vector<RequestBody>{WriteScore{"none"}, AddAchievementCount{"zqv_sheriff", -1},
                                                             AddAchievementCount{"zqv_patron", 1},
                                                             AddAchievementFields{"zqv_revelations", "10000"}}) {
        EXPECT_NE(Ask(a, wrong).error, "");
    }
    const GetAchievementProgress query{{"zqv_revelations", "zqv_sheriff"}};
    const auto progress = Do(a, query);
    EXPECT_TRUE(progress.at(0).unlocked && !progress.at(1).unlocked);
    EXPECT_EQ(progress[1].count, 9);
    EXPECT_EQ(Do(b, query).at(1).count, 0);
}

TEST_F(OnlineServices, RefusesGuestsAndEndsAUsersOlderConnection) {
    Caller guest, older, newer;
    SignIn(guest, std::nullopt);
    EXPECT_THAT(Ask(guest, WriteScore{"zqv_xp", 1}).error, HasSubstr("guest"));

    const SigningKey key = SigningKey::Generate();
    SignIn(older, key);
    SignIn(newer, key);
    EXPECT_TRUE(older.client.IsExpelled());
    gateway.Release(older.client);
    EXPECT_EQ(Do(newer, GetLoggedInUser{}).presenceStatus, PresenceStatus::Online);
}

class OnlineProgram : public testing::Test {
protected:
    ~OnlineProgram() override { std::filesystem::remove_all(dataDir); }

    std::vector<std::string> Command() const {
        return {Files::ExecutableDir() / "quillhaven-server", "--listen", "127.0.0.1:0", "--data-dir", dataDir};
    }

    /// Starts the server, has it answer these requests, and kills it.
    std::vector<Bytes> RunAndKill(const std::vector<RequestBody>& requests) {
        Program server(Command());
        EXPECT_TRUE(server.ReadUntil("Listening on ") && server.ReadUntil("\n")) << server.output;
        const std::string address = server.output.substr(server.output.find("127.0.0.1:"));
        Connection client({Address::Parse(address.substr(0, address.find('\n'))).value(), ServiceKind::Online, key});
        for (const RequestBody& body : requests) client.Send(Encode(Request{1, body}));

        std::vector<Bytes> results;
        while (results.size() < requests.size() && client.GetState() != Connection::State::Closed) {
            client.Poll();
            client.Flush();
            const Packet packet = client.Receive().value_or(Packet{});
            for (Decoder decoder(packet.bytes); !decoder.AtEnd();)
                results.push_back(std::get<Answer>(decoder.Next<Notice>().value()).result);
        }
        server.Signal(SIGKILL);
        server.Finish();
        return results;
    }

    const std::filesystem::path dataDir = testing::TempDir() + "quillhaven-online-" + std::to_string(getpid());
    const SigningKey key = SigningKey::Generate();
};

TEST_F(OnlineProgram, WhatWasAcknowledgedSurvivesAKill) {
    RunAndKill({WriteScore{"zqv_xp", 77}, UnlockAchievement{"zqv_patron"}});
    const auto results = RunAndKill({GetScores{"zqv_xp", 1}, GetAchievementProgress{{"zqv_patron"}}});
    EXPECT_EQ(Decode<GetScores::Result>(results.at(0)).value().at(0).score, 77);
    EXPECT_TRUE(Decode<GetAchievementProgress::Result>(results.at(1)).value().at(0).unlocked);
}

TEST_F(OnlineProgram, ADamagedDatabaseIsNamedAndLeftAsItWas) {
    (void)OnlineService(dataDir);
    const std::filesystem::path file = dataDir / "online.db";
    const std::string sound = Files::Read(file).value();
    for (const size_t offset : {0, 4096}) {  // in the header, and in a table
        const std::string damaged = std::string(sound).replace(offset, 64, 64, 'x');
        Files::Write(file, damaged);
        Program server(Command());
        ASSERT_TRUE(server.ReadUntil("online.db: it is damaged")) << server.output;
        EXPECT_EQ(server.Finish(), EXIT_FAILURE);
        EXPECT_TRUE(Files::Read(file) == damaged);
    }
}

}  // namespace
}  // namespace qh::server
