/*
 * Runs a figure that pops up, speaks its lines with matching animations, follows the player with
 * its eyes and shrinks away again. PlayAnim starts each step, and delayed calls finish showing and
 * hiding. They meet in shared state: whether the figure is visible, the scale it is heading for
 * and whether it may gaze. OnLateFrame acts on the last two in every frame.
 */
#include "game/match/undertaker_rooms.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/render/components/renderer.h"
#include "engine/scene/time.h"
#include "engine/xr/tracked_rig.h"

namespace qh {

namespace {

constexpr float kHideCrossFadeSecs = 0.25f;
constexpr float kShowStartTime = 0.15f;  ///< normalised: the pop-up starts a little way in

const char* StateName(UndertakerRooms::AnimState anim) {
    switch (anim) {
        case UndertakerRooms::AnimState::Welcome: return "Welcome";
        case UndertakerRooms::AnimState::JoinRequest: return "JoinRequest";
        case UndertakerRooms::AnimState::AmbientChatter: return "AmbientChatter";
        case UndertakerRooms::AnimState::StartSession: return "StartSession";
        case UndertakerRooms::AnimState::Hide: return "Hide";
        default: return "Show";
    }
}

}  // namespace

void UndertakerRooms::Describe(Type<UndertakerRooms>& type) {
    QH_FIELDS(type, visibleScale, enableEyeGazing, eyeOffsetAngles, leftEye, rightEye, voSoundPriority, showSoundFX,
              hideSoundFX, welcomeVO, joinRequestVO, ambientChatterVO, startSessionVO, showHideAnimLengthSecs,
              crossFadeSecs, hideDelay);
    QH_METHODS(type, Show, Hide, PlayAnim, EnableEyeGazing, DelayedShow, DelayedScaleToZero, DelayedHide);
}

void UndertakerRooms::OnCreate() {
    animator = GetComponentInChildren<Animator>(Inactive::Include);
    renderers = GetComponentsInChildren<Renderer>(Inactive::Include);
    // May be missing: the figure is then not scaled, and its sounds come from the object's own
    // position.
    pivot = GetObject().Find("Pivot");
    if (leftEye && rightEye) {
        // Kept so that LookAt can put the eyes back when there is nothing to look at.
        originalLeftEyeRotation = leftEye->Rotation();
        originalRightEyeRotation = rightEye->Rotation();
    } else {
        enableEyeGazing = false;
    }
    ShowModels(false);
}

// Switches the renderers and the animator, not the object itself. The scale is only given a goal
// here; OnLateFrame moves the pivot towards it.
void UndertakerRooms::ShowModels(bool show) {
    for (const Ref<Renderer>& renderer : renderers) {
        if (renderer) renderer->SetEnabled(show);
    }
    if (animator) animator->SetEnabled(show);
    visible = show;
    targetScale = show ? visibleScale : kZero;
}

void UndertakerRooms::Show() {
    if (visible) return;
    // Looked up at each showing, so the eyes follow the rig that is current then.
    if (const Ref<TrackedRig> rig = TrackedRig::Current()) gazeTarget = rig->centerEyeAnchor;
    PlayAnim(AnimState::Show);
}

void UndertakerRooms::Hide() {
    if (visible) PlayAnim(AnimState::Hide);
}

void UndertakerRooms::PlayAnim(AnimState anim) {
    // Only Show may start from hidden; any other step would be heard with no figure to be seen.
    if (anim != AnimState::Show && !visible) return;
    switch (anim) {
        case AnimState::Show:
            // Shrunk to nothing before the renderers come on, so the figure grows from zero and
            // does not appear at the scale it last had.
            if (pivot) pivot->SetLocalScale(kZero);
            ShowModels(true);
            PlayClip(showSoundFX);
            if (animator) animator->Play(AnimatorId(StateName(anim)), 0, kShowStartTime);
            // The eyes stay with the animation until the pop-up has had its time.
            CallAfter(showHideAnimLengthSecs, &UndertakerRooms::DelayedShow);
            break;
        case AnimState::Welcome:
        case AnimState::JoinRequest:
        case AnimState::AmbientChatter:
        case AnimState::StartSession: {
            const std::shared_ptr<AudioClip>* lines[] = {&welcomeVO, &joinRequestVO, &ambientChatterVO,
                                                         &startSessionVO};
            // Counts from Welcome, so these four states must follow one another in the enum in the
            // same order as the array: JoinRequest, one after Welcome, picks entry 1.
            PlayClip(*lines[static_cast<int>(anim) - static_cast<int>(AnimState::Welcome)]);
            if (animator) animator->CrossFadeSecs(AnimatorId(StateName(anim)), crossFadeSecs);
            break;
        }
        case AnimState::Hide:
            PlayClip(hideSoundFX);
            if (animator) animator->CrossFadeSecs(AnimatorId(StateName(anim)), kHideCrossFadeSecs);
            allowGazing = false;
            // Two separate timers: the first starts the shrinking, the second turns the renderers
            // off. The figure still counts as visible until the second, so Show does nothing
            // before then.
            CallAfter(hideDelay, &UndertakerRooms::DelayedScaleToZero);
            CallAfter(showHideAnimLengthSecs, &UndertakerRooms::DelayedHide);
            break;
    }
}

void UndertakerRooms::DelayedShow() {
    allowGazing = true;
}

void UndertakerRooms::DelayedScaleToZero() {
    targetScale = kZero;
}

void UndertakerRooms::DelayedHide() {
    ShowModels(false);
}

void UndertakerRooms::EnableEyeGazing(bool enable) {
    // Without both eyes gazing stays off, whatever is asked for.
    enableEyeGazing = enable && leftEye && rightEye;
}

void UndertakerRooms::PlayClip(const std::shared_ptr<AudioClip>& clip) const {
    if (!clip) return;
    const Vec3 at = pivot ? pivot->Position() : Position();
    Sounds::PlayClipAt(clip, at, voSoundPriority);
}

void UndertakerRooms::OnLateFrame() {
    // The step grows with the frame time, so the speed of scaling does not depend on the frame
    // rate, and MoveTowards stops at the goal without passing it.
    if (pivot) pivot->SetLocalScale(MoveTowards(pivot->LocalScale(), targetScale, kScaleSpeed * Time::Delta()));
    if (enableEyeGazing && allowGazing) LookAt(gazeTarget ? gazeTarget->Position() : kZero);
}

void UndertakerRooms::LookAt(Vec3 pos) {
    if (!leftEye || !rightEye) return;
    // The zero vector stands for no target, as OnLateFrame passes it when gazeTarget is empty.
    if (pos == kZero) {
        leftEye->SetRotation(originalLeftEyeRotation);
        rightEye->SetRotation(originalRightEyeRotation);
        return;
    }
    const Quat offset = Euler(eyeOffsetAngles);
    // Each eye aims from its own position, so the two turn inwards for a near target. The offset
    // is multiplied on the right, which applies it in the eye's own axes after the aim.
    for (const Ref<Object>& eye : {leftEye, rightEye}) eye->SetRotation(LookRotation(pos - eye->Position()) * offset);
}

}  // namespace qh
