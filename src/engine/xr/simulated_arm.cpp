#include "engine/xr/simulated_arm.h"

#include "engine/xr/simulated_devices.h"

namespace qh {
namespace {

constexpr float kWristDegreesPerSec = 200.0f;
constexpr float kFingerLength = 0.1f;
constexpr float kShortestReach = 0.15f;
constexpr float kLongestReach = 1.3f;  // gets to the floor from a crouch
constexpr float kPauseSecs = 0.1f;
constexpr float kFlickHoldSecs = 0.75f;  // a revolver has loaded by then
constexpr float kThrowSpeed = 10.0f;
constexpr float kThrowLength = 0.5f;
constexpr float kThrowLoftDegrees = 8.0f;

float ReachFor(float range) {
    return Clamp(range - kFingerLength, kShortestReach, kLongestReach);
}

}  // namespace

SimulatedArm::SimulatedArm(Controller hand) : hand(hand), pose{SimulatedDevices::RestingPlace(hand)} {}

void SimulatedArm::Start(Motion next) {
    if (motion != Motion::None) return;
    motion = next;
    stage = 0;
    stageSecs = 0.0f;
    stroke = 0.0f;
}

void SimulatedArm::Step(const Situation& now, ControllerState& state) {
    stageSecs += now.delta;
    movingSecs = 0.0f;
    TrackedPose flick;
    switch (motion) {
        case Motion::None: Idle(now); break;
        case Motion::Holster: VisitHolster(now); break;
        case Motion::FlickInward:
            flick = Flick(hand == Controller::Left ? FlickDirection::Right : FlickDirection::Left, now.delta);
            break;
        case Motion::FlickDown: flick = Flick(FlickDirection::Down, now.delta); break;
        case Motion::Throw: Throw(now); break;
        case Motion::Poke: Poke(now); break;
    }

    // A gun's barrel lies above the grip: the line along it, not the hand's own, goes through the crosshair's point.
    const Vec3 target = kForward * std::max(now.range, pose.position.z + 0.5f);
    const Vec3 barrel = pose.position + pose.rotation * Vec3(now.muzzle.x, now.muzzle.y, 0.0f);
    pose.rotation = RotateTowards(pose.rotation, LookRotation(target - barrel), kWristDegreesPerSec * now.delta);
    state.pose = now.shoulders * pose * flick;
    state.grip = gripping ? 1.0f : 0.0f;
    state.movingShare = movingSecs > 0.0f && now.delta > 0.0f ? std::min(movingSecs / now.delta, 1.0f) : 1.0f;
    for (Touch touch : {Touch::Trigger, Touch::NearTrigger}) state.touches.Set(touch, motion != Motion::Poke);
}

bool SimulatedArm::MoveTo(Vec3 target, float delta) {
    pose.position = MoveTowards(pose.position, target, kHandSpeed * delta);
    return pose.position == target;
}

void SimulatedArm::Advance() {
    ++stage;
    stageSecs = 0.0f;
}

void SimulatedArm::Idle(const Situation& now) {
    pushed = now.reaching || now.support ? Clamp(pushed + now.push, -kLongestReach, kLongestReach) : 0.0f;
    if (!gripping || !now.reaching) reach = ReachFor(now.range);

    Vec3 target = SimulatedDevices::RestingPlace(hand);
    if (now.support) target = now.shoulders.Inverted() * *now.support + kForward * pushed;
    if (now.reaching) target = kForward * Clamp(reach + pushed, kShortestReach, kLongestReach);
    MoveTo(target, now.delta);
}

void SimulatedArm::VisitHolster(const Situation& now) {
    const bool arrived = MoveTo(now.shoulders.Inverted() * HolsterPlace(now.head, hand), now.delta);
    if (stage == 0 && arrived) {
        ToggleGrip();
        Advance();
    }
    if (stage == 1 && stageSecs >= kPauseSecs) motion = Motion::None;
}

/// Out, a pause, and back: the first stroke opens a gun and the second closes it. However long the frames, each
/// stroke has one to itself, and says how little of it the stroke took, so that a flick is never lost.
TrackedPose SimulatedArm::Flick(FlickDirection direction, float delta) {
    const float before = stroke;
    if (stage == 0) stroke = std::min(stroke + delta / kFlickSecs, 1.0f);
    if (stage == 2) stroke = std::max(stroke - delta / kFlickSecs, 0.0f);
    movingSecs = std::abs(stroke - before) * kFlickSecs;
    if (stage == 0 && stroke == 1.0f) {
        Advance();
    } else if (stage == 1 && stageSecs >= kFlickHoldSecs) {
        Advance();
    } else if (stage == 2 && stroke == 0.0f) {
        motion = Motion::None;
    }
    return Flicked(direction, stroke);
}

void SimulatedArm::Throw(const Situation& now) {
    const Vec3 windUp(0.2f * SideOf(hand), 0.0f, 0.0f);
    if (stage == 0) {
        if (MoveTo(windUp, now.delta)) Advance();
        return;
    }
    // A throw takes the speed of the frame before the release, so the hand opens only once it has swung.
    if (Distance(pose.position, windUp) >= kThrowLength) {
        gripping = false;
        motion = Motion::None;
    }
    // However long the frame, the hand swings no further than half a throw in it, and says how little of the frame
    // that took: a long frame must not carry a held gun through the bench and the floor at the speed of the swing.
    const float swing = std::min(kThrowSpeed * now.delta, 0.5f * kThrowLength);
    movingSecs = swing / kThrowSpeed;
    const Vec3 direction = Normalized(kForward * std::max(now.range, 2.0f) - windUp);
    pose.position += Euler(-kThrowLoftDegrees, 0.0f, 0.0f) * direction * swing;
}

/// Comes in along the line of sight, so that the finger does not brush the neighbouring keys.
void SimulatedArm::Poke(const Situation& now) {
    const Vec3 touching = kForward * ReachFor(now.range);
    const Vec3 poised = touching + kBack * kFingerLength;
    const bool arrived = MoveTo(stage == 1 ? touching : poised, now.delta);
    if (arrived && (stage != 1 || stageSecs >= 2.0f * kPauseSecs)) Advance();
    if (stage == 3) motion = Motion::None;
}

}  // namespace qh
