#pragma once

#include "engine/xr/devices.h"
#include "engine/xr/hand_motions.h"

namespace qh {

/// One arm of the desk simulator: it points at the crosshair, and makes one motion at a time.
class SimulatedArm {
public:
    enum class Motion { None, Holster, FlickInward, FlickDown, Throw, Poke };

    /// What the arm has to go by in one frame.
    struct Situation {
        TrackedPose head;       ///< room space
        TrackedPose shoulders;  ///< room space; at the head, but slower to turn
        float range = 0.0f;     ///< metres to what is under the crosshair
        bool reaching = false;
        std::optional<Vec3> support;  ///< room space; a place on what the other hand holds
        float push = 0.0f;            ///< metres by which a reaching or supporting hand moves out
        Vec3 muzzle;                  ///< hand space; where what the hand holds fires from
        float delta = 0.0f;
    };

    explicit SimulatedArm(Controller hand);

    void ToggleGrip() { gripping = !gripping; }
    void Open() { gripping = false; }
    /// Does nothing while another motion runs.
    void Start(Motion next);
    /// Writes the hand's pose, its grip and its index finger.
    void Step(const Situation& now, ControllerState& state);

private:
    bool MoveTo(Vec3 target, float delta);
    void Advance();
    void Idle(const Situation& now);
    void VisitHolster(const Situation& now);
    TrackedPose Flick(FlickDirection direction, float delta);
    void Throw(const Situation& now);
    void Poke(const Situation& now);

    Controller hand;
    TrackedPose pose;  // from the shoulders, without the flick
    bool gripping = false;
    float reach = 0.0f;   // metres; kept while the hand grips, so that it can drag a handle
    float pushed = 0.0f;  // metres
    Motion motion = Motion::None;
    int stage = 0;
    float stageSecs = 0.0f;
    float stroke = 0.0f;      // of a flick, 0 at rest and 1 out
    float movingSecs = 0.0f;  // of this frame, those in which a flick's stroke went on
};

}  // namespace qh
