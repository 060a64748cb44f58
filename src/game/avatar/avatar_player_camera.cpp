#include "engine/physics/rigid_body.h"
#include "engine/xr/tracked_rig.h"
#include "game/avatar/avatar_player.h"
#include "game/presentation/camera/scene_camera.h"

namespace qh {

Ref<TrackedRig> AvatarPlayer::CameraRig() const {
    return dynamic_cast<DefaultCameraRig*>(defaultCameraRig.Get()) ? defaultCameraRig : nullptr;
}

Ref<Object> AvatarPlayer::CameraRigTransform() const {
    return defaultCameraRig ? Ref<Object>(defaultCameraRig->GetObject()) : nullptr;
}

void AvatarPlayer::ResetCameraPosition() {
    Unbuilt();
}

void AvatarPlayer::MoveCameraToPlayer() {
    Unbuilt();
}

void AvatarPlayer::SwitchCameraTo(CameraType) {
    Unbuilt();
}

void AvatarPlayer::Teleport(Vec3 dest) {
    GetObject().SetPosition(dest);
    if (characterRigidbody) characterRigidbody->SetVelocity(kZero);
    Unbuilt();  // the camera follows at the avatar's eye height
}

void AvatarPlayer::SampleAvatarHeight(float, float) {
    Unbuilt();
}

void AvatarPlayer::CalculateAvatarHeight(bool, bool) {
    Unbuilt();
}

void AvatarPlayer::OnLateFrame() {
    if (SpawnIndex() == -1) return;
    if (IsLocalPlayer()) {
        FollowHead();
        if (!isLocomotionInitialized && !Body()) return;
    }
    PlayFootsteps();
}

void AvatarPlayer::PlayFootsteps() {
    distanceToNextStep -= Distance(Position(), lastFootstepPosition);
    if (distanceToNextStep <= 0.0f) {
        distanceToNextStep = defaultStepDistance;
        stepSound.PlayAt(GetObject().TransformPoint(leftFoot ? leftFootOffset : rightFootOffset));
        leftFoot = !leftFoot;
    }
    lastFootstepPosition = Position();
}

void AvatarPlayer::FollowRemoteBody() {
    Unbuilt();
}

}  // namespace qh
