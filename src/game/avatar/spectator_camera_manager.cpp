/*
 * Chooses which camera point a local spectator should see and times the fades around each switch;
 * it moves no camera itself. OnFrame counts down to JumpToNextCameraPoint, which steps through a
 * shuffled list of indices, and CurrentCameraPoint and CurrentCameraSmoothing report the result.
 * One instance is active at a time.
 */
#include "game/avatar/spectator_camera_manager.h"

#include "engine/base/math/random.h"
#include "game/avatar/avatar_spectator.h"
#include "game/match/game_mode.h"
#include "game/presentation/screen/screen_fader.h"

namespace qh {

void SpectatorCameraManager::Describe(Type<SpectatorCameraManager>& type) {
    QH_FIELDS(type, cameraPoints, defaultPoint, switchPointSeconds, cameraSmoothing, smoothAccelerationSeconds,
              cameraFadeSeconds, debugOverrideIndex, debugIgnoreRoundCheck);
}

void SpectatorCameraManager::OnCreate() {
    if (instance && instance != this) {
        Log::Error("Additional SpectatorCameraManager detected!");
        Destroy(Ref<Component>(this));
        return;
    }
    instance = this;
    if (!defaultPoint && !cameraPoints.empty()) defaultPoint = cameraPoints.front();
    ShufflePoints(-1);
}

void SpectatorCameraManager::OnDestroy() {
    // A duplicate that removes itself comes through here as well, and must not clear the instance
    // that stays.
    if (instance == this) instance = nullptr;
}

bool SpectatorCameraManager::RoundRunning() const {
    return debugIgnoreRoundCheck || (GameMode::IsValid() && GameMode::RoundStarted());
}

void SpectatorCameraManager::OnFrame() {
    if (instance != this || !AvatarSpectator::LocalSpectator()) return;
    // The timers stand still outside a running round or the Fixed mode, and go on from where they
    // were.
    if (AvatarSpectator::LocalSpectatorCameraMode != AvatarSpectator::CameraMode::Fixed || !RoundRunning()) return;
    switchTimer -= Time::Delta();
    if (switchTimer < 0.0f && !cameraPoints.empty()) JumpToNextCameraPoint();
    if (fadeOutTimer > 0.0f) {
        fadeOutTimer -= Time::Delta();
        // The timer is now zero or less, so the fade starts once for each switch.
        if (fadeOutTimer <= 0.0f) ScreenFader::StartFade(Fade::Out, kBlack, cameraFadeSeconds);
    }
}

int SpectatorCameraManager::JumpToNextCameraPoint() {
    const int count = int(cameraPoints.size());
    if (count == 0) return -1;
    if (++pointIndex >= count) {
        // The point on show is read before the shuffle changes the list, so that the new order can
        // avoid starting with it.
        const int last = pointIndex - 1 < int(shuffledIndices.size()) ? shuffledIndices[size_t(pointIndex - 1)] : -1;
        ShufflePoints(last);
        pointIndex = 0;
    }
    // Must come after ShufflePoints, which sets both timers for a first fade. With 10 seconds a
    // point and a fade of 0.5, the fade out begins 9.5 seconds after the switch.
    switchTimer = switchPointSeconds;
    if (cameraFadeSeconds > 0.0f) {
        ScreenFader::StartFade(Fade::In, kBlack, cameraFadeSeconds);
        fadeOutTimer = switchPointSeconds - cameraFadeSeconds;
    } else {
        fadeOutTimer = -1.0f;
    }
    return CurrentCameraPoint();
}

void SpectatorCameraManager::ShufflePoints(int lastIndex) {
    const int count = int(cameraPoints.size());
    if (int(shuffledIndices.size()) != count) {
        shuffledIndices.resize(size_t(count));
        for (int i = 0; i < count; ++i) shuffledIndices[size_t(i)] = i;
    }
    for (int i = 0; i < count; ++i)
        std::swap(shuffledIndices[size_t(i)], shuffledIndices[size_t(Random::Range(0, count))]);
    // If the last point was 2 and the new order is 2, 0, 1, a swap with slot 1 gives 0, 2, 1, so
    // no point shows twice in a row. A single point has no other to swap with.
    if (count > 1 && shuffledIndices[0] == lastIndex) {
        std::swap(shuffledIndices[0], shuffledIndices[size_t(Random::Range(1, count))]);
    }
    // Before the first switch, this starts a fade out almost at once and makes the switch follow
    // when it ends.
    if (cameraFadeSeconds > 0.0f) {
        switchTimer = cameraFadeSeconds;
        fadeOutTimer = 0.001f;
    }
}

int SpectatorCameraManager::CurrentCameraPoint() const {
    const int count = int(cameraPoints.size());
    // The debug index applies even when no round runs.
    if (debugOverrideIndex >= 0 && debugOverrideIndex < count) return debugOverrideIndex;
    if (!RoundRunning() || pointIndex < 0 || pointIndex >= int(shuffledIndices.size())) return -1;
    return shuffledIndices[size_t(pointIndex)];
}

float SpectatorCameraManager::CurrentCameraSmoothing() const {
    const float elapsed = switchPointSeconds - switchTimer;
    if (smoothAccelerationSeconds <= elapsed || smoothAccelerationSeconds <= 0.0f) return cameraSmoothing;
    // Moves from 1 to cameraSmoothing after a switch: with an acceleration of 2 seconds and a
    // smoothing of 0, half a second in gives 0.75.
    return Lerp(1.0f, cameraSmoothing, elapsed / smoothAccelerationSeconds);
}

}  // namespace qh
