/*
 * Feeds scripted keys and mouse motion to the desk simulator frame by frame and checks the head,
 * hands, stick and grip that it writes into a `DeviceState`. The fixture steps the simulator and
 * keeps the earlier states, so that tests can compare a frame with those before it and work out
 * speeds. `FlickScore` rates a hand's recent motion as the game would, to tell wanted flicks from
 * accidental ones. The fixture's tests run at 30, 72 and 144 frames a second; a separate test
 * takes far longer frames.
 */
#include "engine/xr/desk_simulator.h"

#include "engine/xr/simulated_devices.h"
#include "support/stage.h"

namespace qh {
namespace {

using enum Controller;
using namespace testing;

/// Runs at each of the frame rates that a desk may manage.
class DeskSimulatorTest : public testing::TestWithParam<float> {
protected:
    // `history` receives the state before the step, so afterwards `history.back()` is the previous
    // frame and `state` the current one. The simulator takes the keys it uses out of a copy, while
    // `input` keeps what is really held. `NextFrame` comes last, or the simulator would miss the
    // presses made since the last step.
    void Step() {
        history.push_back(state);
        seenByGame = input;
        simulator.Step(seenByGame, range, delta, state);
        input.NextFrame();
    }

    void Run(float secs, const std::function<void()>& eachFrame = [] {}) {
        for (float time = 0.0f; time < secs; time += delta) {
            Step();
            eachFrame();
        }
    }

    void Tap(KeyCode key) {
        input.Press(key);
        input.Release(key);
    }

    /// How much the last 0.05 s of a hand's motion look like a reload flick to the left (-1) or the right (1).
    /// The game's hands take 1 or more for a flick, and 0.87 when the gun is empty.
    float FlickScore(Controller hand, float side) const {
        // 0.05 s holds 1 whole frame at 30 frames a second, 3 at 72 and 7 at 144. At least one
        // `Step` must have run, or this is 0 and the speeds below are divided by it.
        const int frames = std::min(FloorToInt(0.05f / delta), int(history.size()));
        const TrackedPose now = state[hand].pose;
        const TrackedPose before = history[history.size() - size_t(frames)][hand].pose;
        const auto [angle, axis] = ToAngleAxis(now.rotation * Inverse(before.rotation));
        const Vec3 velocity = Inverse(now.rotation) * (now.position - before.position) / (float(frames) * delta) * side;
        const Vec3 turn = Inverse(now.rotation) * axis * angle / (float(frames) * delta) * side;
        // Speeds are along the hand's own axes, mirrored by `side`. At 3 m/s sideways the two
        // terms for speed give 0.8 + 0.2 * 0.22 = 0.84, so a push without a turn stays under 0.87.
        return 0.8f * InverseLerp(0.3f, 3.0f, velocity.x) + 0.8f * InverseLerp(60.0f, 600.0f, -turn.z) +
               0.4f * InverseLerp(60.0f, 600.0f, turn.y) + 0.2f * InverseLerp(0.05f, 0.5f, velocity.x * 0.05f);
    }

