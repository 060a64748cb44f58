/*
 * Holds the controllers' state for the current frame and answers every query from it.
 * `StepControllers` replaces the readings through `Next`, which carries the previous buttons
 * along, so that edges come from comparing two sets. It has to run once a frame, before the
 * readers: a second run would compare the new buttons with themselves and lose the edges. Hand
 * openings and muzzles lie outside the readings, and so outlast a step.
 */
#include "engine/xr/controllers.h"

#include "engine/xr/internal/steps.h"

namespace qh {
namespace {

// Apart, so that a finger that trembles half way does not press again and again.
constexpr float kPressedAbove = 0.55f;
constexpr float kReleasedBelow = 0.45f;

struct Reading : ControllerState {
    InputSet<Button> buttonsBefore;
    Vec3 velocity;         // room space
    Vec3 angularVelocity;  // room space
};

std::array<Reading, kControllerCount> readings;
Controller active = Controller::Right;
std::array<int, kControllerCount> openings{};
std::array<Vec3, kControllerCount> muzzles{};

const Reading& Of(Controller controller) {
    return readings.at(size_t(controller));
}

// A trigger that rises to 0.5 is not yet pressed; at 0.6 it is, and it stays so back at 0.5, until
// it falls to 0.45 or lower.
bool IsPressed(float axis, bool wasPressed) {
    return axis > (wasPressed ? kReleasedBelow : kPressedAbove);
}

// The turn's axis times its angle in radians. A quaternion and its negative are the same turn; the
// one with w not below zero goes the shorter way round. A quarter turn about y has sine and w of
// about 0.707, which gives 2 * atan2(0.707, 0.707), or 1.57.
Vec3 RotationVector(Quat turn) {
    if (turn.w < 0.0f) turn = -turn;
    const Vec3 axis(turn.x, turn.y, turn.z);
    const float sine = Length(axis);
    return sine > 0.0f ? axis * (2.0f * std::atan2(sine, turn.w) / sine) : Vec3();
}

Reading Next(const Reading& before, const ControllerState& state, float delta) {
    // Both velocities start at zero here, and stay so unless the controller is tracked in this
    // frame and the last.
    Reading now{state, before.buttons};
    now.buttons.Set(Button::Trigger, IsPressed(state.trigger, before.buttons.Has(Button::Trigger)));
    now.buttons.Set(Button::Grip, IsPressed(state.grip, before.buttons.Has(Button::Grip)));
    // Written as a negation so that NaN fails it too; a share out of range counts as the whole
    // frame.
    if (!(now.movingShare > 0.0f && now.movingShare <= 1.0f)) now.movingShare = 1.0f;
    const float moving = delta * now.movingShare;
    if (before.tracked && now.tracked && moving > 0.0f) {
        // With a frame of 0.02 s and a share of 0.5, a move of 0.01 m took 0.01 s: 1 m/s, not 0.5.
        now.velocity = (now.pose.position - before.pose.position) / moving;
        now.angularVelocity = RotationVector(now.pose.rotation * Inverse(before.pose.rotation)) / moving;
    }
    return now;
}

}  // namespace

void StepControllers(const DeviceState& state, float delta) {
    for (size_t i = 0; i < kControllerCount; ++i) {
        readings[i] = Next(readings[i], state.controllers[i], delta);
        // Reads the new reading, so it must follow the assignment. When several controllers have a
        // press in one frame, the last in enum order becomes active.
        if (Controllers::AnyWentDown(Controller(i))) active = Controller(i);
    }
}

namespace Controllers {

bool IsConnected(Controller controller) {
    return Of(controller).connected;
}

bool PairIsConnected() {
    return IsConnected(Controller::Left) && IsConnected(Controller::Right);
}

bool IsPositionTracked(Controller controller) {
    return Of(controller).tracked;
}

bool IsOrientationTracked(Controller controller) {
    return Of(controller).orientationTracked;
}

Controller Active() {
    return active;
}

TrackedPose LocalPose(Controller controller) {
    return TrackingFromRoom() * Of(controller).pose;
}

Vec3 LocalVelocity(Controller controller) {
    // Only the rotation applies: a shift between the two spaces does not change a velocity.
    return TrackingFromRoom().rotation * Of(controller).velocity;
}

float MovingShare(Controller controller) {
    return Of(controller).movingShare;
}

float Trigger(Controller controller) {
    return Of(controller).trigger;
}

float Grip(Controller controller) {
    return Of(controller).grip;
}

Vec2 Stick(Controller controller) {
    return Of(controller).stick;
}

Vec2 Touchpad(Controller controller) {
    return Of(controller).touchpad;
}

bool IsHeld(Controller controller, Button button) {
    return Of(controller).buttons.Has(button);
}

bool WentDown(Controller controller, Button button) {
    return IsHeld(controller, button) && !Of(controller).buttonsBefore.Has(button);
}

bool WentUp(Controller controller, Button button) {
    return !IsHeld(controller, button) && Of(controller).buttonsBefore.Has(button);
}

bool AnyWentDown(Controller controller) {
    return Of(controller).buttons.HasAnyBesides(Of(controller).buttonsBefore);
}

bool IsTouched(Controller controller, Touch touch) {
    return Of(controller).touches.Has(touch);
}

void OpenHand(Controller controller) {
    // The count only grows; a simulator compares it with the one it saw last, so nobody has to
    // clear a flag.
    ++openings.at(size_t(controller));
}

int HandOpenings(Controller controller) {
    return openings.at(size_t(controller));
}

void SetMuzzle(Controller controller, Vec3 muzzle) {
    muzzles.at(size_t(controller)) = IsFinite(muzzle) ? muzzle : Vec3();
}

Vec3 Muzzle(Controller controller) {
    return muzzles.at(size_t(controller));
}

}  // namespace Controllers

}  // namespace qh
