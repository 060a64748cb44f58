/*
 * Checks the timed events of a match: when they start and end, how one follows another, and who in
 * a room may start them. Director builds a level object whose events switch marker objects on and
 * off, and On reads those markers, so the tests see an event's effect and not just its state. The
 * first group runs on one offline client with exact times. The second runs in rooms with network
 * delay, where the timers belong to the master and a new master has to take over when it goes.
 */
#include "game/match/modes/deathmatch_events.h"

#include "game/match/match_fixture.h"
#include "game/match/modes/shootout_events.h"
#include "support/room.h"

namespace qh {
namespace {

/// Two events, each of which switches on a marker as it starts and another as it ends. The first ends by itself 3 s
/// after it starts; the second runs once and waits to be ended.
std::string Director(std::string_view kind, std::string_view extra = "") {
    // Doubled braces come out as single ones. The extra text lands right after the value 0 with no
    // comma between, so it has to bring its own, as in `, "numKills": 2`.
    return fmt::format(R"({{"name": "Events", "NetView": {{}}, "{}": {{
        "startDelaySecs": [1, 1], "delayBetweenEventsSecs": [2, 2], "startingEventIdx": 0{},
        "events": [
          {{"name": "Stampede", "eventStart": "#stampede", "eventEnd": "#stampedeOver", "waitForEndAction": false,
            "waitForClearSpawnPoints": false, "delayBeforeEndSecs": [3, 3]}},
          {{"name": "Storm", "runOnce": true, "eventStart": "#storm", "eventEnd": "#stormOver",
            "waitForClearSpawnPoints": false}}]}},
      "ActionFlow#stampede": {{"actionName": "stampede", "nodes": [{{"EnableObject": {{"actionTarget": "StampedeOn"}}}}]}},
      "ActionFlow#stampedeOver": {{"actionName": "stampedeOver", "nodes": [
        {{"DisableObject": {{"actionTarget": "StampedeOn"}}}}, {{"EnableObject": {{"actionTarget": "StampedeOver"}}}}]}},
      "ActionFlow#storm": {{"actionName": "storm", "nodes": [{{"EnableObject": {{"actionTarget": "StormOn"}}}}]}},
      "ActionFlow#stormOver": {{"actionName": "stormOver", "nodes": [{{"DisableObject": {{"actionTarget": "StormOn"}}}}]}},
      "children": [{{"name": "StampedeOn", "active": false}}, {{"name": "StampedeOver", "active": false}},
                   {{"name": "StormOn", "active": false}}]}})",
                       kind, extra);
}

// True when the marker's own switch is on. Inactive objects are included in the search because the
// markers start switched off. A marker that doesn't exist also gives false, so a false answer
// alone doesn't prove that the level was built.
bool On(std::string_view marker) {
    const Ref<Object> object = Scenes::FindObject(marker, Inactive::Include);
    return object && object->IsActiveSelf();
}

class TimedEvents : public testing::Test {
protected:
    // The room is made before a test adds its director, so the director's network view starts
    // inside one.
    TimedEvents() {
        Network::Client().SetOffline(true);
        Network::Client().CreateRoom("events");
    }
    Stage stage;
};

TEST_F(TimedEvents, StartAfterTheDelayEndOnTimeAndFollowOneAnother) {
    DeathmatchEvents& events = stage.Add<DeathmatchEvents>(Director("DeathmatchEvents"));
    events.StartEvents();
    // The start is due at 1 s, so the test looks at 0.9 s and 1.1 s. The end is due at 4 s and
    // checked at 4.1 s, and the next start is due at 6 s and checked at 6.1 s.
    stage.Run(0.9f);
    EXPECT_FALSE(On("StampedeOn"));
    stage.Run(0.2f);
    EXPECT_TRUE(On("StampedeOn")) << "the first is the one named";
    stage.Run(3.0f);
    EXPECT_FALSE(On("StampedeOn"));
    EXPECT_TRUE(On("StampedeOver"));
    EXPECT_EQ(events.CurrentEvent(), nullptr);
    stage.Run(2.0f);
    EXPECT_NE(events.CurrentEvent(), nullptr) << "the next follows 2 s later";
}

TEST_F(TimedEvents, ARunOnceEventLeavesAndANamedOneWaitsForItsEnd) {
    DeathmatchEvents& events = stage.Add<DeathmatchEvents>(Director("DeathmatchEvents"));
    // Lower case on purpose: the event is called "Storm", and the name is matched without regard
    // to case.
    events.StartEvent("storm");
    stage.Run(0.1f);
    EXPECT_TRUE(On("StormOn"));
    // Two events were listed, and the one that runs once leaves the list as it starts, not as it
    // ends.
    EXPECT_EQ(events.AvailableCount(), 1);
    stage.Run(30.0f);
    EXPECT_TRUE(On("StormOn")) << "it runs until it is ended";
    // The events are stopped before the current one is ended, so that its end doesn't set up a
    // next one. That would come after 2 s, well within the 10 s waited below.
    events.StopEvents();
    events.EndCurrentEvent();
    stage.Run(0.1f);
    EXPECT_FALSE(On("StormOn"));
    stage.Run(10.0f);
    EXPECT_EQ(events.CurrentEvent(), nullptr) << "stopped: nothing follows";
    events.StartEvent("Storm");
    EXPECT_TRUE(stage.log.Contains("[DeathmatchEvents] Couldn't find event named: Storm"));
}

