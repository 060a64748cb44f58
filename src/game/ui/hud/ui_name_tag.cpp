/*
 * Keeps a name or a team marker at an avatar's head and fades it in while the local player looks
 * towards it. OnCreate picks what to draw from the show mode, Init ties the tag to an avatar, and
 * OnFrame then works out opacity, place and rotation. Colour and opacity are kept apart: SetTeam
 * changes the one, OnFrame the other, and ApplyColor joins them.
 */
#include "game/ui/hud/ui_name_tag.h"

#include "engine/render/assets/material.h"
#include "engine/render/components/renderer.h"
#include "engine/render/text/text_mesh.h"
#include "game/avatar/avatar_player.h"
#include "game/core/game_utils.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_point.h"
#include "game/net/voice/ui_avatar_voice_speaker.h"
#include "game/presentation/camera/camera_tracker.h"

namespace qh {

void UINameTag::Describe(Type<UINameTag>& type) {
    QH_FIELDS(type, showMode, lookAtDot, defaultColor, goodGuys, badGuys, visibleAlpha, speakerObject, speakerOffset);
}

void UINameTag::OnCreate() {
    if (showMode == ShowMode::ShowTeam) {
        // Other methods test this pointer to learn whether there is a name to write, so it stays
        // null in team mode.
        textMesh = nullptr;
        tagRenderer = GetComponentInChildren<Renderer>(Inactive::Include);
        if (tagRenderer) tagMaterial = tagRenderer->OwnMaterial();
        return;
    }
    textMesh = GetComponentInChildren<TextMesh>(Inactive::Include);
    if (!textMesh) return;
    textMesh->richText = false;  // it holds a player's name
    tagRenderer = textMesh;
}

void UINameTag::Init(Ref<Object> headTarget, Ref<AvatarBase> avatar) {
    if (showMode == ShowMode::ShowName && textMesh && avatar) textMesh->SetText(avatar->PlayerName());
    Show(false);
    avatarPlayer = avatar;
    // The local player's own tag is disabled. OnFrame could no longer hide it after that, which is
    // why Show(false) comes first.
    if (avatar && avatar == AvatarPlayer::GetLocalAvatar()) return SetEnabled(false);
    targetTransform = headTarget;
    if (!speakerObject) return;
    if (const Ref<UIAvatarVoiceSpeaker> speaker = speakerObject->GetComponent<UIAvatarVoiceSpeaker>()) {
        // Measured after the name has been set, as the width depends on it. A width of 2 and an
        // offset of 0.3 pass 1.3 on, while a tag without text passes the offset alone.
        const float width = textMesh ? textMesh->PreferredWidth() : 0.0f;
        speaker->Init(avatar, width * 0.5f + speakerOffset);
    }
}

Color UINameTag::GetColor(Team team) const {
    if (!GameMode::IsType(GameModeType::Shootout) && !GameMode::IsType(GameModeType::Robbery)) return defaultColor;
    // Blue gets the goodGuys colour whichever team the local player is on.
    if (team == Team::Blue) return goodGuys;
    if (team == Team::Red) return badGuys;
    return defaultColor;
}

void UINameTag::SetTeam(Team team) {
    currentColor = GetColor(team);
    ApplyColor();
}

void UINameTag::ApplyColor() {
    Color color = currentColor;
    color.a = currentAlpha;
    if (showMode == ShowMode::ShowName) {
        if (textMesh) textMesh->SetColor(color);
    } else if (tagMaterial) {
        tagMaterial->SetColor("_TintColor", color);
    }
}

void UINameTag::Show(bool show) {
    if (shown == show) return;
    shown = show;
    // In name mode the renderer is the text mesh itself.
    if (tagRenderer) tagRenderer->SetEnabled(show);
}

void UINameTag::OnFrame() {
    if (!localAvatar) localAvatar = AvatarPlayer::GetLocalAvatar();
    bool show = false;
    if (localAvatar) {
        const Ref<SpawnPoint> spawn = localAvatar->GetSpawnPoint();
        // If one of these conditions fails, the tag is hidden at once without a fade. Its alpha is
        // kept, and the fade goes on from there when they hold again.
        if (spawn && spawn->enableChatBubbles && avatarPlayer && !avatarPlayer->IsDead() && !disableNameTags) {
            const float dt = Time::Delta();
            const Vec3 dir = GameUtils::DirectionTo2D(Position(), localAvatar->Position());
            // The direction runs from the tag to the local avatar, so it is negated to compare it
            // with where the camera looks.
            const float dot = Dot(CameraTracker::forward(), -dir);
            targetAlpha = dot >= lookAtDot ? visibleAlpha : 0.0f;
            // Alpha moves by 1 a second, so a visibleAlpha of 0.8 is reached 0.8 seconds after the
            // player looks over.
            currentAlpha = MoveTowards(currentAlpha, targetAlpha, dt);
            if (currentAlpha > 0.0f) {
                ApplyColor();
                if (targetTransform) {
                    // The tag trails its target a little, which evens out small head movements: at
                    // 60 frames a second it covers half of the remaining distance each frame.
                    GetObject().SetPosition(Lerp(Position(), targetTransform->Position(), 30.0f * dt));
                }
                if (CameraTracker::IsValid()) {
                    Vec3 camera = CameraTracker::position();
                    // Taking the tag's own height for the camera leaves a level direction, so the
                    // tag turns about the vertical and stays upright.
                    camera.y = Position().y;
                    // Text is read along its forward axis, so it faces away from the one who reads it.
                    if (SqrLength(Position() - camera) > 0.0f)
                        GetObject().SetRotation(LookRotation(Position() - camera));
                }
            }
            show = currentAlpha > 0.01f;
        }
    }
    Show(show);
    // The name can change after Init, so it is compared on each frame and written only when it
    // differs.
    if (avatarPlayer && textMesh && textMesh->Text() != avatarPlayer->PlayerName()) {
        textMesh->SetText(avatarPlayer->PlayerName());
    }
}

}  // namespace qh
