/*
 * Answers what the fingers are doing on the device in use, be it a tracked controller or a remote.
 * Most answers branch on IsRemote(): a controller is read by this hand's own id, while a remote
 * has fewer inputs, so its trigger stands in for the grip and parts it lacks read as zero or
 * false. The grip, trigger, thumb and index answers also drive the hand's animation.
 */
#include "game/app/game_settings.h"
#include "game/avatar/avatar_player.h"
#include "game/hands/hand.h"

namespace qh {
namespace {

// Squared to compare with SqrLength. The gap between the two limits prevents flicker: at 0.001 m/s
// a hand is neither slow enough to sleep nor fast enough to wake.
constexpr float sleepVelocity = Square(0.0008f);
constexpr float wakeVelocity = Square(0.002f);

/// There is only ever one remote, so both hands read whichever was used last.
bool IsRemoteHeld(Button button) {
    return Controllers::IsHeld(Controllers::Active(), button);
}

}  // namespace

bool Hand::UsesTouchpad() const {
    return inputModel == InputModel::Standalone && GameSettings::GetBool(GameSettings::enable_touchpad);
}

float Hand::GetGrabTrigger() const {
    // With a remote, a held item counts as a full grip, so releasing the trigger does not read as
    // opening the hand.
    if (IsRemote()) return currentItem || IsRemoteHeld(Button::Trigger) ? 1.0f : 0.0f;
    return Controllers::Grip(controller);
}

float Hand::GetTrigger() const {
    if (IsRemote()) return IsRemoteHeld(Button::Trigger) ? 1.0f : 0.0f;
    return Controllers::Trigger(controller);
}

Vec2 Hand::GetJoystick() const {
    if (IsRemote()) return Vec2(0.0f);
    return UsesTouchpad() ? Controllers::Touchpad(controller) : Controllers::Stick(controller);
}

bool Hand::GetJoystickTouch() const {
    return !IsRemote() && IsTouched(UsesTouchpad() ? Touch::Touchpad : Touch::Stick);
}

bool Hand::GetButtonJoystick() const {
    return IsHeld(JoystickButton());
}

bool Hand::GetButtonJoystickDown() const {
    return WentDown(JoystickButton());
}

bool Hand::GetButtonJoystickUp() const {
    return !IsRemote() && Controllers::WentUp(controller, JoystickButton());
}

bool Hand::GetThumbUp() const {
    if (IsRemote()) return !currentItem && !Controllers::IsTouched(Controllers::Active(), Touch::Touchpad);
    return !IsTouched(Touch::One) && !IsTouched(Touch::Two) && !IsTouched(Touch::Stick);
}

bool Hand::GetIndexPointing() const {
    return !IsRemote() && !IsTouched(Touch::Trigger);
}

bool Hand::AnyButtonDown() const {
    if (!IsRemote()) return Controllers::AnyWentDown(controller);
    // Held, not newly pressed: with a remote this stays true in each frame until release.
    return IsRemoteHeld(Button::Touchpad) || IsRemoteHeld(Button::Trigger) || IsRemoteHeld(Button::Back);
}

bool Hand::AnyTriggerDown() const {
    return IsRemote() ? IsRemoteHeld(Button::Trigger) : WentDown(Button::Trigger) || WentDown(Button::Grip);
}

Quat Hand::GetLocalControllerOrientation() const {
    const Controller remote = leftHand ? Controller::LeftRemote : Controller::RightRemote;
    return Controllers::LocalPose(IsRemote() ? remote : controller).rotation;
}

bool Hand::HandOnController() const {
    if (IsRemote()) return AvatarPlayer::GetLocalAvatar() != nullptr;
    return IsTouched(Touch::NearTrigger) || IsTouched(Touch::NearThumbButtons) || IsTouched(Touch::Trigger) ||
           IsTouched(Touch::Stick);
}

bool Hand::IsMovingSlowEnoughToSleep() const {
    // A remote never lets things sleep and, below, always counts as fast enough to wake them.
    return !IsRemote() && SqrLength(Info().avgVel) < sleepVelocity;
}

bool Hand::IsMovingFastEnoughToWake() const {
    return IsRemote() || SqrLength(Info().avgVel) > wakeVelocity;
}

}  // namespace qh
