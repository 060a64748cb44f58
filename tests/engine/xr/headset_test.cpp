/*
 * Checks what a game sees through Headset, Controllers, Haptics and TrackedRig when the devices
 * behind them are simulated. A test writes poses and flags into the shared DeviceState, or lets
 * Player do so, then steps the Stage, which carries the new values into the static classes and
 * raises their events. Event names are collected in order, so an expectation covers both which
 * events came and their sequence.
 */
#include "engine/xr/headset.h"

#include "engine/xr/haptics.h"
#include "engine/xr/tracked_rig.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

using enum Controller;
using testing::ElementsAre;
using testing::IsEmpty;

class HeadsetTest : public testing::Test {
protected:
    // Swaps the list for an empty one, so an expectation sees only what came since the last call.
    std::vector<std::string> StepAndTakeEvents() {
        stage.Step();
        return std::exchange(events, {});
    }

    // The lambda keeps the raw pointer, so the name must outlive the subscription; the callers
    // pass string literals.
    void Note(Event<>& event, const char* name) {
        event.Subscribe(&stage, [this, name] { events.push_back(name); });
    }

    Stage stage;
    Player player;
    // Bound from player, so it has to be declared after it.
    DeviceState& devices = player.State();
    std::vector<std::string> events;
};

TEST_F(HeadsetTest, IsReadyBeforeTheFirstFrameAndAnnouncesItselfInTheSecond) {
    EXPECT_TRUE(Headset::IsConnected() && Headset::IsPositionTracked() && Headset::IsUserPresent());
    EXPECT_TRUE(Headset::HasInputFocus() && Controllers::PairIsConnected());
    Note(Headset::OnAcquired, "acquired");
    Note(Headset::OnFocusLost, "focus lost");
    Note(Headset::OnFocusAcquired, "focus");
    Note(Headset::OnUnmounted, "unmounted");

    EXPECT_THAT(StepAndTakeEvents(), IsEmpty());
    // Focus lost is raised here although HasInputFocus stays true, so the event alone does not
    // tell the current focus.
    EXPECT_THAT(StepAndTakeEvents(), ElementsAre("acquired", "focus lost"));
    EXPECT_TRUE(Headset::HasInputFocus());
    EXPECT_THAT(StepAndTakeEvents(), IsEmpty());

    // Both flags fall in one frame, which pins the order of the two events. Focus then comes back
    // alone, while userPresent is still false.
    devices.focused = devices.userPresent = false;
    EXPECT_THAT(StepAndTakeEvents(), ElementsAre("unmounted", "focus lost"));
    devices.focused = true;
    EXPECT_THAT(StepAndTakeEvents(), ElementsAre("focus"));
}

TEST_F(HeadsetTest, RecentringMovesTheOriginAndKeepsTheHorizon) {
    Note(Headset::OnRecentered, "recentred");
    devices.head = {Vec3(1.0f, 1.5f, 2.0f), Euler(30.0f, 90.0f, 0.0f)};
    devices[Right].pose = {Vec3(1.5f, 1.2f, 2.0f)};
    stage.Step(2);
    // Heights count from 1.78 at the default origin: 1.5 - 1.78 = -0.28.
    EXPECT_THAT(Headset::HeadPose().position, IsNear(Vec3(1.0f, -0.28f, 2.0f)));

    Headset::Recenter();
    EXPECT_THAT(StepAndTakeEvents(), ElementsAre("recentred"));
    EXPECT_THAT(Headset::HeadPose().position, IsNear(kZero));
    // The yaw of 90 is taken out and the pitch of 30 stays.
    EXPECT_TRUE(Approximately(Headset::HeadPose().rotation, Euler(30.0f, 0.0f, 0.0f)));
    // The hand was (0.5, -0.3, 0) away from the head; without the yaw, that x becomes z.
    EXPECT_THAT(Controllers::LocalPose(Right).position, IsNear(Vec3(0.0f, -0.3f, 0.5f)));
    // The jump into new coordinates must not count as motion of the hand.
    EXPECT_THAT(Controllers::LocalVelocity(Right), IsNear(kZero));

    // Only the height changes, back to the full 1.5, and it does so without another step.
    Headset::Settings().trackingOrigin = TrackingOrigin::FloorLevel;
    EXPECT_THAT(Headset::HeadPose().position, IsNear(Vec3(0.0f, 1.5f, 0.0f)));
}

TEST_F(HeadsetTest, FindsTheNearestEdgeOfThePlayArea) {
    EXPECT_FALSE(Headset::ClosestBoundaryPoint());
    // Full width and depth, centred on the origin: the edges lie at x = ±2 and z = ±1.
    devices.playArea = Vec2(4.0f, 2.0f);
    // The first head is 0.2 from x = 2 but 0.8 from z = 1, so x wins. The last one is outside on
    // both axes and gets the corner. The edge point is on the floor.
    const std::pair<Vec3, Vec3> cases[] = {
        {{1.8f, 1.7f, 0.2f}, {2.0f, 0.0f, 0.2f}},
        {{0.5f, 1.7f, -0.4f}, {0.5f, 0.0f, -1.0f}},
        {{-5.0f, 1.7f, 3.0f}, {-2.0f, 0.0f, 1.0f}},
    };
    for (auto [head, edge] : cases) {
        devices.head.position = head;
        stage.Step();
        EXPECT_THAT(Headset::ClosestBoundaryPoint().value(), IsNear(edge));
    }
}