TEST_F(TimedEvents, StoppingBetweenEventsCancelsTheNextAndAShootoutStartsAfreshAfterItsRound) {
    ShootoutEvents& events = stage.Add<ShootoutEvents>(Director("ShootoutEvents"));
    events.StartEvents();
    events.StopEvents();
    // Twice the start delay of 1 s, so a start that was not cancelled would have shown by now.
    stage.Run(2.0f);
    EXPECT_EQ(events.CurrentEvent(), nullptr);

    events.StartEvent("Storm");
    stage.Run(0.1f);
    ASSERT_EQ(events.AvailableCount(), 1);
    GameMode::OnRoundFinished.Raise(nullptr);
    EXPECT_EQ(events.AvailableCount(), 2) << "the run-once event is back";
}

TEST_F(TimedEvents, EveryFewKillsStartAnEventEvenWhileOneRuns) {
    DeathmatchEvents& events =
        stage.Add<DeathmatchEvents>(Director("DeathmatchEvents", R"(, "triggerOnKills": true, "numKills": 2)"));
    // Raises the kill event directly, with no avatars involved.
    const auto kill = [] { AvatarBase::OnKilledOther.Raise(nullptr, Team::Undefined); };
    kill();
    stage.Run(0.1f);
    EXPECT_EQ(events.CurrentEvent(), nullptr);
    kill();
    stage.Run(0.1f);
    ASSERT_NE(events.CurrentEvent(), nullptr) << "the second kill starts one";
    EXPECT_EQ(events.CurrentEvent()->name, "Stampede") << "the first is the one named";
    // Counts the start messages sent so far. The lookup throws if there has been none, so it is
    // first used after the second kill.
    const auto starts = [] { return Network::CallCounts().at("OnDeathmatchEventMsg"); };
    EXPECT_EQ(starts(), 1);
    kill();
    kill();
    // Only a fraction of a second has passed since the first start, so the 3 s event is still
    // running when the second one comes.
    stage.Run(0.1f);
    EXPECT_EQ(starts(), 2) << "two more start another, while the first runs";
    EXPECT_NE(events.CurrentEvent(), nullptr);
}

/// The level's event starts and ends on both clients of a room.
TEST(TimedEventsInARoom, StartAndEndForEveryoneAndOnlyTheMasterStartsThem) {
    Room room(2, {.delayMs = 40});
    Ref<DeathmatchEvents> events;
    room.Each([&](Stage& stage) { events = &stage.Add<DeathmatchEvents>(Director("DeathmatchEvents")); });
    room.Join();
    // Client 1 sends the start message itself, naming index 1, which is Storm. Its marker would go
    // on if anyone obeyed.
    room.On(1, [&] { events->netView->CallByName("OnDeathmatchEventMsg", To::AllViaServer, {Value(0), Value(1)}); });
    room.Run(0.5f);
    room.Each([] { EXPECT_FALSE(On("StormOn")) << "a start from another than the master is dropped"; });

    // Both clients ask for the events to start, as a level would on every machine, but the
    // master's timers are the ones that count.
    room.Each([&] { events->StartEvents(); });
    EXPECT_TRUE(room.Until([] { return On("StampedeOn"); }, 2.0f));
    // The event lasts 3 s, and the rest of the wait leaves room for the 40 ms message delay.
    EXPECT_TRUE(room.Until([] { return On("StampedeOver") && !On("StampedeOn"); }, 4.0f));
    room.On(1, [&] { events->StartEvent("Storm"); });
    room.Run(0.5f);
    room.Each([] { EXPECT_FALSE(On("StormOn")) << "only the master names an event"; });
}

/// The master goes while an event runs: the timer that would have ended it goes too, so the new master ends it after
/// 30 s, and the events go on from there.
TEST(TimedEventsInARoom, ANewMasterEndsTheRunningEventAndGoesOn) {
    // Three clients, so that two are left to agree on a new master and on the event's end.
    Room room(3, {.delayMs = 40});
    Ref<DeathmatchEvents> events;
    room.Each([&](Stage& stage) { events = &stage.Add<DeathmatchEvents>(Director("DeathmatchEvents")); });
    room.Join();
    room.Each([&] { events->StartEvents(); });
    ASSERT_TRUE(room.Until([] { return On("StampedeOn"); }, 2.0f));
    room.Kill(0);
    // The others notice the silence after 3 s.
    room.Run(30.0f);
    room.Each([] { EXPECT_TRUE(On("StampedeOn")) << "its end went with the master"; });
    EXPECT_TRUE(room.Until([] { return On("StampedeOver") && !On("StampedeOn"); }, 5.0f));
    // The usual gap of 2 s applies after this end too, and the wait allows 3 s.
    EXPECT_TRUE(room.Until([&] { return events->CurrentEvent() != nullptr; }, 3.0f)) << "the next one follows";
}

/// The master goes between two events, and with it the timer of the next start: the new master starts it instead.
TEST(TimedEventsInARoom, ANewMasterStartsTheNextEventThatTheOldOneHadWaiting) {
    Room room(3, {.delayMs = 40});
    Ref<DeathmatchEvents> events;
    room.Each([&](Stage& stage) { events = &stage.Add<DeathmatchEvents>(Director("DeathmatchEvents")); });
    room.Join();
    room.Each([&] { events->StartEvents(); });
    // The first event is over after about 1 + 3 = 4 s. The master is then removed at the start of
    // the 2 s gap, when the next start exists only as its timer.
    ASSERT_TRUE(room.Until([] { return On("StampedeOver"); }, 6.0f));
    room.Kill(0);
    // The wait covers the time needed to notice the loss as well as the delay before the next
    // start.
    EXPECT_TRUE(room.Until([&] { return events->CurrentEvent() != nullptr; }, 10.0f)) << "the events stopped";
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh
