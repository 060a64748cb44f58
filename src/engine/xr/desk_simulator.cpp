#include "engine/xr/desk_simulator.h"

#include "engine/xr/simulated_devices.h"

namespace qh {
namespace {

using enum KeyCode;
using Motion = SimulatedArm::Motion;

constexpr float kDegreesPerCount = 0.12f;
constexpr float kSteepestPitch = 85.0f;
constexpr float kCrouchedEyeHeight = 1.05f;
constexpr float kCrouchSpeed = 1.5f;
constexpr float kStepSpeed = 1.4f;
constexpr float kRoomHalfWidth = 2.0f;
constexpr float kMetresPerNotch = 0.05f;
// A key is all or nothing, and a full stick runs: at a desk one would run past a ring before letting go. So a held
// key walks at first, and runs only once it has been held for a while, by when the player is going somewhere far.
constexpr float kWalkingStick = 0.35f;
constexpr float kRunAfterSecs = 1.0f;
constexpr float kFullRunAfterSecs = 2.0f;
constexpr Vec3 kForeEnd{0.0f, 0.0f, 0.28f};
// Degrees a second. Hands that kept up with a fast mouse would be read as a reload flick.
constexpr float kShoulderPitchRate = 220.0f;
constexpr float kShoulderYawRate = 310.0f;

constexpr DeskSimulator::Control kControls[] = {
    {"Mouse", "look and aim"},
    {"W A S D", "left stick: walk, onto a ring; hold to run"},
    {"Ctrl + W A S D", "step about the play area"},
    {"Arrows", "right stick: turn, cock the hammer"},
    {"Left click, right click", "right, left trigger: shoot, or hold on a button"},
    {"Middle click", "both triggers at once"},
    {"E, Q", "close or open the right, left hand"},
    {"X", "draw a gun from the holster, or holster it"},
    {"R, V", "flick sideways to reload, flick down"},
    {"F (hold), E", "reach out and pick up; the wheel pushes, pulls"},
    {"T", "throw what the hand holds"},
    {"G", "poke a key or a button"},
    {"Shift", "X, R, V, F, T and G with the left hand"},
    {"B", "left hand to the fore-end, and back"},
    {"C (hold)", "crouch"},
    {"1 2 3 4", "buttons A, B, X, Y"},
    {"5, 6", "click the right, left stick"},
    {"Esc", "menu"},
    {"Home", "recentre the view"},
    {"Tab", "free or take the mouse"},
    {"F1", "hide or show this list"},
};

constexpr std::pair<KeyCode, Motion> kMotionKeys[] = {
    {X, Motion::Holster}, {R, Motion::FlickInward}, {V, Motion::FlickDown}, {T, Motion::Throw}, {G, Motion::Poke},
};

struct ButtonKey {
    KeyCode key;
    Controller hand;
    Button button;
};
constexpr ButtonKey kButtonKeys[] = {
    {Alpha1, Controller::Right, Button::One},   {Alpha2, Controller::Right, Button::Two},
    {Alpha3, Controller::Left, Button::One},    {Alpha4, Controller::Left, Button::Two},
    {Alpha5, Controller::Right, Button::Stick}, {Alpha6, Controller::Left, Button::Stick},
    {Escape, Controller::Left, Button::Start},
};

constexpr KeyCode kOtherKeys[] = {
    W, A, S, D, UpArrow, DownArrow, LeftArrow, RightArrow, MouseLeft, MouseRight, E, Q, F, B, C, LeftShift, LeftControl,
};
/// Both triggers at once, and the recentre.
constexpr KeyCode kRuntimeKeys[] = {MouseMiddle, Home};

float Amount(const DeskInput& input, KeyCode key) {
    return input.IsHeld(key) ? 1.0f : 0.0f;
}

Vec2 Stick(const DeskInput& input, KeyCode up, KeyCode left, KeyCode down, KeyCode right) {
    return Normalized(Vec2(Amount(input, right) - Amount(input, left), Amount(input, up) - Amount(input, down)));
}

/// Moves the head over the floor, as a player does who leans round a corner or steps aside.
void StepAbout(const DeskInput& input, float yaw, float delta, Vec3& head) {
    if (!input.IsHeld(LeftControl)) return;
    const Vec2 way = Stick(input, W, A, S, D);
    head += Euler(0.0f, yaw, 0.0f) * Vec3(way.x, 0.0f, way.y) * (kStepSpeed * delta);
    head.x = Clamp(head.x, -kRoomHalfWidth, kRoomHalfWidth);
    head.z = Clamp(head.z, -kRoomHalfWidth, kRoomHalfWidth);
}

void PressButtons(const DeskInput& input, DeviceState& state) {
    for (auto [key, hand, button] : kButtonKeys) state[hand].buttons.Set(button, input.IsHeld(key));
    state[Controller::Right].stick = Stick(input, UpArrow, LeftArrow, DownArrow, RightArrow);
    // Two buttons clicked together seldom go down in the same frame, as two fingers on two triggers do.
    const float both = Amount(input, MouseMiddle);
    state[Controller::Left].trigger = std::max(Amount(input, MouseRight), both);
    state[Controller::Right].trigger = std::max(Amount(input, MouseLeft), both);
    // As a headset's own button held down: the runtime recentres, and the game hears of it.
    if (input.WentDown(Home)) ++state.recenters;
}

void HideOwnKeys(DeskInput& input) {
    for (const auto& [key, motion] : kMotionKeys) input.Hide(key);
    for (const ButtonKey& binding : kButtonKeys) input.Hide(binding.key);
    for (KeyCode key : kOtherKeys) input.Hide(key);
    for (KeyCode key : kRuntimeKeys) input.Hide(key);
    input.wheel = 0.0f;
}

}  // namespace

std::span<const DeskSimulator::Control> DeskSimulator::Controls() {
    return kControls;
}

void DeskSimulator::Step(DeskInput& input, float range, float delta, DeviceState& state) {
    if (input.WentDown(Tab)) hasMouse = !hasMouse;
    if (input.WentDown(F1)) showsControls = !showsControls;
    input.Hide(Tab);
    input.Hide(F1);

    const DeskInput own = hasMouse ? input : DeskInput();
    OpenEmptiedHands();
    Look(own, delta, state);
    StepAbout(own, gaze.y, delta, state.head.position);
    MoveArms(own, range, delta, state);
    PressButtons(own, state);
    Walk(own, delta, state);
    if (hasMouse) HideOwnKeys(input);
}

void DeskSimulator::Look(const DeskInput& input, float delta, DeviceState& state) {
    gaze.x = Clamp(gaze.x - input.motion.y * kDegreesPerCount, -kSteepestPitch, kSteepestPitch);
    gaze.y = Repeat(gaze.y + input.motion.x * kDegreesPerCount, 360.0f);
    shoulders.x = MoveTowards(shoulders.x, gaze.x, kShoulderPitchRate * delta);
    shoulders.y = Repeat(MoveTowardsAngle(shoulders.y, gaze.y, kShoulderYawRate * delta), 360.0f);

    const float height = input.IsHeld(C) ? kCrouchedEyeHeight : SimulatedDevices::kEyeHeight;
    state.head.position.y = MoveTowards(state.head.position.y, height, kCrouchSpeed * delta);
    state.head.rotation = Euler(gaze.x, gaze.y, 0.0f);
}

void DeskSimulator::Walk(const DeskInput& input, float delta, DeviceState& state) {
    const Vec2 way = input.IsHeld(LeftControl) ? Vec2() : Stick(input, W, A, S, D);
    walkingSecs = way == Vec2() ? 0.0f : walkingSecs + delta;
    state[Controller::Left].stick =
        way * Lerp(kWalkingStick, 1.0f, InverseLerp(kRunAfterSecs, kFullRunAfterSecs, walkingSecs));
}

void DeskSimulator::OpenEmptiedHands() {
    // The E and Q keys close a hand until they are pressed again: left closed, a hand would hold nothing, and the next
    // press would open it rather than take hold.
    if (const int now = Controllers::HandOpenings(Controller::Left); now != leftOpenings) {
        leftOpenings = now;
        left.Open();
        twoHanded = false;
    }
    if (const int now = Controllers::HandOpenings(Controller::Right); now != rightOpenings) {
        rightOpenings = now;
        right.Open();
    }
}

void DeskSimulator::MoveArms(const DeskInput& input, float range, float delta, DeviceState& state) {
    const bool useLeft = input.IsHeld(LeftShift);
    for (auto [key, motion] : kMotionKeys) {
        if (input.WentDown(key)) (useLeft ? left : right).Start(motion);
    }
    if (input.WentDown(Q)) left.ToggleGrip();
    if (input.WentDown(E)) right.ToggleGrip();
    if (input.WentDown(B)) twoHanded = !twoHanded;

    SimulatedArm::Situation now{.head = state.head,
                                .shoulders = {state.head.position, Euler(shoulders.x, shoulders.y, 0.0f)},
                                .range = range,
                                .reaching = input.IsHeld(F) && !useLeft,
                                .push = input.wheel * kMetresPerNotch,
                                .muzzle = Controllers::Muzzle(Controller::Right),
                                .delta = delta};
    right.Step(now, state[Controller::Right]);

    now.reaching = input.IsHeld(F) && useLeft;
    now.muzzle = Controllers::Muzzle(Controller::Left);
    if (twoHanded) now.support = state[Controller::Right].pose * kForeEnd;
    left.Step(now, state[Controller::Left]);
}

}  // namespace qh
