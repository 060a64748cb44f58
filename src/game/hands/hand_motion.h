#pragma once

#include <vector>

#include "engine/scene/object.h"

namespace qh {

/// How a hand moves. "Local" is the hand's own frame; all of it is relative to the player's rig, but for rotations.
struct PositionalInfo {
    Vec3 currentVel = kZero;  ///< metres in this frame
    Vec3 avgVel = kZero;      ///< metres a second over the window
    Vec3 localVel = kZero;
    Vec3 localAvgVel = kZero;
    Vec3 summedVel = kZero;   ///< local metres over the window
    Vec3 currentAcc = kZero;  ///< `currentVel` less the velocity of the frame before
    Vec3 localAcc = kZero;
    Vec3 currentRotVel = kZero;  ///< axis times degrees in this frame
    Vec3 avgRotVel = kZero;      ///< axis times degrees a second over the window
    Vec3 localRotVel = kZero;
    Vec3 localAvgRotVel = kZero;
    float sumDeltaTime = 0.0f;  ///< the window's seconds
};

/// Follows a hand over the last twentieth of a second (or the last frame, if that was longer), for throws and
/// gestures.
class HandMotion {
public:
    struct Sample {
        float secs;
        Vec3 position;  ///< in the world
        Vec3 moved;     ///< in the hand's frame
        Vec3 turned;
    };

    /// False when the frame took no time; the averages then stay as they were. A frame longer than the window is the
    /// whole window.
    bool Track(const Object& hand, Quat rigRotation, float deltaSecs);
    /// For a frame that does not count, so that the next one does not take its motion for a flick.
    void Skip(const Object& hand);
    /// As if the hand had been resting where it is.
    void Reset(const Object& hand);

    const PositionalInfo& Info() const { return info; }
    /// Metres a second in the last frame, in the world's orientation.
    Vec3 Velocity() const { return prevVel; }
    /// Oldest first.
    std::span<const Sample> Window() const { return window; }

private:
    void Average(const Object& hand);

    PositionalInfo info;
    std::vector<Sample> window;
    Vec3 prevVel = kZero;
    Vec3 prevPos = kZero;
    Quat prevRot = kIdentity;
};

}  // namespace qh
