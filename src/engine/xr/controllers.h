#pragma once

#include "engine/xr/tracked_pose.h"

namespace qh {

/// The two hand controllers, and the orientation-only remotes, which read idle unless a test connects one.
enum class Controller { Left, Right, LeftRemote, RightRemote };
inline constexpr size_t kControllerCount = 4;

/// `One` and `Two` are A and B on the right controller, X and Y on the left. A trigger or grip is held past half way.
enum class Button { One, Two, Start, Back, Trigger, Grip, Stick, Touchpad };

/// What a finger can rest on; for the last two, hover over.
enum class Touch { One, Two, Trigger, Stick, Touchpad, NearTrigger, NearThumbButtons };

/// The controllers as they were at the start of the frame: an edge holds for the whole frame, for every reader.
namespace Controllers {

bool IsConnected(Controller controller);
/// Both hand controllers.
bool PairIsConnected();
bool IsPositionTracked(Controller controller);
bool IsOrientationTracked(Controller controller);
/// The controller on which a button last went down; the right one until then.
Controller Active();

/// In tracking space: the middle of the grip, facing where the controller points.
TrackedPose LocalPose(Controller controller);
/// Metres a second, in tracking space.
Vec3 LocalVelocity(Controller controller);
/// Of the last frame, the part in which the controller moved: a motion's speed is its change over that part.
float MovingShare(Controller controller);

/// 0 to 1.
float Trigger(Controller controller);
float Grip(Controller controller);
/// -1 to 1, right and forward.
Vec2 Stick(Controller controller);
Vec2 Touchpad(Controller controller);

bool IsHeld(Controller controller, Button button);
bool WentDown(Controller controller, Button button);
bool WentUp(Controller controller, Button button);
bool AnyWentDown(Controller controller);
bool IsTouched(Controller controller, Touch touch);

/// The game has taken what the hand held, as at a death: a grip that a simulator holds closed for the player opens,
/// so that the next squeeze takes hold. A real controller stays as the player holds it.
void OpenHand(Controller controller);
/// How often `OpenHand` has been called for the controller.
int HandOpenings(Controller controller);
/// Where what the hand holds fires from, in the controller's space (zero for none): a simulator that points the hand
/// at what the player looks at puts that line on it, not the controller's own.
void SetMuzzle(Controller controller, Vec3 muzzle);
Vec3 Muzzle(Controller controller);

}  // namespace Controllers

}  // namespace qh
