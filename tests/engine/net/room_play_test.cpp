/*
 * Tests three clients in one room, each test once on a good link and once on a bad one. Room runs
 * a piece of code on one client with On or on the clients in turn with Each, and brings back what
 * it returns. Client indices start at 0, and actor numbers follow the order of joining, so in
 * these tests client 1 is actor 2. Settle is the barrier between acting and checking: it waits
 * until earlier messages have arrived. Checks that need a slower effect, such as a stream or a
 * departure, wait with Until.
 */
#include "engine/net/probe.h"
#include "support/room.h"

namespace qh::net_test {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using Lines = std::vector<std::string>;

/// Three clients in the street, on a good link and on a bad one.
class RoomPlay : public testing::TestWithParam<LinkQuality> {
protected:
    void SetUp() override {
        room.Each([&](Stage& stage) {
            SetUpTown(stage);
            // Runs on each client, which so gets a diary of its own.
            Network::Client().AddListener(diary.emplace());
        });
    }

    /// Waits until all that has been sent so far has arrived everywhere.
    void Settle() {
        // A fresh number for each call, so marks left over from an earlier Settle are not counted.
        const std::string mark = fmt::format("mark {}", ++marks);
        const auto sent = room.Each([&] {
            // Goes to the Lamp to leave the Door's records alone. A test that destroys the Lamp
            // cannot use Settle.
            Lamp().View().Call(&Probe::Say, To::AllViaServer, mark);
            return Network::InRoom();
        });
        // Each client in the room sends one mark, so with three of them the wait ends when three
        // copies have been heard. The marks follow whatever their senders sent before, which has
        // therefore arrived too. Clients outside the room pass at once.
        const auto expected = std::count(sent.begin(), sent.end(), true);
        EXPECT_TRUE(
            room.Until([&] { return !Network::InRoom() || std::ranges::count(Lamp().heard, mark) == expected; }));
    }
    static Probe& Lamp() { return Named("Lamp"); }

