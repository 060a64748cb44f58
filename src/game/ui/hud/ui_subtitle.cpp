/*
 * Puts a quoted, localized line before the viewer and keeps it there until its time runs out or it
 * is hidden. ShowSubtitle writes the text, arms the timer and swaps the flows; OnLateFrame then
 * follows the camera and calls HideSubtitle on expiry. subtitleActive gates both the following and
 * the hiding, so a second hide does nothing.
 */
#include "game/ui/hud/ui_subtitle.h"

#include "engine/render/components/camera.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/app/localization.h"
#include "game/app/profile/player_profile.h"
#include "game/core/shapes.h"
#include "game/flow/action_flow.h"
#include "game/presentation/camera/camera_tracker.h"

namespace qh {

void UISubtitle::Describe(Type<UISubtitle>& type) {
    QH_FIELDS(type, subtitleText, cameraOffset, smoothingRate, showActions, hideActions);
}

bool UISubtitle::SetSubtitleText(std::string_view term) {
    if (!subtitleText) return false;
    bool found = false;
    const std::string line = Localization::GetLocalizedText(term, found);
    subtitleText->richText = false;
    subtitleText->SetText("\"" + line + "\"");
    return found;
}

void UISubtitle::ShowSubtitle(std::string_view term, float autoHideTime) {
    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    // SetSubtitleText stands last because it writes the mesh: with subtitles off the text stays
    // untouched. A term that is not found leaves timer and flows as they were.
    if (!profile || !profile->enableSubtitles || !SetSubtitleText(term)) return;
    subtitleActive = true;
    autoHideTimer = autoHideTime > 0.0f ? Time::Now() + autoHideTime : 0.0f;
    if (hideActions) hideActions->StopActions();
    if (showActions) showActions->RestartActions();
}

void UISubtitle::HideSubtitle() {
    if (!subtitleActive) return;
    subtitleActive = false;
    autoHideTimer = 0.0f;
    if (showActions) showActions->StopActions();
    if (hideActions) hideActions->RestartActions();
}

void UISubtitle::OnLateFrame() {
    if (!subtitleActive) return;
    Ref<Object> reference = CameraTracker::_transform();
    if (!reference && Camera::Main()) reference = &Camera::Main()->GetObject();
    if (reference) {
        const Quat rotation = LookRotation(Normalize2D(reference->Forward()), kUp);
        const Vec3 position = reference->TransformPoint(cameraOffset);
        if (smoothingRate > 0.0f) {
            // The share of the remaining way covered this frame: at 45 and a frame of 1/90 s it is
            // 0.5, so half the gap closes.
            const float t = smoothingRate * Time::Delta();
            GetObject().SetPosition(Lerp(Position(), position, t));
            GetObject().SetRotation(Lerp(GetObject().Rotation(), rotation, t));
        } else {
            GetObject().SetPosition(position);
            GetObject().SetRotation(rotation);
        }
    }
    if (autoHideTimer > 0.0f && Time::Now() > autoHideTimer) HideSubtitle();
}

}  // namespace qh
