/*
 * Runs a small component through simulated frames and checks when its timed calls, routines and
 * physics steps happen. The component notes events in a trace string and in counters; each test
 * steps the stage and compares those records. Time scale, deactivation, disabling and faults are
 * varied to show which of them stop the waiting work.
 */
#include "support/stage.h"

namespace qh {
namespace {

struct Waiter : Component {
    void Tick() { ++ticks; }
    void Tock() { trace += "tock "; }
    void OnPhysicsStep() override { stepDeltas += Time::Delta(); }
    void OnLateFrame() override { trace += notesLateFrames ? "late " : ""; }

    Routine Inner() {
        trace += "inner ";
        co_await EndOfFrame();
        trace += "end ";
    }
    Routine Outer() {
        co_await Inner();
        co_await NextPhysicsStep();
        trace += "step ";
        co_await NextFrame();
        trace += "next ";
    }
    // The wait comes before the count, so `handle` can be assigned before the tick that stops it.
    // With -1 no tick matches, as the count rises from 0, and the loop runs until something else
    // ends it.
    Routine Count(RoutineWait wait, int stopAt = -1) {
        while (true) {
            co_await wait;
            if (++ticks == stopAt) handle.Stop();
        }
    }
    Routine Stumble() {
        co_await NextFrame();
        Ref<Object>()->SetActive(true);
    }
    Routine AwaitStumble() {
        co_await Stumble();
        ++ticks;
    }

    std::string trace;
    RoutineHandle handle;
    int ticks = 0;
    float stepDeltas = 0.0f;
    bool notesLateFrames = false;
};

class Timing : public testing::Test {
protected:
    Stage stage;
    Waiter& waiter = Object::Create("Waiter").AddComponent<Waiter>();
};

TEST_F(Timing, GameTimeStartsAtZeroAndPhysicsFollowsIt) {
    stage.Step();
    EXPECT_EQ(Time::Now(), 0.0f);
    EXPECT_GT(Time::Real(), 0.0f);
    stage.Step(71);
    EXPECT_NEAR(waiter.stepDeltas, 1.0f, 1e-4f);
    Time::SetScale(0.0f);
    stage.Run(1.0f);
    EXPECT_NEAR(waiter.stepDeltas, 1.0f, 1e-4f);
}

TEST_F(Timing, TimedCallsStackRepeatAndSurviveDeactivation) {
    stage.Step();
    waiter.CallAfter(0.5f, &Waiter::Tock);
    waiter.CallAfter(0.5f, &Waiter::Tock);
    waiter.CallRepeating(0.1f, 0.25f, &Waiter::Tick);
    waiter.GetObject().SetActive(false);
    stage.Run(1.0f);
    EXPECT_EQ(waiter.trace, "tock tock ");
    // Ticks fall at 0.1, 0.35, 0.6 and 0.85 s; the fifth, at 1.1 s, lies beyond the run.
    EXPECT_EQ(waiter.ticks, 4);

    waiter.CallAfter(0.1f, &Waiter::Tock);
    waiter.CancelCalls(&Waiter::Tick);
    EXPECT_TRUE(waiter.IsCallPending(&Waiter::Tock) && !waiter.IsCallPending(&Waiter::Tick));
    DestroyImmediate(waiter);
    // Runs past the moment at which the pending Tock was due, now that its component is gone.
    stage.Run(1.0f);
}

TEST_F(Timing, ARoutineResumesAtItsPlaceInTheFrame) {
    waiter.notesLateFrames = true;
    const RoutineHandle handle = waiter.StartRoutine(waiter.Outer());
    EXPECT_EQ(waiter.trace, "inner ");
    stage.Step(3);
    // The end of a frame comes after its late calls, so the first frame adds `late end`, the
    // second `step late` and the third `next late`.
    EXPECT_EQ(waiter.trace, "inner late end step late next late ");
    EXPECT_FALSE(handle.IsRunning());
    handle.Stop();
}

TEST_F(Timing, ARoutineEndsByItsOwnHandOrWithDeactivationButNotWithDisabling) {
    waiter.handle = waiter.StartRoutine(waiter.Count(NextFrame(), 3));
    waiter.SetEnabled(false);
    stage.Step(9);
    EXPECT_EQ(waiter.ticks, 3);

    Time::SetScale(0.0f);
    waiter.StartRoutine(waiter.Count(Seconds(0.1f)));
    waiter.StartRoutine(waiter.Count(RealSeconds(0.4f)));
    stage.Run(1.0f);
    // The 3 from before, plus the real-time waits that end at 0.4 and 0.8 s; the scaled wait gets
    // nowhere at scale 0.
    EXPECT_EQ(waiter.ticks, 5);
    waiter.GetObject().SetActive(false);
    waiter.GetObject().SetActive(true);
    stage.Run(1.0f);
    EXPECT_EQ(waiter.ticks, 5);
}

TEST_F(Timing, AFaultEndsARoutineAndThoseThatAwaitIt) {
    waiter.StartRoutine(waiter.AwaitStumble());
    stage.Step(3);
    stage.ExpectFaults(1);
    EXPECT_EQ(waiter.ticks, 0);
}

}  // namespace
}  // namespace qh
