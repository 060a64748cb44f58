#pragma once

#include <optional>
#include <string>

#include "engine/base/event.h"
#include "engine/xr/tracked_pose.h"

namespace qh {

/// What the origin of tracking space is: the eyes as they were at the last recentre, or the floor below them.
enum class TrackingOrigin { EyeLevel, FloorLevel };

enum class Eye { Left, Right };

/// What the game asks of the headset. Those that a runtime has no counterpart for are only stored.
struct HeadsetSettings {
    TrackingOrigin trackingOrigin = TrackingOrigin::EyeLevel;
    bool usePositionTracking = true;  ///< off: the head turns, but stays at the origin
    bool lateControllerUpdate = true;
    bool chromaticAberrationCorrection = false;
    int targetFrameRate = 72;  ///< paces the window; a headset keeps its own rate
    float renderScale = 1.0f;  ///< of the eye images' size
    float viewportScale = 1.0f;
    int cpuLevel = 2;
    int gpuLevel = 2;
    int foveationLevel = 0;
    int multiResolutionLevel = 0;
};

/// The headset, real or simulated, as it was at the start of the frame.
namespace Headset {

/// Raised at the start of a frame, never the first. The second always brings one `OnAcquired` and one `OnFocusLost`
/// that stand for the session's start, not for a change.
extern Event<> OnAcquired, OnLost, OnMounted, OnUnmounted, OnFocusAcquired, OnFocusLost, OnRecentered;

HeadsetSettings& Settings();

bool IsConnected();
bool IsPositionTracked();
/// Someone is wearing it.
bool IsUserPresent();
bool HasInputFocus();
/// The runtime, the window or a signal has asked the game to quit.
bool ShouldQuit();
/// No back end films the player from outside, so this is true only in tests.
bool IsMixedRealityCaptureActive();

/// In tracking space.
TrackedPose HeadPose();
TrackedPose EyePose(Eye eye);
/// Makes where the head is, and its heading, the origin of tracking space. `OnRecentered` follows in the next frame.
void Recenter();

/// The point of the play area's boundary that is nearest to the head, in metres from the area's middle.
/// Nothing when no play area is set up.
std::optional<Vec3> ClosestBoundaryPoint();

std::string ModelName();
/// The version of the interface to the runtime.
struct Version {
    int major, minor, patch;
};
inline constexpr Version kVersion{1, 8, 0};

/// Pixels of one eye's image, at the current render scale.
glm::ivec2 EyeTextureSize();
/// Frames a second, smoothed.
float FrameRate();

}  // namespace Headset

}  // namespace qh
