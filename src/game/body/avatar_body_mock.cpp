/*
 * Spawns one avatar body and poses it each frame from two anchor objects, with keys for kills,
 * respawn and hits. OnCreate switches off the player component and starts SetUp, which waits until
 * the body has its IK. OnFrame does nothing until SetUp has raised the setup flag.
 */
#include "game/body/avatar_body_mock.h"

#include "engine/animation/ik/full_body_ik.h"
#include "engine/physics/collider.h"
#include "engine/window/keys.h"
#include "game/avatar/avatar_player.h"
#include "game/body/avatar_body.h"
#include "game/match/spawning/spawn_point.h"

namespace qh {

void AvatarBodyMock::Describe(Type<AvatarBodyMock>& type) {
    QH_FIELDS(type, spawnPoint, avatarBody, centerEyeAnchor, rightHandAnchor, hitBone);
}

void AvatarBodyMock::OnCreate() {
    // The body is driven from here, not by an avatar and the network.
    gunFigher = avatarBody->GetComponent<AvatarPlayer>();
    if (gunFigher) gunFigher->SetEnabled(false);
    StartRoutine(SetUp());
}

Routine AvatarBodyMock::SetUp() {
    avatarBody->Spawn(spawnPoint, 1.78f, false);
    avatarBody->interpolate = false;
    // Tries once a frame until the IK component turns up. The body may be destroyed during a wait,
    // hence the check after each one.
    while (!setup) {
        co_await NextFrame();
        if (!avatarBody) co_return;
        avatarBody->GetObject().SetActive(true);
        ik = avatarBody->GetComponentInChildren<FullBodyIK>();
        if (!ik) continue;
        // Only the head and right hand are driven here, so the left arm's IK is given no weight.
        ik->leftArm.positionWeight = ik->leftArm.rotationWeight = 0.0f;
        setup = true;
    }
}

void AvatarBodyMock::OnFrame() {
    if (!setup || !avatarBody) return;
    // Both anchors are needed; with one missing, neither proxy moves.
    if (centerEyeAnchor && rightHandAnchor) {
        avatarBody->centerEyeProxy->SetPose(centerEyeAnchor->Position(), centerEyeAnchor->Rotation());
        avatarBody->rightHandProxy->SetPose(rightHandAnchor->Position(), rightHandAnchor->Rotation());
    }
    HandleKeys();
}

void AvatarBodyMock::HandleKeys() {
    if (Keys::WentDown(KeyCode::K)) avatarBody->Kill(Vec3(0.0f, 0.0f, -1.0f));
    if (Keys::WentDown(KeyCode::L)) avatarBody->Kill(Vec3(0.0f, 0.0f, 1.0f));
    if (Keys::WentDown(KeyCode::R)) avatarBody->Respawn(spawnPoint);
    if (!Keys::WentDown(KeyCode::H)) return;
    const Ref<Object> bone = avatarBody->GetAvatarTransform(hitBone);
    const Ref<Collider> collider = bone ? bone->GetComponent<Collider>() : nullptr;
    // The hit travels against the body's forward direction, as if it came from the front, and
    // lands at the collider's position. A bone without a collider is ignored.
    if (collider) avatarBody->Hit(collider, -avatarBody->Forward(), collider->Position());
}

}  // namespace qh