TEST_F(HeadsetTest, AnEdgeLastsOneWholeFrameAndATremblingTriggerMakesNoMore) {
    std::string edges;
    // Going up to 0.6 presses, the dip to 0.5 does not release, and 0.2 does; the repeated 0.2
    // shows that the release lasts one frame.
    for (float trigger : {0.3f, 0.6f, 0.5f, 0.6f, 0.2f, 0.2f}) {
        devices[Left].trigger = trigger;
        stage.Step();
        EXPECT_EQ(Controllers::WentDown(Left, Button::Trigger), Controllers::AnyWentDown(Left));
        edges += Controllers::WentDown(Left, Button::Trigger) ? 'v'
                 : Controllers::WentUp(Left, Button::Trigger) ? '^'
                                                              : '.';
    }
    EXPECT_EQ(edges, ".v..^.");
    EXPECT_EQ(Controllers::Active(), Left);
}

TEST_F(HeadsetTest, HapticClipsMixPreemptAndPlayOutOnTime) {
    const auto felt = [](Controller hand) { return SimulatedDevices::Get().Felt(hand).amplitude; };
    // Half a second of 51, which is felt as 51 / 255 = 0.2. Mixing adds and saturates: 51 + 250 is
    // held at 255, 51 + 51 gives 102, and the rest stays 51.
    Haptics::Preempt(Right, HapticSamples(Haptics::kSampleRate / 2, 51));
    Haptics::Mix(Right, {250, 51});
    EXPECT_THAT(std::span(Haptics::Pending(Right)).first(3), ElementsAre(255, 102, 51));
    stage.Step();
    EXPECT_EQ(felt(Right), 1.0f);
    EXPECT_EQ(felt(Left), 0.0f);
    stage.Run(0.45f);
    EXPECT_FLOAT_EQ(felt(Right), 0.2f);
    stage.Run(0.1f);
    EXPECT_EQ(felt(Right), 0.0f);

    // The amplitude of 0.7 still holds after 1.9 seconds and is gone by 2.1.
    Haptics::Vibrate(Left, 0.5f, 0.7f);
    stage.Run(1.9f);
    EXPECT_FLOAT_EQ(felt(Left), 0.7f);
    stage.Run(0.2f);
    EXPECT_EQ(felt(Left), 0.0f);

    // Two frames go into one haptic sample, from the first channel only: 0 and -0.5 give 127, 0
    // and 0 give 0, and the lone 2.0 is held at 255. The second channel is all ones and leaves no
    // trace.
    const float stereo[] = {0.0f, 1.0f, -0.5f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 2.0f, 1.0f};
    EXPECT_THAT(Haptics::FromAudio(stereo, 2, 2 * Haptics::kSampleRate), ElementsAre(127, 0, 255));
}

TEST_F(HeadsetTest, ThePlayerActsInTheWorldThroughAMovedRig) {
    auto& rig = stage.Add<TrackedRig>(R"({"name": "Rig", "position": [10, 1.78, 5], "TrackedRig": {}})");
    rig.GetObject().SetRotation(Euler(0.0f, 90.0f, 0.0f));
    EXPECT_THAT(rig.centerEyeAnchor->Position(), IsNear(Vec3(10.0f, 1.78f, 5.0f)));
    // With a yaw of 90 the rig's left is the world's +z, hence 5 + 0.032.
    EXPECT_THAT(rig.leftEyeAnchor->Position(), IsNear(Vec3(10.0f, 1.78f, 5.032f)));

    const Vec3 target(10.4f, 1.2f, 25.0f);
    player.Face(target);
    // The target is 0.58 below the eyes, yet the expected direction is level.
    EXPECT_THAT(rig.centerEyeAnchor->Forward(), IsNear(Normalized(Vec3(0.4f, 0.0f, 20.0f))));
    // The hand is placed before it aims, because the direction depends on where it is. Sharing x
    // and y with the target, it then points exactly along z.
    player.Reach(Right, Vec3(10.4f, 1.2f, 5.3f));
    player.Aim(Right, target);
    EXPECT_THAT(rig.rightHandAnchor->Position(), IsNear(Vec3(10.4f, 1.2f, 5.3f)));
    EXPECT_THAT(rig.rightHandAnchor->Forward(), IsNear(kForward));

    player.Grip(Right);
    player.Throw(Right, Vec3(0.0f, 3.0f, 8.0f));
    // Throw has already let go of the grip and played the frame, so the edge is visible without
    // another step.
    EXPECT_TRUE(Controllers::WentUp(Right, Button::Grip));
    // The velocity is in the rig's space and needs its rotation to match the world velocity asked
    // for.
    EXPECT_THAT(rig.Rotation() * Controllers::LocalVelocity(Right), IsNear(Vec3(0.0f, 3.0f, 8.0f)));

    // What the game moved is put back by the next frame, unless the rig is off.
    rig.centerEyeAnchor->SetLocalPosition(kOne);
    stage.Step();
    EXPECT_THAT(rig.centerEyeAnchor->LocalPosition(), IsNear(kZero));
    rig.SetEnabled(false);
    rig.centerEyeAnchor->SetLocalPosition(kOne);
    stage.Step();
    EXPECT_THAT(rig.centerEyeAnchor->LocalPosition(), IsNear(kOne));
}

}  // namespace
}  // namespace qh
