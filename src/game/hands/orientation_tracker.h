#pragma once

#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"
#include "game/hands/gestures.h"

namespace qh {

/// Follows a remote that knows only which way it points.
class OrientationTracker {
public:
    explicit OrientationTracker(int averagingWindowFrames = 5, float swayFactor = 0.25f);

    void UpdateOrientation(Quat latest);

    Quat GetCurrentOrientation() const { return currentOrientation; }
    /// The turn of one second.
    Quat GetAveragedRotationalVelocity() const { return averagedRotationalVelocity; }
    /// The sine of half the angle turned over the window.
    float GetOrientationDisplacement() const { return orientationDisplacement; }
    Quat GetSwayOrientationOffset() const { return swayOrientationOffset; }

private:
    void UpdateSway();

    float swayFactor;
    Quat currentOrientation = kIdentity;
    Quat averagedRotationalVelocity = kIdentity;
    Quat swayOrientationOffset = kIdentity;
    float orientationDisplacement = 0.0f;
    FastList<Quat> previousOrientations;  ///< newest first, as are the velocities
    FastList<Quat> previousRotationalVelocities;
};

/// What the turns of such a remote mean.
class OrientationGestures {
public:
    /// Once a frame. Gives a vertical gesture and a sideways one, either of which may be missing.
    std::array<HandGesture, 2> Detect(Quat rotationalVelocity, float displacement);

private:
    /// The last frames' turns about one axis, newest first.
    struct History {
        void Push(float value, float threshold, GestureDir positive, GestureDir negative);
        float Score(GestureDir dir) const;

        std::array<HandGesture, 4> entries;
    };

    History roll;
    History horizontal;
    History vertical;
};

/// Does nothing; content may carry it.
class OrientationGestureRecognizer : public Component {};

}  // namespace qh
