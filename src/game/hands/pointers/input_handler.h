#pragma once

#include "engine/scene/component.h"

namespace qh {

enum class SwipeDir { Invalid, Left, Right, Up, Down };

/// Turns the left mouse button into presses, drags, flicks and swipes. Everything is in pixels and game seconds.
class InputHandler : public Component {
public:
    static constexpr float minSwipeDistance = 120.0f;
    static constexpr float minSwipeDistanceSquared = minSwipeDistance * minSwipeDistance;
    static constexpr float passiveFlickMultiplier = 2.0f;

    static void Describe(Type<InputHandler>& type);

    /// Invalid for a movement that follows no axis closely enough.
    SwipeDir GetSwipeDirection(Vec2 delta) const;

    static inline Event<Vec2> OnPress;
    /// Only for a press too short in distance to be a flick.
    static inline Event<Vec2> OnRelease;
    /// The position, and its squared distance from the start.
    static inline Event<Vec2, float> OnDrag;
    /// Start, end, velocity and distance.
    static inline Event<Vec2, Vec2, float, float> OnFlick;
    /// A flick along an axis.
    static inline Event<SwipeDir, Vec2, Vec2, float, float> OnSwipe;

    float swipeDirectionTolerance = 0.2f;  ///< how far the cosine to an axis may fall below 1

private:
    void OnFrame() override;

    void StartAt(Vec2 position);
    void Drag(Vec2 position);
    /// `isStationary`: the button is still held, but the pointer has stopped moving outwards.
    void Release(Vec2 position, bool isStationary);

    bool pressed = false;
    float pressedStartTime = 0.0f;
    Vec2 startPos{0.0f};
    float lastDistanceSquared = -1.0f;
};

}  // namespace qh
