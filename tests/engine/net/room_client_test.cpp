/*
 * Tests a single client against a server in the same process: connecting, joining, leaving,
 * playing offline, pooling objects and being refused. A test gives net a command and then calls
 * Outcome, which steps the stage until the client has settled and returns the lines noted since
 * the last reading. Some tests add a second RoomClient, which Outcome has to pump by hand. Where
 * diary.Take is called directly, the callbacks are expected without a stage step.
 */
#include "engine/net/probe.h"
#include "protocol/transport.h"

namespace qh::net_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// One client with the server inside its process.
class RoomClientTest : public testing::Test {
protected:
    RoomClientTest() {
        SetUpTown(stage);
        net.AddListener(diary);
    }

    /// Steps until the client waits for nothing, and gives what it heard.
    std::vector<std::string> Outcome(RoomClient& client) {
        EXPECT_TRUE(stage.RunUntil(
            [&] {
                // Stepping the stage serves net, but a client made inside a test moves on only if
                // it is flushed and dispatched here.
                if (&client != &net) client.Flush(), client.Dispatch();
                // A lost connection ends the wait too, so refused and failed attempts give an
                // outcome instead of running into the 15 second limit.
                return client.IsConnectedAndReady() || !client.IsConnected();
            },
            15.0f));
        return diary.Take();
    }

    // Declared first, so that it exists before net asks for the client and outlives the diary.
    Stage stage;
    Diary diary;
    RoomClient& net = Network::Client();
};

TEST_F(RoomClientTest, WalksFromTheNameServerIntoARoomAndBack) {
    net.Connect();
    EXPECT_EQ(net.State(), ClientState::ConnectingToNameServer);
    EXPECT_THAT(Outcome(net), ElementsAre("connected", "master"));
    net.JoinRandomRoom();
    EXPECT_THAT(Outcome(net), ElementsAre("random: No match found"));

    net.SetPlayerProperties({{"PlatformID", std::to_string(Backend::User())}, {"hat", 1}});
    net.CreateRoom("");
    // Changes the properties while the room is still being created. The comparison with the second
    // client's view of the master below shows whether both sets arrived.
    net.SetPlayerProperties({{"hat", {}}, {"boots", 2}});
    EXPECT_THAT(Outcome(net), ElementsAre("created", "joined"));
    EXPECT_TRUE(net.IsMasterClient());

    RoomClient second(protocol::ServiceKind::Game);
    second.Connect();
    Outcome(second);
    second.JoinRoom(net.Room().name);
    Outcome(second);
    EXPECT_EQ(second.MasterClient()->GetProperties(), net.LocalPlayer().GetProperties());

    const Ref<Object> crate = WithId(MakeCrate()).GetObject();
    net.LeaveRoom();
    // The client counts as out of the room at once, before a step has delivered "left".
    EXPECT_FALSE(net.InRoom());
    EXPECT_THAT(Outcome(net), ElementsAre("left", "master"));
    EXPECT_FALSE(crate);
    EXPECT_THAT(net.Players(), IsEmpty());
    // Outside a room even To::All does nothing, although it would otherwise run on the caller
    // immediately.
    Door().View().Call(&Probe::Say, To::All, "dropped");
    EXPECT_THAT(Door().heard, IsEmpty());
}

TEST_F(RoomClientTest, OnlyTheVoiceConnectionReturnsToMasterAfterAFailedJoin) {
    net.Connect();
    Outcome(net);
    net.JoinRoom("nowhere");
    EXPECT_THAT(Outcome(net), ElementsAre("The room does not exist"));
    net.CreateRoom("town");
    Outcome(net);

    RoomClient voice(protocol::ServiceKind::Voice);
    voice.AddListener(diary);
    voice.Connect();
    Outcome(voice);
    // The room "town" was created on the game service, and the voice service does not know it. The
    // voice client then goes back to the master and reports that, while net above reported just
    // the failure.
    voice.JoinRoom("town");
    EXPECT_THAT(Outcome(voice), ElementsAre("The room does not exist", "master"));
}

