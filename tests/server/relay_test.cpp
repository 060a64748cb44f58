/*
 * Drives a Relay through a Gateway within one process, mostly with requests that break a rule, and
 * checks what the clients hear. A Puppet encodes a request and hands it to the gateway; the
 * answers gather in its client's outbox until Heard takes and decodes them. Taking empties the
 * outbox, so a test can listen once before a step to judge that step alone. Actors are numbered in
 * the order in which they join a room, and the tests write those numbers out. The clock stands
 * where the fixture or a test has set it.
 */
#include "server/relay/relay.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "engine/base/text/log.h"
#include "protocol/identity.h"
#include "server/gateway.h"

namespace qh::server {
namespace {

using namespace protocol;
using testing::IsEmpty;
using testing::SizeIs;

// No test creates this view, yet calls to it from any member of the room go through.
constexpr int32_t kDoor = 7;

/// A client that speaks the protocol by hand, and so can say what the real one never would.
class Puppet {
public:
    explicit Puppet(Gateway& gateway) : gateway(gateway) {
        // Greeting puts the challenge into the outbox. It is taken out here, so a proof can be
        // made for it and it does not count as a notice later.
        gateway.Greet(client);
        challenge = *Decode<Challenge>(Drain());
    }
    ~Puppet() { gateway.Release(client); }

    // Without a proof the client is a guest. The gateway's answer is thrown away, because Join
    // takes the first notice after its request for the answer.
    void SayHello(const std::optional<Proof>& proof) {
        gateway.Receive(client, Encode(Hello{.proof = proof}), Delivery::Reliable);
        Drain();
    }
    void Send(const Request& request) { gateway.Receive(client, Encode(request), Delivery::Reliable); }
    void Send(int32_t view, decltype(ViewRequest::action) action) { Send(ViewRequest{view, false, action}); }

    /// The room's name, or why the join failed.
    std::string Join(const JoinRoom& request) {
        Send(request);
        // Throws when nothing was heard, so a join without an answer fails the test. Any notices
        // after the first are dropped.
        const Notice answer = Heard().at(0);
        const auto* joined = std::get_if<Joined>(&answer);
        return joined ? joined->name : std::get<JoinFailed>(answer).message;
    }

    /// All notices since the last look. Their payloads last until the next.
    std::vector<Notice> Heard() {
        std::vector<Notice> notices;
        // The packets are read as one run of bytes, so it does not matter how the notices were
        // spread over them.
        for (Decoder decoder(Drain()); !decoder.AtEnd();) notices.push_back(decoder.Next<Notice>().value());
        return notices;
    }

    Gateway& gateway;
    Client client{"test"};
    Challenge challenge;

private:
    // The view returned points into `bytes`, which the next call clears and fills again. SayHello
    // and Join drain too, so they also end the life of payloads heard before.
    ByteView Drain() {
        bytes.clear();
        client.outbox.Drain(
            [&](ByteView packet, Delivery) { bytes.insert(bytes.end(), packet.begin(), packet.end()); });
        return bytes;
    }

    Bytes bytes;
};

class RelayTest : public testing::Test {
protected:
    RelayTest() {
        // The simulated time outlives a test, and some tests move it on, so each one starts again
        // from 0.
        Clock::Simulate(0);
        gateway.Offer(ServiceKind::Game, std::make_unique<Relay>("game"));
    }

    Puppet& Connect(bool guest = false) {
        Puppet& puppet = puppets.emplace_back(gateway);
        // A new key each time makes every connection another user. The proof holds for this
        // puppet's challenge and this service; for a guest it is made but not sent.
        const Proof proof = SigningKey::Generate().Answer(puppet.challenge, ServiceKind::Game);
        puppet.SayHello(guest ? std::nullopt : std::optional(proof));
        return puppet;
    }
    // The first member creates the room and the later ones join it, as actors 1, 2, 3 and so on.
    // The notice of the join stays in the outbox, so a newcomer's first Heard counts it.
    Puppet& Member() {
        Puppet& puppet = Connect();
        puppet.Send(JoinRoom{.mode = JoinMode::JoinOrCreate, .name = "town"});
        return puppet;
    }

