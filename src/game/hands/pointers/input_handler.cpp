/*
 * Polls the left button and raises shared events. A press sets the start; each held frame may
 * raise a drag, take the start along or end the gesture early; otherwise letting go ends it.
 * Release sorts the gesture by distance into a plain release or a flick, with a swipe as well if
 * it follows an axis.
 */
#include "game/hands/pointers/input_handler.h"

#include "engine/window/keys.h"

namespace qh {
namespace {

constexpr float kLeastDragSquared = 0.001f;
// This is 720, the square of about 27 pixels. At 20 pixels a frame the start follows the pointer;
// at 30 it stays, and the distance can add up to a flick.
constexpr float kRestartSquared = 0.05f * InputHandler::minSwipeDistanceSquared;

}  // namespace

void InputHandler::Describe(Type<InputHandler>& type) {
    QH_FIELDS(type, swipeDirectionTolerance);
}

SwipeDir InputHandler::GetSwipeDirection(Vec2 delta) const {
    // The default 0.2 gives 0.8, about 37 degrees either side of an axis. A delta of (100, 100)
    // has cosines of 0.71 and is Invalid.
    const float least = Clamp01(1.0f - swipeDirectionTolerance);
    const Vec2 direction = Normalized(delta);
    if (direction.x >= least) return SwipeDir::Right;
    if (-direction.x >= least) return SwipeDir::Left;
    if (direction.y >= least) return SwipeDir::Up;
    if (-direction.y >= least) return SwipeDir::Down;
    return SwipeDir::Invalid;
}

void InputHandler::OnFrame() {
    const Vec2 position = Cursor::Position();
    if (Keys::WentDown(KeyCode::MouseLeft)) {
        pressed = true;
        StartAt(position);
        OnPress.Raise(position);
    }
    // After an early release pressed is already false, so the real button up raises nothing more.
    if (pressed && Keys::WentUp(KeyCode::MouseLeft)) Release(position, false);
    if (pressed && Keys::IsHeld(KeyCode::MouseLeft)) Drag(position);
}

void InputHandler::StartAt(Vec2 position) {
    startPos = position;
    pressedStartTime = Time::Now();
}

void InputHandler::Drag(Vec2 position) {
    const float distanceSquared = SqrLength(position - startPos);
    if (distanceSquared > kLeastDragSquared) {
        if (distanceSquared > minSwipeDistanceSquared && distanceSquared <= lastDistanceSquared) {
            return Release(position, true);
        }
        OnDrag.Raise(position, distanceSquared);
        lastDistanceSquared = distanceSquared;
    }
    // A slow drag takes its start along, and so never becomes a flick.
    if (distanceSquared < kRestartSquared) StartAt(position);
}

void InputHandler::Release(Vec2 position, bool isStationary) {
    pressed = false;
    lastDistanceSquared = -1.0f;
    const float distance = Distance(position, startPos);
    if (distance < minSwipeDistance) return OnRelease.Raise(position);

    const float secs = Time::Now() - pressedStartTime;
    // Game time may have stood still since the start, which would mean dividing by zero.
    float velocity = secs > 0.0f ? distance / secs : 0.0f;
    if (OnFlick.HasSubscribers()) {
        if (isStationary) velocity *= passiveFlickMultiplier;
        OnFlick.Raise(startPos, position, velocity, distance);
    }
    const SwipeDir direction = GetSwipeDirection(position - startPos);
    if (direction != SwipeDir::Invalid) OnSwipe.Raise(direction, startPos, position, velocity, distance);
}

}  // namespace qh