TEST_F(RoomClientTest, OfflineAJoinSucceedsAtOnceAndCallsThroughTheServerComeLater) {
    net.Connect();
    Outcome(net);
    net.CreateRoom("town");
    Outcome(net);
    net.Disconnect();
    net.SetOffline(true);
    net.JoinRandomRoom();
    // No step lies between Disconnect and this line: offline, the random join creates a room and
    // its callbacks have run by the time it returns.
    EXPECT_THAT(diary.Take(), ElementsAre("left", "DisconnectByClientLogic", "master", "created", "joined"));

    // This call is still waiting when the saloon replaces the street, so the Door of the new scene
    // must not get it.
    Door().View().Call(&Probe::Say, To::AllViaServer, "for the street");
    stage.Load("saloon");
    Door().View().Call(&Probe::Say, To::AllViaServer, "later");
    // The offline client is its own master, so this runs inside Call and comes before "later",
    // which waits for the step.
    Door().View().Call(&Probe::Say, To::Master, "now");
    Door().View().Call(&Probe::Say, To::Others, "never");
    stage.Step();
    EXPECT_THAT(Door().heard, ElementsAre("now", "later"));
    EXPECT_EQ(Network::CallCounts().at("Say"), 2);
    EXPECT_TRUE(WithId(MakeCrate()).View().IsMine());
}

TEST_F(RoomClientTest, ObjectsComeFromThePoolAndGoBackOnce) {
    // Hands out the same object on each request and counts how often it comes back.
    struct OnePool : Tracked, TemplatePool {
        Ref<Object> Instantiate(std::string_view, Vec3, Quat) override { return copy; }
        void Destroy(Object& object) override { object.SetActive(false), ++returns; }
        Ref<Object> copy;
        int returns = 0;
    } pool;
    stage.DefineTemplate("Cart", R"({"name": "Cart", "NetView": {}, "children": [{"name": "Wheel", "NetView": {}}]})");
    // The pool's copy starts inactive; Network::Instantiate is expected to activate it, as the
    // last lines check for the second use.
    pool.copy = InstantiateInactive(*Templates::Find("Cart"));
    Network::SetPool(pool);
    net.SetOffline(true);
    net.JoinRoom("town");

    const Ref<Object> cart = Network::Instantiate("Cart", {}, {});
    NetView& view = *cart->GetComponent<NetView>();
    const int first = view.ViewId();
    // Views in one instance get consecutive IDs, the root first: if Cart has 1001, Wheel has 1002.
    EXPECT_EQ(NetView::Find(first + 1)->Name(), "Wheel");
    EXPECT_FALSE(view.TakeOver());
    view.Unregister();
    EXPECT_FALSE(NetView::Find(first));
    view.Register();
    EXPECT_TRUE(NetView::Find(first));

    Network::Destroy(cart);
    // The repeated Destroy and the Register after it must have no effect, or the object would go
    // back to the pool twice or its old ID would be found again.
    Network::Destroy(cart);
    view.Register();
    EXPECT_EQ(pool.returns, 1);
    EXPECT_FALSE(NetView::Find(first) || NetView::Find(first + 1));

    EXPECT_EQ(Network::Instantiate("Cart", {}, {}), cart);
    EXPECT_TRUE(cart->IsActive());
    EXPECT_NE(view.ViewId(), first);
}

TEST_F(RoomClientTest, OnRealTimeTheInnerServerHasAThreadOfItsOwn) {
    // The loop below dispatches the client without stepping the stage, so the server can answer
    // only if it runs by itself.
    Backend::Configure({.realTime = true});
    net.Connect();
    while (net.IsConnected() && !net.IsConnectedAndReady()) net.Dispatch();
    EXPECT_THAT(diary.Take(), ElementsAre("connected", "master"));
}

TEST_F(RoomClientTest, AForgedUserIdIsRefused) {
    net.dialing.claimedUser = std::to_string(Backend::User() + 1);
    net.Connect();
    EXPECT_THAT(Outcome(net), ElementsAre("connected", "InvalidAuthentication"));
}

TEST_F(RoomClientTest, AnUnreachableServerIsNamed) {
    // Port 0 lets the system pick a free port. The listener is held but never served, so the
    // attempt gets no answer and has to time out within Outcome's 15 seconds.
    const auto deaf = protocol::Transport::Listen({"127.0.0.1", 0});
    net.dialing.address = {"127.0.0.1", deaf.Port()};
    net.Connect();
    EXPECT_THAT(Outcome(net), ElementsAre("ExceptionOnConnect"));
    EXPECT_TRUE(stage.log.Contains("Cannot reach the server at " + net.dialing.address->ToString()));
}

}  // namespace
}  // namespace qh::net_test
