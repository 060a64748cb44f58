#pragma once

#include <functional>

#include "engine/scene/object.h"
#include "engine/xr/hand_motions.h"
#include "engine/xr/simulated_devices.h"

namespace qh {

/// A person at the simulated headset. Each action moves the devices as a hand would, and steps frames until it is
/// done. Places are in the world, seen through `TrackedRig::Current`; without one, in tracking space.
class Player {
public:
    /// `stepFrame` runs one frame; by default that of this process alone.
    explicit Player(std::function<void()> stepFrame = {});

    /// For what no action covers: a half-pulled trigger, a lifted finger, lost focus. It shows in the next frame.
    DeviceState& State() { return SimulatedDevices::Get().state; }

    void Wait(float secs);
    /// Stands as they are until `done` holds; false if it has not after `maxSecs`.
    bool WaitUntil(const std::function<bool()>& done, float maxSecs = 10.0f);
    /// Turns the head alone.
    void LookAt(Vec3 point);
    /// Turns the whole body about the eyes until it faces the point.
    void Face(Vec3 point);

    /// Moves the hand there in a straight line, too slowly for a flick.
    void Reach(Controller hand, Vec3 point);
    void ReachToHolster(Controller hand);
    /// Brings the hand back in front of the chest.
    void Rest(Controller hand);
    /// Turns the hand to point there, too slowly for a flick.
    void Aim(Controller hand, Vec3 point);

    void Grip(Controller hand);
    void Release(Controller hand);
    /// Pulls the trigger fully, and lets it go.
    void Pull(Controller hand, float heldSecs = 0.0f);
    /// Looks and aims at the point, and pulls the trigger for so long: a shot with a gun in the hand, a press with the
    /// empty hand's laser on a button, which fills while the trigger is held.
    void PullAt(Controller hand, Vec3 point, float heldSecs = 0.0f);
    /// Holds the trigger with the laser on the button, following it with the eyes and the hand as it moves, until
    /// `done` holds; then lets go. False if it has not after `maxSecs`.
    bool PressUntil(Controller hand, const Object& button, const std::function<bool()>& done, float maxSecs = 3.0f);
    /// Takes the gun from the holster on that side, and brings it before the chest.
    void Draw(Controller hand);
    void Press(Controller hand, Button button, float heldSecs = 0.0f);
    /// One stroke, fast enough to open or close a gun; the hand then drifts back.
    void Flick(Controller hand, FlickDirection direction);
    /// Swings the hand at this velocity, in metres a second, and opens it in mid-swing.
    void Throw(Controller hand, Vec3 velocity);
    /// Brings the hand to half a metre short of the object on the line from the eyes, and drives it at this speed, in
    /// metres a second, through where the object is and on a little: a blow of the fist.
    void Strike(Controller hand, const Object& target, float speed);

    void PushStick(Controller hand, Vec2 stick, float secs);
    void Walk(Vec2 stick, float secs) { PushStick(Controller::Left, stick, secs); }
    /// Steps across the play area, at a walk and without turning, until the head is above the point.
    void StepTo(Vec3 point);
    /// Walks with the stick, facing the way, until the head is within so far of the point: round what stands in the
    /// way where the scene has a navigation mesh, else straight. False when the time runs out first.
    bool WalkTo(Vec3 point, float withinMetres = 0.3f, float maxSecs = 30.0f);
    /// Steps onto the place, faces its way (as a ready ring asks), and stands there until `done` holds; false if it
    /// has not after `maxSecs`.
    bool StandOn(const Object& place, const std::function<bool()>& done, float maxSecs = 10.0f);

private:
    void MoveTo(Controller hand, const TrackedPose& target);
    /// Counts the seconds taken on from `secs`.
    bool WalkStraightTo(Vec3 point, float withinMetres, float& secs, float maxSecs);
    void Hold(float& axis, float value);

    std::function<void()> stepFrame;
};

}  // namespace qh