    const float delta = 1.0f / GetParam();
    float range = 10.0f;
    DeskSimulator simulator;
    DeskInput input;
    DeskInput seenByGame;
    DeviceState state = SimulatedDevices::Get().state;
    std::vector<DeviceState> history;
};

INSTANTIATE_TEST_SUITE_P(FramesASecond, DeskSimulatorTest, testing::Values(30.0f, 72.0f, 144.0f));

TEST_P(DeskSimulatorTest, BothHandsAimAtTheCrosshairAndNoMouseTurnIsAFlick) {
    for (Vec2 motion : {Vec2(-1400.0f, 0.0f), Vec2(1400.0f, 300.0f), Vec2(-900.0f, -700.0f), Vec2(1400.0f, 0.0f)}) {
        // This is one jolt and not a rate: the four add up to 500 sideways and turn the head by 60
        // degrees, 0.12 a unit, at each frame rate.
        input.motion = motion;
        range = range == 2.0f ? 40.0f : 2.0f;
        Run(0.8f, [&] {
            for (Controller hand : {Left, Right}) ASSERT_LT(std::max(FlickScore(hand, -1), FlickScore(hand, 1)), 0.87f);
        });
        const Vec3 target = state.head * (kForward * range);
        for (Controller hand : {Left, Right}) {
            const TrackedPose& pose = state[hand].pose;
            EXPECT_THAT(pose * (kForward * Distance(pose.position, target)), IsNear(target, 0.02f));
        }
    }
    EXPECT_NEAR(state.head.Heading(), 60.0f, 0.01f);
}

TEST_P(DeskSimulatorTest, SteppingCarriesHeadAndHandsToTheEdgeOfTheRoomAndLeavesTheStick) {
    // 750 * 0.12 = 90 degrees, so the head faces right and W leads along `kRight`.
    input.motion = {750.0f, -300.0f};  // to the right, and down
    Run(1.0f);
    const DeviceState before = state;
    input.Press(KeyCode::LeftControl);
    input.Press(KeyCode::W);
    Run(3.0f, [&] {
        EXPECT_EQ(state[Left].stick, Vec2());
        EXPECT_LT(FlickScore(Right, -1.0f), 0.87f);
    });
    EXPECT_LT(Distance(state.head.position, before.head.position + 2.0f * kRight), 0.01f);
    EXPECT_LT(Distance(state[Right].pose.position, before[Right].pose.position + 2.0f * kRight), 0.01f);
}

// A player at a desk stops on a ring by letting go of the key, so a short press walks; a long one runs.
TEST_P(DeskSimulatorTest, AHeldKeyWalksThenRunsAndLettingGoStopsAtOnce) {
    input.Press(KeyCode::W);
    std::vector<float> tilts;
    Run(3.0f, [&] { tilts.push_back(state[Left].stick.y); });
    EXPECT_NEAR(tilts.front(), 0.35f, 1e-4f);
    EXPECT_NEAR(tilts[size_t(0.9f / delta)], 0.35f, 1e-4f) << "still walking after most of a second";
    EXPECT_TRUE(std::ranges::is_sorted(tilts));
    EXPECT_EQ(tilts.back(), 1.0f);

    input.Release(KeyCode::W);
    Step();
    EXPECT_EQ(state[Left].stick, Vec2());
    input.Press(KeyCode::A);
    Step();
    EXPECT_NEAR(state[Left].stick.x, -0.35f, 1e-4f) << "a new press walks again";
}

TEST_P(DeskSimulatorTest, TheReloadKeyFlicksInwardAndOnceTheGunHasLoadedBack) {
    Run(0.5f);
    for (Controller hand : {Right, Left}) {
        if (hand == Left) input.Press(KeyCode::LeftShift);
        Tap(KeyCode::R);
        float secs = 0.0f;
        std::vector<float> opens, closes;
        Run(1.5f, [&] {
            secs += delta;
            if (FlickScore(hand, -SideOf(hand)) >= 1.0f) opens.push_back(secs);
            if (FlickScore(hand, SideOf(hand)) >= 1.0f) closes.push_back(secs);
        });
        // `Each` also accepts an empty list, hence the separate check that a flick came at all.
        EXPECT_THAT(opens, AllOf(Not(IsEmpty()), Each(Lt(0.2f))));
        EXPECT_THAT(closes, AllOf(Not(IsEmpty()), Each(Gt(0.8f))));
    }
}

TEST_P(DeskSimulatorTest, TheGripChangesOnlyDeepInsideTheHolster) {
    input.motion = {500.0f, -300.0f};
    Run(0.5f);
    for (float grip : {1.0f, 0.0f}) {
        Tap(KeyCode::X);
        Run(1.5f, [&] {
            if (state[Right].grip == history.back()[Right].grip) return;
            EXPECT_THAT(state[Right].pose.position, IsNear(HolsterPlace(state.head, Right)));
            EXPECT_NEAR(state[Right].pose.position.y, 1.18f, 0.001f);
        });
        EXPECT_EQ(state[Right].grip, grip);
        EXPECT_THAT(state[Right].pose.position, IsNear(state.head * SimulatedDevices::RestingPlace(Right)));
    }
}

TEST_P(DeskSimulatorTest, AThrowIsAtFullSpeedInTheFrameBeforeTheHandOpens) {
    Tap(KeyCode::E);
    Tap(KeyCode::T);
    // A step has to come before the check, as E has yet to close the hand. The limit of 500 frames
    // ends the loop if the hand never opens.
    do Step();
    while (state[Right].grip > 0.0f && history.size() < 500);

    // `history.back()` is the last frame before the hand opened. Its motion took only
    // `movingShare` of the frame, so dividing by the whole `delta` could read too slow. The
    // expected vector has a length of about 10.
    const Vec3 velocity = (history.back()[Right].pose.position - history.end()[-2][Right].pose.position) /
                          (delta * history.back()[Right].movingShare);
    EXPECT_THAT(velocity, IsNear(Vec3(-0.2f, 1.4f, 9.9f), 0.1f));
}

// At a slow desk a frame may take longer than the whole throw: the hand still swings in strokes short enough to be met
// by what it swings through, and the game, which divides by the share of the frame that each took, reads full speed.
TEST(ASlowDesk, ThrowsInShortStrokesAtFullSpeed) {
    for (const float delta : {0.15f, 0.3f, 0.6f}) {
        DeskSimulator simulator;
        DeskInput input;
        DeviceState state = SimulatedDevices::Get().state;
        const auto step = [&] {
            DeskInput seen = input;
            simulator.Step(seen, 10.0f, delta, state);
            input.NextFrame();
        };
        for (KeyCode key : {KeyCode::E, KeyCode::T}) {
            input.Press(key);
            input.Release(key);
            step();
        }
        for (int frame = 0; frame < 100 && state[Right].grip > 0.0f; ++frame) {
            const ControllerState before = state[Right];
            step();
            const float stroke = Distance(state[Right].pose.position, before.pose.position);
            // At 10 m/s a stroke of 0.26 m takes 0.026 s, about 0.043 of a frame of 0.6 s; without
            // `movingShare` the speed would read as 0.43.
            EXPECT_LE(stroke, 0.26f) << "at frames of " << delta << " s";
            if (state[Right].grip == 0.0f) {
                EXPECT_NEAR(stroke / (delta * state[Right].movingShare), 10.0f, 0.2f)
                    << "at frames of " << delta << " s";
            }
        }
        EXPECT_EQ(state[Right].grip, 0.0f) << "the hand never let go at frames of " << delta << " s";
    }
}

TEST_P(DeskSimulatorTest, ReachAndPokeEndAFingerShortOfTheCrosshair) {
    range = 0.8f;
    input.Press(KeyCode::F);
    Run(0.5f);
    EXPECT_THAT(state[Right].pose.position, IsNear(state.head * Vec3(0.0f, 0.0f, 0.7f)));

    // A hand that holds a handle keeps its distance when the crosshair slips off, and the wheel pulls it.
    Tap(KeyCode::E);
    range = 30.0f;
    input.wheel = -4.0f;
    Run(0.5f);
    // Four notches back at 0.05 each take the hand from 0.7 to 0.5; the range of 30 has no say
    // while it holds on.
    EXPECT_THAT(state[Right].pose.position, IsNear(state.head * Vec3(0.0f, 0.0f, 0.5f)));

    input.Release(KeyCode::F);
    range = 0.9f;
    Tap(KeyCode::G);
    float furthest = 0.0f;
    Run(1.5f, [&] {
        // The finger is off the trigger while it pokes, so only those frames count. The hand stops
        // 0.1 short of the crosshair: 0.9 - 0.1 = 0.8.
        if (!state[Right].touches.Has(Touch::Trigger)) furthest = std::max(furthest, state[Right].pose.position.z);
    });
    EXPECT_NEAR(furthest, 0.8f, 0.001f);
    EXPECT_TRUE(state[Right].touches.Has(Touch::Trigger));
}

TEST_P(DeskSimulatorTest, TheGameSeesTheSimulatorsKeysOnlyOnceTheMouseIsFree) {
    for (KeyCode key : {KeyCode::W, KeyCode::D, KeyCode::R, KeyCode::PageUp}) input.Press(key);
    Tap(KeyCode::MouseLeft);
    Step();
    EXPECT_NEAR(state[Left].stick.x, state[Left].stick.y, 1e-6f);
    EXPECT_GT(state[Left].stick.x, 0.0f);
    EXPECT_EQ(state[Right].trigger, 1.0f);
    // R is one of the simulator's own keys and is taken out of the copy; PageUp is not, and passes
    // through.
    EXPECT_FALSE(seenByGame.WentDown(KeyCode::R));
    EXPECT_TRUE(seenByGame.WentDown(KeyCode::PageUp));

    // Tab frees the mouse: W, still held, now goes to the game instead of the stick, and motion no
    // longer turns the head.
    Tap(KeyCode::Tab);
    input.motion = {100.0f, 0.0f};
    Step();
    EXPECT_EQ(state[Left].stick, Vec2());
    EXPECT_EQ(state.head.Heading(), 0.0f);
    Keys::Feed(seenByGame);
    EXPECT_EQ(Keys::Axis("Vertical"), 1.0f);
    // `Keys` is used without an object, so what was fed to it would outlast this test if it were
    // not cleared.
    Keys::Reset();
    EXPECT_FALSE(Keys::IsHeld(KeyCode::W));
}

}  // namespace
}  // namespace qh
