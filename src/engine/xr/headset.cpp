/*
 * Keeps one reading of the devices in use and answers the game's questions about the headset from
 * it. Each frame `StepDevices` replaces the reading, steps controllers, haptics and rigs, and
 * raises events for what differs from the reading before. Room-space poses become tracking-space
 * ones through `origin`, the eye position and heading of the last recentre. `UseDevices` also
 * reads at once, so the queries need not wait for the next frame.
 */
#include "engine/xr/headset.h"

#include "engine/scene/frame.h"
#include "engine/scene/time.h"
#include "engine/xr/internal/steps.h"
#include "engine/xr/simulated_devices.h"
#include "engine/xr/tracked_rig.h"

namespace qh {
namespace {

Devices* devices = &SimulatedDevices::Get();
DeviceState state;
HeadsetSettings settings;
std::optional<TrackedPose> origin;  // the eyes at the last recentre, in room space; unset until they are tracked
bool recentered = false;
bool quitRequested = false;
int framesRead = 0;
float frameRate = 72.0f;

void MoveOriginToHead() {
    // Only the heading is taken, so a head that is tilted while recentring does not tilt tracking
    // space.
    if (state.tracked) origin = TrackedPose{state.head.position, Euler(0.0f, state.head.Heading(), 0.0f)};
}

void Read(float delta) {
    state = devices->Read();
    if (!origin) MoveOriginToHead();
    StepControllers(state, delta);
}

void ReportChange(bool was, bool is, Event<>& gained, Event<>& lost) {
    if (was != is) (is ? gained : lost).Raise();
}

void ReportChanges(const DeviceState& before) {
    using namespace Headset;
    ReportChange(before.connected, state.connected, OnAcquired, OnLost);
    ReportChange(before.userPresent, state.userPresent, OnMounted, OnUnmounted);
    ReportChange(before.focused, state.focused, OnFocusAcquired, OnFocusLost);
    // The flag is cleared before the event, so a listener that recentres again gets another event
    // in the next frame.
    if (std::exchange(recentered, false)) OnRecentered.Raise();
}

void StepDevices() {
    const float delta = Time::UnscaledDelta();
    if (delta > 0.0f) frameRate = Lerp(frameRate, 1.0f / delta, delta * 4.0f);

    const DeviceState before = state;
    Read(delta);
    // `UseDevices` has already read the new devices, so their counter is not compared with that of
    // the old ones here.
    if (state.recenters != before.recenters) Headset::Recenter();
    StepHaptics(*devices, delta);
    TrackedRig::UpdateAll();

    if (++framesRead == 2) {
        Headset::OnAcquired.Raise();
        Headset::OnFocusLost.Raise();
    }
    if (framesRead >= 2) ReportChanges(before);
}

}  // namespace

void InstallXr() {
    Types::Register<TrackedRig>();
    Frame::Add(Phase::Devices, StepDevices);
    UseDevices(SimulatedDevices::Get());
}

void UseDevices(Devices& next) {
    devices = &next;
    origin.reset();
    Read(0.0f);
}

void RequestQuit() {
    quitRequested = true;
}

TrackedPose TrackingFromRoom() {
    TrackedPose pose = origin.value_or(TrackedPose());
    // Eyes recentred at 1.6 m read as height 0 at eye level; with a floor origin the height stays
    // 1.6.
    if (settings.trackingOrigin == TrackingOrigin::FloorLevel) pose.position.y = 0.0f;
    return pose.Inverted();
}

namespace Headset {

Event<> OnAcquired, OnLost, OnMounted, OnUnmounted, OnFocusAcquired, OnFocusLost, OnRecentered;

HeadsetSettings& Settings() {
    return settings;
}

bool IsConnected() {
    return state.connected;
}

bool IsPositionTracked() {
    return state.tracked;
}

bool IsUserPresent() {
    return state.userPresent;
}

bool HasInputFocus() {
    return state.focused;
}

bool ShouldQuit() {
    return quitRequested || state.quitRequested;
}

bool IsMixedRealityCaptureActive() {
    return state.mixedRealityCapture;
}

TrackedPose HeadPose() {
    TrackedPose head = state.head;
    // The origin's own position cancels out in the transform below, except for its height over a
    // floor origin.
    if (origin && !settings.usePositionTracking) head.position = origin->position;
    return TrackingFromRoom() * head;
}

TrackedPose EyePose(Eye eye) {
    return HeadPose() * TrackedPose{(eye == Eye::Left ? kLeft : kRight) * state.eyeSeparation * 0.5f};
}

void Recenter() {
    MoveOriginToHead();
    recentered = true;
}

std::optional<Vec3> ClosestBoundaryPoint() {
    if (!state.playArea) return {};
    const Vec2 half = *state.playArea * 0.5f;
    Vec2 point = glm::clamp(Vec2(state.head.position.x, state.head.position.z), -half, half);
    // In a 3 by 2 m area, a head at (1.2, 0.3) has gaps of 0.3 and 0.7, so x is moved to the edge
    // at 1.5.
    const Vec2 gap = half - glm::abs(point);
    const int nearer = gap.x < gap.y ? 0 : 1;
    point[nearer] = Sign(point[nearer]) * half[nearer];
    return Vec3(point.x, 0.0f, point.y);
}

std::string ModelName() {
    return devices->ModelName();
}

glm::ivec2 EyeTextureSize() {
    const Vec2 size = Vec2(devices->EyeSize()) * settings.renderScale;
    return {RoundToInt(size.x), RoundToInt(size.y)};
}

float FrameRate() {
    return frameRate;
}

}  // namespace Headset

}  // namespace qh
