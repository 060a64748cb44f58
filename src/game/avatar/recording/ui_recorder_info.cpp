/*
 * Redraws the recorder's panel each frame from the state of the recorder: recording, playing back
 * or idle. Buttons and stick are read during playback only, where B saves, X cancels and the stick
 * picks the cover pose. Without a recorder, just the timed hint is kept up, and text fields that
 * are not set are skipped.
 */
#include "game/avatar/recording/ui_recorder_info.h"

#include "engine/render/text/text_mesh.h"
#include "game/core/game_utils.h"
#include "game/hands/hand_controller.h"

namespace qh {
namespace {

constexpr std::string_view kStartHint = "Press [A] to start recording";
constexpr float kSavedHintSecs = 4.0f;
constexpr float kNuggetReach = 0.439f;  ///< metres either side of the middle

}  // namespace

void UIRecorderInfo::Describe(Type<UIRecorderInfo>& type) {
    QH_FIELDS(type, avatarRecorder, nugget, currentTime, totalTime, hint, recordingText);
}

// Small tilts count as none: down needs y below -0.1, and sideways needs x beyond 0.2 either way.
// (0.5, -0.5) gives CrouchedLeft, (0.1, -0.05) gives Standing, and pushing up changes nothing.
AnimPose UIRecorderInfo::CoverStateForStick(Vec2 stick) {
    if (stick == Vec2(0.0f)) return AnimPose::Standing;
    if (stick.y < -0.1f) {
        if (stick.x < -0.2f) return AnimPose::CrouchedRight;
        if (stick.x > 0.2f) return AnimPose::CrouchedLeft;
        return AnimPose::Crouched;
    }
    if (stick.x < -0.2f) return AnimPose::StandingRight;
    if (stick.x > 0.2f) return AnimPose::StandingLeft;
    return AnimPose::Standing;
}

void UIRecorderInfo::OnCreate() {
    SetHint(kStartHint);
}

void UIRecorderInfo::SetHint(std::string_view text) {
    if (hint) hint->SetText(text);
}

void UIRecorderInfo::SetTimes(float current, float total) {
    if (currentTime) currentTime->SetText(GameUtils::FormatTime(current));
    if (totalTime) totalTime->SetText(GameUtils::FormatTime(total));
}

void UIRecorderInfo::OnFrame() {
    // Runs before the state is looked at, so a hint set further down in the same frame replaces
    // the start hint.
    if (resetHint && Time::Now() > hintResetTime) {
        SetHint(kStartHint);
        resetHint = false;
    }
    if (!avatarRecorder) return;
    AvatarRecorder& recorder = *avatarRecorder;
    const auto placeNugget = [&](float progress) {
        if (!nugget) return;
        const Vec3 at = nugget->LocalPosition();
        // Halfway lands on 0, and a progress of 0.25 on -0.2195.
        nugget->SetLocalPosition({Lerp(-kNuggetReach, kNuggetReach, progress), at.y, at.z});
    };

    if (recorder.IsRecording()) {
        SetHint(recordingText);
        // A clip being recorded has no final length yet, so its growing time is shown as the total
        // and the marker waits at the start.
        SetTimes(0.0f, recorder.ClipCurrentTime());
        placeNugget(0.0f);
        return;
    }
    // Stays zero outside playback, which sets the cover back to Standing below.
    Vec2 stick(0.0f);
    if (recorder.IsPlayingBack()) {
        SetHint("Press [B] to save recording, [A] to re-record\n[X] to cancel");
        if (WasButtonPressed(Button::B)) {
            std::string path;
            recorder.SaveIfAvailable(path);
            SetHint("Saved: " + path);
            resetHint = true;
            hintResetTime = Time::Now() + kSavedHintSecs;
        } else if (WasButtonPressed(Button::X)) {
            recorder.StopPlayback(true);
            SetTimes(0.0f, 0.0f);
            placeNugget(0.0f);
            // Leaves early so that the refresh at the end does not overwrite the zeros just shown.
            return;
        }
        stick = HandController::GetJoystick(HandID::Left);
    }
    recorder.SetCoverPosition(CoverStateForStick(stick));

    SetTimes(recorder.ClipCurrentTime(), recorder.ClipTime());
    // A clip of no length would divide by zero, so its marker stays at the start.
    placeNugget(recorder.ClipTime() > 0.0f ? Clamp01(recorder.ClipCurrentTime() / recorder.ClipTime()) : 0.0f);
}

}  // namespace qh
