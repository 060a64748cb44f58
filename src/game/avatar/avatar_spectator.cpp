#include "game/avatar/avatar_spectator.h"

#include "engine/animation/animator.h"
#include "engine/render/renderer.h"
#include "engine/xr/tracked_rig.h"

namespace qh {

void AvatarSpectator::Describe(Type<AvatarSpectator>& type) {
    type.Base<AvatarBase>()
        .Field("defaultScale", &AvatarSpectator::defaultScale)
        .Field("showHideAnimLengthSecs", &AvatarSpectator::showHideAnimLengthSecs)
        .Field("crossFadeSecs", &AvatarSpectator::crossFadeSecs)
        .Field("hideDelay", &AvatarSpectator::hideDelay)
        .Field("syncAnimators", &AvatarSpectator::syncAnimators)
        .Remote("OnSpectatorEVent", &AvatarSpectator::OnSpectatorEVent, Sender::Owner);
}

Ref<Object> AvatarSpectator::DefaultCameraRigTransform() const {
    return defaultCameraRig ? Ref<Object>(defaultCameraRig->GetObject()) : nullptr;
}

void AvatarSpectator::OnCreate() {
    AvatarBase::OnCreate();
    Unbuilt();
}

void AvatarSpectator::OnStart() {
    Unbuilt();
}

void AvatarSpectator::OnDestroy() {
    AvatarBase::OnDestroy();
    if (localSpectator == this) {
        localSpectator = nullptr;
        localSpectatorHasSpawned = false;
        LocalSpectatorCameraMode = CameraMode::NotSet;
    }
}

std::vector<Ref<AttachPoint>> AvatarSpectator::GatherAttachPoints() const {
    return AvatarBase::GatherAttachPoints();
}

void AvatarSpectator::OnFrame() {}

void AvatarSpectator::OnLateFrame() {
    const float dt = Time::Delta();
    if (receivedData && netView && !netView->IsMine()) {
        Object& root = GetObject();
        root.SetPose(Lerp(root.Position(), desiredPos, 20.0f * dt), Lerp(root.Rotation(), desiredRot, 20.0f * dt));
    }
    if (pivot) pivot->SetLocalScale(MoveTowards(pivot->LocalScale(), targetScale, 5.0f * dt));
}

void AvatarSpectator::SendEvent(SpectatorMsg msg) {
    if (!netView || !netView->IsMine()) return;
    netView->Call(&AvatarSpectator::OnSpectatorEVent, To::Others, msg);
}

void AvatarSpectator::OnSpectatorEVent(SpectatorMsg msg) {
    if (netView && netView->IsMine()) return;
    if (msg == SpectatorMsg::Show) PlayAnim(AnimState::Show);
    if (msg == SpectatorMsg::Hide) PlayAnim(AnimState::Hide);
}

void AvatarSpectator::OnPlayerDisconnect() {
    DetachCamera();
}

void AvatarSpectator::MoveCameraTo(Vec3, bool) {
    Unbuilt();
}

void AvatarSpectator::PlayAnim(AnimState anim) {
    if (!visible && anim != AnimState::Show) return;
    if (anim == AnimState::Show) {
        if (pivot) pivot->SetLocalScale(kZero);
        visibleScale = Vec3(defaultScale);
        ShowModels(true);
        if (animator) animator->Play(AnimatorId("Show"), 0, crossFadeSecs);
    } else if (anim == AnimState::Hide) {
        if (animator) animator->CrossFadeSecs(AnimatorId("Hide"), crossFadeSecs);
        CallAfter(hideDelay, &AvatarSpectator::StartShrinking);
        CallAfter(showHideAnimLengthSecs, &AvatarSpectator::SwitchOffFigure);
    }
}

void AvatarSpectator::ShowModels(bool show) {
    if (visible == show) return;
    for (const Ref<Renderer>& renderer : renderers) {
        if (renderer) renderer->SetEnabled(show);
    }
    for (const Ref<Animator>& each : {animator, cameraAnimator}) {
        if (each) each->SetEnabled(show);
    }
    visible = show;
    targetScale = show ? visibleScale : kZero;
}

void AvatarSpectator::AttachCamera() {
    Unbuilt();
}

void AvatarSpectator::DetachCamera() {
    Unbuilt();
}

void AvatarSpectator::StartShrinking() {
    targetScale = kZero;
}

void AvatarSpectator::SwitchOffFigure() {
    ShowModels(false);
}

void AvatarSpectator::HandleRoundStarted() {
    SendEvent(SpectatorMsg::StartSpectating);
}

void AvatarSpectator::HandleRoundFinished() {
    SendEvent(SpectatorMsg::StopSpectating);
}

}  // namespace qh