    Room room{3, GetParam()};
    std::optional<Diary> diary;
    int marks = 0;
};

// The bad link holds messages for 150 ms each way and loses a tenth of them. The loss alone
// decides the name of the test.
INSTANTIATE_TEST_SUITE_P(, RoomPlay, testing::Values(LinkQuality{}, LinkQuality{.delayMs = 150, .loss = 0.1f}),
                         [](const auto& info) { return info.param.loss > 0 ? "BadLink" : "GoodLink"; });

TEST_P(RoomPlay, CallsReachEachKindOfTargetInOrder) {
    room.Join();
    room.On(1, [] {
        // The caller is client 1, which is neither master nor owner of the Door. Client 0 is both,
        // so it gets "master" as well as "owner".
        NetView& view = Door().View();
        view.Call(&Probe::Say, To::AllViaServer, "via");
        view.Call(&Probe::Say, To::All, "all");
        view.Call(&Probe::Say, To::Others, "others");
        view.Call(&Probe::Say, To::Master, "master");
        view.Call(&Probe::Say, To::Owner, "owner");
        view.Call(&Probe::Say, Network::Client().FindPlayer(3), "three");
        view.Call(&Probe::Say, Network::LocalPlayer(), "self");
        view.Call(&Probe::Say, To::AllBuffered, "buffered");
        // Checked before a step: calls that include the caller have run inside Call, but "via" has
        // not, as it goes round through the server. That is why it comes last in this client's
        // list below and first in the others.
        EXPECT_THAT(Door().heard, ElementsAre("all", "self", "buffered"));
    });
    Settle();
    EXPECT_THAT(
        room.Each([] { return Door().heard; }),
        ElementsAre(Lines{"via", "all", "others", "master", "owner", "buffered"},
                    Lines{"all", "self", "buffered", "via"}, Lines{"via", "all", "others", "three", "buffered"}));
    EXPECT_THAT(room.Each([] { return Door().lastSender; }), Each(2));
}

TEST_P(RoomPlay, CallsThroughTheServerHaveOneOrder) {
    room.Join();
    room.Each([&](Stage& stage) {
        // Stepping after each call lets the three senders interleave. The total is 3 times 40, or
        // 120.
        for (int i = 0; i < 40; ++i, stage.Step()) {
            Door().View().Call(&Probe::Say, To::AllViaServer, fmt::format("{}:{}", room.Me(), i));
        }
    });
    ASSERT_TRUE(room.Until([] { return Door().heard.size() == 120; }));
    // The order itself is not fixed, but it has to be the same everywhere, including for a
    // sender's own calls.
    EXPECT_THAT(room.Each([] { return Door().heard; }), Each(room.On(0, [] { return Door().heard; })));
}

TEST_P(RoomPlay, AWrongSenderOrWrongArgumentsDropTheCall) {
    room.Join();
    room.On(1, [] {
        // Shows that the way is open, so the empty lists below are due to refusals and not to lost
        // messages.
        Door().View().Call(&Probe::Say, To::Others, "kept");
        Door().View().Call(&Probe::Command, To::Others, 1);
        Door().View().Call(&Probe::Report, To::Others, 1);
        // The method exists, but it takes a string and gets a number. With the two wrong senders
        // and the method that is not remote this makes four dropped calls.
        Door().View().CallByName("Say", To::Others, {5});
        Door().View().CallByName("NotRemote", To::Others);
    });
    Settle();
    room.On(2, [](Stage& stage) {
        EXPECT_THAT(Door().heard, ElementsAre("kept"));
        EXPECT_THAT(Door().commands, IsEmpty());
        EXPECT_THAT(Door().reports, IsEmpty());
        EXPECT_EQ(stage.log.Count("Dropped the call"), 4);
    });
}

TEST_P(RoomPlay, ALateJoinerRebuildsTheRoom) {
    room.On(0, [] { Network::Client().SetNickname("Ada"); });
    room.Join(0);
    room.Join(1);
    const int crate = room.On(0, [] {
        // A crate made and destroyed again, and a scene object destroyed: the late joiner must see
        // neither.
        Network::Destroy(WithId(MakeCrate()).GetObject());
        Network::Destroy(Lamp().GetObject());
        Network::Client().SetPlayerProperties({{"hat", 2}});
        Network::Client().SetRoomProperties({{"round", 4}});
        Probe& kept = WithId(MakeCrate({7, "seven"}));
        // Runs here at once and is stored for later joiners, until the new owner removes it below.
        kept.View().Call(&Probe::Say, To::AllBuffered, "stale");
        return kept.View().ViewId();
    });
    ASSERT_TRUE(room.Until(1, [&] { return NetView::Find(crate) && !WithId(crate).heard.empty(); }));
    room.On(1, [&] {
        // Client 1 becomes owner of both objects, so the newcomer must learn of owners that differ
        // from those the objects began with.
        Door().View().TakeOver();
        Probe& taken = WithId(crate);
        taken.View().TakeOver();
        // Comes before the Report, which would otherwise be removed together with "stale".
        taken.View().RemoveBufferedCalls();
        taken.View().Call(&Probe::Report, To::OthersBuffered, 9);
        // Not buffered, so those present hear it and the late joiner does not.
        taken.View().Call(&Probe::Say, To::Others, "passing");
        taken.level = 42;
    });
    // The two calls are "stale" and "passing".
    ASSERT_TRUE(room.Until(0, [&] { return WithId(crate).level == 42 && WithId(crate).heard.size() == 2; }));
    // Lets the stream come to rest, so the newcomer has to get 42 although the level no longer
    // changes.
    room.Run(1.0f);

    room.Join(2);
    ASSERT_TRUE(room.Until(2, [&] { return NetView::Find(crate) && WithId(crate).level == 42; }));
    room.On(2, [&](Stage& stage) {
        ASSERT_TRUE(stage.RunUntil([&] { return !WithId(crate).reports.empty() && !Scenes::FindObject("Lamp"); }));
        Probe& rebuilt = WithId(crate);
        // The Door and the kept crate; the Lamp and the first crate are gone.
        EXPECT_EQ(Scenes::FindAll<Probe>().size(), 2u);
        // The ID has to be in place when the component is created, not assigned afterwards.
        EXPECT_EQ(rebuilt.idAtCreate, crate);
        EXPECT_EQ(rebuilt.Position(), Vec3(1, 2, 3));
        EXPECT_EQ(rebuilt.View().CreationData(), (Value::List{7, "seven"}));
        EXPECT_EQ(rebuilt.OwnerNumber(), 2);
        EXPECT_EQ(Door().OwnerNumber(), 2);
        EXPECT_THAT(rebuilt.heard, IsEmpty());
        EXPECT_THAT(rebuilt.reports, ElementsAre(9));
        EXPECT_EQ(Network::Client().MasterClient()->Nickname(), "Ada");
        EXPECT_EQ(Network::Client().MasterClient()->Property<int>("hat"), 2);
        EXPECT_EQ(FindProperty<int>(Network::Client().Room().properties, "round"), 4);
    });
}

TEST_P(RoomPlay, ATakeOverRaceHasOneWinner) {
    room.Join();
    room.Each([&] {
        Door().View().TakeOver();
        // A claim takes effect locally at once, before the server has decided, so for a while
        // three clients hold the Door as their own.
        EXPECT_TRUE(Door().View().IsMine());
        // Writes the client's actor number, so that the level which finally reaches everyone can
        // be compared with the winner.
        Door().level = room.Me() + 1;
    });
    Settle();
    const int winner = room.On(0, [] { return Door().OwnerNumber(); });
    EXPECT_THAT(room.Each([] { return Door().OwnerNumber(); }), Each(winner));
    EXPECT_TRUE(room.Until([&] { return Door().level == winner; }));
}

TEST_P(RoomPlay, AHandOffLosesNoMessage) {
    room.Join();
    // Roles change in mid-stream at frame 20: client 1 is to become master while client 2 takes
    // the Door. Requests, reports and commands go on throughout, so messages are under way when
    // the rights move.
    const std::vector<int> commanded = room.Each([&](Stage& stage) {
        int sent = 0;
        for (int frame = 0; frame < 400; ++frame, stage.Step()) {
            if (frame == 20 && room.Me() == 0) Network::Client().SetMasterClient(*Network::Client().FindPlayer(2));
            if (frame == 20 && room.Me() == 2) Door().View().TakeOver();
            if (room.Me() == 2) Door().View().Call(&Probe::Say, To::Master, "request");
            // Asks afresh in each frame, so the reports stop when client 0 learns that the Door is
            // no longer its own.
            if (room.Me() == 0 && Door().View().IsMine()) Door().View().Call(&Probe::Report, To::All, frame);
            if (Network::IsMasterClient()) Door().View().Call(&Probe::Command, To::All, ++sent);
        }
        return sent;
    });
    Settle();
    // Frames 0 to 20 give 21 commands. More than that shows that client 0 stayed master for some
    // time after its request, and these late commands must count as well.
    EXPECT_GT(commanded[0], 21);
    EXPECT_GT(commanded[1], 0);
    // Client 2 is never master, so the two counts together are the whole.
    EXPECT_THAT(room.Each([] { return Door().commands.size(); }), Each(commanded[0] + commanded[1]));
    const auto reports = room.Each([] { return Door().reports; });
    EXPECT_THAT(reports, Each(reports[0]));
    const auto requests = room.Each([] { return Door().heard.size(); });
    // Each request went to one master, the old or the new: the 400 are neither lost nor doubled.
    EXPECT_EQ(requests[0] + requests[1], 400u);

    // Genuine commands are numbered from 1, so a last entry of -1 would show that this one got
    // through.
    room.On(0, [] { Door().View().Call(&Probe::Command, To::Others, -1); });
    Settle();
    EXPECT_GT(room.On(2, [] { return Door().commands.back(); }), 0) << "the former master's rights have ended";
}

TEST_P(RoomPlay, AKilledMasterIsReplacedWithinFiveSeconds) {
    room.Join();
    const auto ids = room.On(0, [] {
        // Makes client 0 the Door's owner by its own claim, so the Door has to fall back to the
        // new master later.
        Door().View().TakeOver();
        const Ref<Object> bot = Network::InstantiateRoomObject("Crate", {}, {});
        // The three crates meet three fates: one dies with its owner, one is handed to client 2,
        // and the room's own one goes to the next master.
        return std::vector{MakeCrate(), MakeCrate(), bot->GetComponent<NetView>()->ViewId()};
    });
    const int own = ids[0], given = ids[1], bot = ids[2];
    Settle();
    room.On(2, [&] { WithId(given).View().TakeOver(); });
    Settle();
    room.Each([&] { diary->Take(); });

    room.Kill(0);
    ASSERT_TRUE(room.Until([] { return Network::Client().MasterClient()->ActorNumber() == 2; }, 5.0f));
    Settle();
    room.Each([&] {
        // Five probes are the Door, the Lamp and the three crates: the dead player's crate still
        // exists during the callback and is gone once things have settled. The new master is
        // announced before the departure.
        EXPECT_THAT(diary->Take(), ElementsAre("2 is master", "1 left, 5 probes"));
        EXPECT_FALSE(NetView::Find(own));
        EXPECT_EQ(WithId(given).OwnerNumber(), 3);
        EXPECT_EQ(WithId(bot).View().IsMine(), room.Me() == 1);
        EXPECT_EQ(Door().View().IsMine(), room.Me() == 1);
    });
}

TEST_P(RoomPlay, StreamsNeverRunBackwardsAndAlwaysComeToRest) {
    room.Join();
    room.Each([&](Stage& stage) {
        for (int frame = 1, before = 0; frame <= 300; ++frame, stage.Step()) {
            if (room.Me() == 0) Door().level = frame;
            // The exchange stores the current level and gives the one of the frame before, so the
            // level is compared from frame to frame. Packets that arrive late must not set it
            // back.
            EXPECT_GE(Door().level, std::exchange(before, Door().level));
        }
        // Allows a lag of fewer than 50 frames behind the sender's 300.
        EXPECT_GT(Door().level, 250);
    });
    // Nothing gets through while the level makes its last change. As it does not change again, the
    // sender has to repeat the value until it arrives.
    room.SetLink(0, {.loss = 1.0f});
    room.On(0, [] { Door().level = 1000; });
    room.Run(0.5f);
    room.SetLink(0, GetParam());
    ASSERT_TRUE(room.Until([] { return Door().level == 1000; }));

    const uint64_t before = room.On(0, Backend::SentBytes);
    room.Run(2.0f);
    EXPECT_LT(room.On(0, Backend::SentBytes) - before, 20u) << "at rest there is nothing to send but pings";
}

TEST_P(RoomPlay, TheRoomOutlivesItsLevel) {
    Ref<Probe> manager;
    room.Each([&](Stage& stage) {
        manager = stage.Add<Probe>(ProbeJson("Manager"));
        // Survives scene loads, so its calls are not tied to the level.
        manager->GetObject().MakePersistent();
    });
    room.Join(0);
    room.Join(1);
    const int old =
        room.On(0, [] { return Network::InstantiateRoomObject("Crate", {}, {})->GetComponent<NetView>()->ViewId(); });
    const int fresh = room.On(0, [&](Stage& stage) {
        // Buffered for the street that is about to be left, so it must not reach those who join or
        // load later.
        Door().View().Call(&Probe::Say, To::OthersBuffered, "first street");
        Network::MoveRoomOn("street");
        stage.Load("street");
        // The name of the scene is the same, but this belongs to its second loading: client 1,
        // still in the first, must hold it back until it follows.
        Door().View().Call(&Probe::Say, To::Others, "second street");
        const int crate = MakeCrate();
        manager->View().Call(&Probe::Say, To::Others, "always");
        return crate;
    });
    // The manager's call was sent last, so its arrival shows that the earlier messages are there
    // too and are being held, not merely late.
    ASSERT_TRUE(room.Until(1, [&] { return !manager->heard.empty(); }));
    room.On(1, [&](Stage& stage) {
        EXPECT_THAT(Door().heard, ElementsAre("first street"));
        EXPECT_FALSE(NetView::Find(fresh));
        // Comes from a level which the room has left, so client 0's new Door must not hear it.
        Door().View().Call(&Probe::Say, To::Others, "too late");
        stage.Load("street");
    });
    // Joins from a different scene, in which the room's crate must not appear until the street is
    // loaded.
    room.On(2, [](Stage& stage) { stage.Load("saloon"); });
    ASSERT_TRUE(room.Until(1, [&] { return bool(NetView::Find(fresh)); }));
    room.Join(2);
    room.On(2, [&](Stage& stage) {
        stage.Run(1.0f);
        EXPECT_FALSE(NetView::Find(fresh));
        stage.Load("street");
    });
    Settle();
    // Client 2 hears nothing: "second street" was not buffered, and "first street" belonged to the
    // former level.
    EXPECT_THAT(room.Each([] { return Door().heard; }), ElementsAre(Lines{}, Lines{"second street"}, Lines{}));
    EXPECT_THAT(room.Each([&] { return NetView::Find(fresh) && !NetView::Find(old); }), Each(true));
}

TEST_P(RoomPlay, WhatWasSentBeforeADisconnectArrives) {
    const Value::List content{uint8_t(1), Vec3(1, 2, 3), CustomValue{65, {9, 8, 7}}};
    room.Join();
    room.On(2, [&] {
        diary->Take();
        Network::Client().RaiseEvent(10, content);
        Network::Client().Disconnect();
        // Disconnect gives no callback on the spot; the lines come with later steps, after the
        // event has been sent.
        EXPECT_THAT(diary->Take(), IsEmpty());
    });
    // The two probes are the Door and the Lamp, as nobody made a crate.
    ASSERT_TRUE(
        room.Until([&] { return diary->Has(room.Me() == 2 ? "DisconnectByClientLogic" : "3 left, 2 probes"); }));
    EXPECT_EQ(room.On(0, [&] { return diary->lastEvent; }), Value(content));
    EXPECT_THAT(room.On(2, [&] { return diary->Take(); }), ElementsAre("left", "DisconnectByClientLogic"));
}

TEST_P(RoomPlay, TheClockIsSharedAndAPausedClientStays) {
    room.Run(3.0f);
    room.Join(0);
    // The three seconds before the join must not show in the shared clock.
    EXPECT_LT(room.On(0, [] { return Network::Client().SharedTime(); }), 1.0);
    room.Join(1);
    room.On(1, [] { Network::Client().SetPaused(true); });
    room.On(0, [] { Door().View().Call(&Probe::Say, To::Others, "waiting"); });
    // Longer than the five seconds in which a killed master is replaced, yet the paused client
    // must keep its place and have its call held for it.
    room.Run(6.0f);
    room.On(1, [] {
        EXPECT_THAT(Door().heard, IsEmpty());
        Network::Client().SetPaused(false);
    });
    room.Run(4.0f);
    EXPECT_THAT(room.On(1, [] { return Door().heard; }), ElementsAre("waiting"));
    const auto times = room.Each([] { return Network::Client().SharedTime(); });
    EXPECT_NEAR(times[0], times[1], 0.03);
    // The ping covers both directions, so 300 ms is expected on the bad link and about 0 on the
    // good one.
    EXPECT_NEAR(room.On(0, [] { return Network::Client().PingMs(); }), 2 * GetParam().delayMs, 40);

    // With its link dead, the client has to notice the loss by itself.
    room.SetLink(1, {.loss = 1.0f});
    EXPECT_TRUE(room.Until(1, [&] { return diary->Has("ClientTimeout"); }, 3.5f));
}

}  // namespace
}  // namespace qh::net_test