    Log::Capture log;
    Gateway gateway;
    // A list, because the tests keep references to puppets while more are added. Declared after
    // the gateway, so the puppets go first and can still release their clients.
    std::list<Puppet> puppets;
};

TEST_F(RelayTest, RefusesEachForbiddenWrite) {
    // An actor's views are numbered from its own number times kViewsPerActor: this one is in the
    // range of actor 1, the master, and the next in that of actor 2, the cheat.
    constexpr int32_t kAvatar = 1 * kViewsPerActor + 1;
    constexpr int32_t kOwnId = 2 * kViewsPerActor + 1;
    const std::vector<Ownership> oneView{Ownership::Fixed};
    Puppet& master = Member();
    Puppet& cheat = Member();
    Puppet& leaver = Member();
    Puppet& outsider = Connect();
    master.Send(kAvatar, Create{1, oneView});
    master.Send(kAvatar, Call{.buffered = true});
    // The leaver is actor 3. Its buffered call stays in the room after it has gone, which the
    // counts at the end rely on.
    leaver.Send(kDoor, Call{.buffered = true});
    leaver.Send(LeaveRoom{});

    const auto view = [](int32_t id, decltype(ViewRequest::action) action) { return ViewRequest{id, false, action}; };
    // The outsider is in no room, the leaver no longer in one, and the cheat is actor 2 and not
    // master. The ballast values alone are as long as the whole quota. The last two rows show
    // limits on the master too: it may not create a view that exists, nor remove the calls of
    // actor 2, who is still in the room.
    const std::vector<std::pair<Puppet*, Request>> forbidden = {
        {&outsider, view(kDoor, Call{})},
        {&outsider, RaiseEvent{}},
        {&outsider, SetRoom{.open = false}},
        {&leaver, SetRoom{.open = false}},
        {&cheat, SetPlayer{.actor = 1, .nickname = "fool"}},
        {&cheat, SetPlayer{.actor = 2, .changes = {{"PlatformID", std::to_string(master.client.User())}}}},
        {&cheat, SetPlayer{.actor = 2, .changes = {{"ballast", Bytes(quota::kPlayerPropertyBytes)}}}},
        {&cheat, SetRoom{.changes = {{"ballast", Bytes(quota::kRoomOptionBytes)}}}},
        {&cheat, SetMaster{2}},
        {&cheat, RemovePlayerCalls{3}},
        {&cheat, view(kAvatar, protocol::Destroy{})},
        {&cheat, view(kDoor, protocol::Destroy{})},
        {&cheat, view(kAvatar, TakeOver{1})},
        {&cheat, view(kAvatar, RemoveViewCalls{})},
        {&cheat, view(kOwnId, Create{kRoom, oneView})},
        {&cheat, view(kOwnId, Create{1, oneView})},
        {&cheat, view(kAvatar + 1, Create{2, oneView})},
        {&master, view(kAvatar, Create{1, oneView})},
        {&master, RemovePlayerCalls{2}},
    };
    for (size_t row = 0; row < forbidden.size(); ++row) {
        // Clears what earlier rows left behind, so that the silence and the single log line belong
        // to this row.
        master.Heard();
        log.Clear();
        forbidden[row].first->Send(forbidden[row].second);
        EXPECT_THAT(master.Heard(), IsEmpty()) << "row " << row;
        EXPECT_EQ(log.Count("Refused"), 1) << "row " << row;
    }
    cheat.Send(kAvatar, Stream{});
    EXPECT_THAT(master.Heard(), IsEmpty());
    // The outsider has not listened since it connected, so this covers all that went on in the
    // room.
    EXPECT_THAT(outsider.Heard(), IsEmpty());

    // What a newcomer is told is what the room has stored, so a refused Destroy or removal that
    // had worked after all would show here.
    EXPECT_THAT(Member().Heard(), SizeIs(4)) << "the room, the avatar and both buffered calls";
    // Allowed now, since actor 3 has left: its one call goes, and 4 notices become 3.
    master.Send(RemovePlayerCalls{3});
    EXPECT_THAT(Member().Heard(), SizeIs(3));
}

TEST_F(RelayTest, RefusesAForgedIdentity) {
    const SigningKey victim = SigningKey::Generate();
    Puppet& first = puppets.emplace_back(gateway);
    Puppet& replayer = puppets.emplace_back(gateway);
    // The proof is genuine, but it answers the first puppet's challenge and not the replayer's
    // own.
    replayer.SayHello(victim.Answer(first.challenge, ServiceKind::Game));
    EXPECT_EQ(replayer.client.Expulsion(), DisconnectCause::InvalidAuthentication);

    const auto joinAs = [](UserId user) {
        return JoinRoom{.mode = JoinMode::JoinOrCreate,
                        .name = "town",
                        .player = {.properties = {{"PlatformID", std::to_string(user)}}}};
    };
    Puppet& user = Connect();
    Puppet& guest = Connect(true);
    EXPECT_EQ(user.Join(joinAs(victim.User())), "The PlatformID is not this user's");
    // A guest has proved no identity, so it may not claim a PlatformID, not even 0; without one it
    // gets in below.
    EXPECT_EQ(guest.Join(joinAs(0)), "The PlatformID is not this user's");
    EXPECT_EQ(user.Join(joinAs(user.client.User())), "town");
    EXPECT_EQ(guest.Join({.name = "town"}), "town");
}

TEST_F(RelayTest, FindsRoomsByVersionNameAndProperties) {
    const auto create = [&](std::string name, RoomOptions options, std::string version = "1") {
        // Only the properties listed here can be searched for: "secret" is not, so the search for
        // it finds nothing although "horde" has it.
        options.lobbyProperties = {"mode"};
        options.properties.try_emplace("mode", "duel");
        // Each creator stays in its room and takes a place, so a room for 2 has one left.
        return Connect().Join({JoinMode::Create, version, name, options});
    };
    const auto random = [&](RoomOptions wanted) { return Connect().Join({JoinMode::Random, "1", "", wanted}); };
    const auto join = [&](std::string name) { return Connect().Join({JoinMode::Join, "1", name}); };
    create("future", {2}, "2");
    create("hidden", {.maxPlayers = 2, .visible = false});
    create("closed", {.maxPlayers = 2, .open = false});
    create("horde", {.maxPlayers = 2, .properties = {{"mode", "horde"}, {"secret", 1}}});
    create("large", {4});
    create("duel", {2});
    // Must be read before the next Connect, while the creator of "duel" is still the last puppet.
    const std::string host = std::to_string(puppets.back().client.User());

    EXPECT_EQ(create("duel", {}), "The room already exists");
    EXPECT_EQ(random({.properties = {{"secret", 1}}}), "No match found");
    // Only "duel" fits: the others are hidden, closed, of another mode, size or version. This join
    // fills it, 1 + 1 = 2, so the same search then fails.
    EXPECT_EQ(random({.maxPlayers = 2, .properties = {{"mode", "duel"}}}), "duel");
    EXPECT_EQ(random({.maxPlayers = 2, .properties = {{"mode", "duel"}}}), "No match found");
    EXPECT_EQ(join("duel"), "The room is full");
    EXPECT_EQ(join("closed"), "The room is closed");
    EXPECT_EQ(join("future"), "The room does not exist");
    EXPECT_EQ(join("hidden"), "hidden");

    Puppet& seeker = Connect();
    seeker.Send(FindFriends{"1", {host, "5"}});
    const auto friends = std::get<FriendsFound>(seeker.Heard().at(0)).friends;
    EXPECT_EQ(friends.at(0).room, "duel");
    EXPECT_FALSE(friends.at(1).online);
}

TEST_F(RelayTest, AFormerMasterWhoNeverAcknowledgesLosesItsRightsAllTheSame) {
    Puppet& former = Member();
    Puppet& heir = Member();
    const auto callsAsMaster = [&] {
        former.Send(kDoor, Call{});
        // The call is the last thing the heir hears, after any news of the change of master.
        return std::get<ViewNotice>(heir.Heard().back()).from.master;
    };
    former.Send(SetMaster{2});
    EXPECT_TRUE(callsAsMaster());
    // The hand-over took place at time 0, so this is just past the grace period.
    Clock::Simulate(quota::kGraceTimeout + 1);
    EXPECT_FALSE(callsAsMaster());
}

TEST_F(RelayTest, GarbageAndFloodsEndOnlyTheirSendersConnection) {
    Puppet& innocent = Member();
    Puppet& babbler = Member();
    Puppet& hoarder = Member();
    gateway.Receive(babbler.client, Bytes{0xFF, 0xFF}, Delivery::Reliable);
    EXPECT_EQ(babbler.client.Expulsion(), DisconnectCause::Exception);

    const Bytes ballast(50'000);
    // The calls come to 100 * 50,000 = 5,000,000 bytes, more than one player may have stored.
    // Those that fitted whole stay, hence the rounding down below, and the 1 is the newcomer's own
    // join.
    for (int i = 0; i < 100; ++i) hoarder.Send(kDoor, Call{.buffered = true, .payload = ballast});
    EXPECT_EQ(hoarder.client.Expulsion(), DisconnectCause::DisconnectByServerLogic);
    EXPECT_THAT(Member().Heard(), SizeIs(1 + quota::kStoredBytesPerPlayer / ballast.size()));

    // 200 calls of the same size, 10,000,000 bytes in all, but unbuffered and spread over 20
    // simulated seconds: heavy traffic alone expels nobody.
    for (Millis now = 0; now < 20'000; now += 100) {
        Clock::Simulate(now);
        innocent.Send(kDoor, Call{.payload = ballast});
    }
    EXPECT_FALSE(innocent.client.IsExpelled());
}

// Who enters a scene meets the others in its latest load: a member who loads it again stays there, and only after the
// master has sent the room on does a new load begin, which everyone who comes to the scene from then on goes into,
// the master too, however late they came to the room.
TEST_F(RelayTest, PutsWhoeverEntersASceneInItsLoadUntilTheMasterSendsTheRoomOn) {
    const auto enter = [](Puppet& member, std::string scene) {
        member.Heard();
        member.Send(RoomRequest(EnterLevel{std::move(scene)}));
        LevelId level = 0;
        for (const Notice& notice : member.Heard()) {
            if (const auto* entered = std::get_if<LevelEntered>(&notice)) level = entered->level;
        }
        return level;
    };
    Puppet& master = Member();
    Puppet& player = Member();
    const LevelId first = enter(master, "street");
    EXPECT_EQ(enter(player, "street"), first);
    EXPECT_EQ(enter(player, "street"), first) << "loading it again left the room's load";

    player.Send(RoomRequest(MoveOn{"street"}));
    EXPECT_EQ(enter(Member(), "street"), first) << "a player who is not master sent the room on";

    master.Send(RoomRequest(MoveOn{"street"}));
    // The newcomer goes in before the master does, so the new load does not wait for the master to
    // enter.
    const LevelId next = enter(Member(), "street");
    EXPECT_NE(next, first) << "a newcomer went into the load that the room is leaving";
    EXPECT_EQ(enter(master, "street"), next);
    EXPECT_EQ(enter(player, "street"), next);
}

// A member who loads the scene of its load again has lost its copy: it hears all that is there once more, and nothing
// of its own, which has gone for the others too.
TEST_F(RelayTest, RebuildsTheLoadForAMemberWhoLoadsItsSceneAgain) {
    constexpr int32_t kMastersAvatar = 1 * kViewsPerActor + 1;
    constexpr int32_t kPlayersAvatar = 2 * kViewsPerActor + 1;
    const std::vector<Ownership> oneView{Ownership::Fixed};
    Puppet& master = Member();
    Puppet& player = Member();
    master.Send(RoomRequest(EnterLevel{"street"}));
    player.Send(RoomRequest(EnterLevel{"street"}));
    // Both are in the scene before either creates a view, so both avatars belong to the same load.
    player.Send(kPlayersAvatar, Create{2, oneView});
    master.Send(kMastersAvatar, Create{1, oneView});
    master.Send(kMastersAvatar, Call{.buffered = true});
    master.Heard();
    player.Heard();

    player.Send(RoomRequest(EnterLevel{"street"}));
    std::vector<std::string> told;
    for (const Notice& notice : player.Heard()) {
        if (std::holds_alternative<LevelClosed>(notice)) told.push_back("closed");
        if (std::holds_alternative<LevelEntered>(notice)) told.push_back("entered");
        if (const auto* view = std::get_if<ViewNotice>(&notice)) {
            const bool create = std::holds_alternative<Create>(view->action);
            // Anything but a Create is told as a call, so a Destroy sent to the player would also
            // break the list expected below.
            told.push_back(fmt::format("{} {}", create ? "create" : "call", view->view));
        }
    }
    // The order matters: the old load closes first, and "entered" comes only after all that is
    // there has been told.
    EXPECT_THAT(told, testing::ElementsAre("closed", fmt::format("create {}", kMastersAvatar),
                                           fmt::format("call {}", kMastersAvatar), "entered"));
    const std::vector<Notice> others = master.Heard();
    ASSERT_THAT(others, SizeIs(1));
    const auto* gone = std::get_if<ViewNotice>(&others[0]);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->view, kPlayersAvatar);
    EXPECT_TRUE(std::holds_alternative<Destroy>(gone->action));
}

}  // namespace
}  // namespace qh::server
