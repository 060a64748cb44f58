#include "engine/animation/ik/full_body_ik.h"
#include "engine/physics/rigid_body.h"
#include "engine/xr/headset.h"
#include "engine/xr/tracked_rig.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/body/avatar_body.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/presentation/camera/scene_camera.h"

namespace qh {
namespace {

constexpr float kLocalPlayerHeight = 1.78f;  ///< metres, what a local player's height sample always is
constexpr float kPlayAreaReach = 2.5f;       ///< metres from its middle; a body further off its place has walked

bool Colocation() {
    return GameManager::Instance() && GameManager::Instance()->EnableColocation;
}

}  // namespace

Ref<TrackedRig> AvatarPlayer::CameraRig() const {
    return dynamic_cast<DefaultCameraRig*>(defaultCameraRig.Get()) ? defaultCameraRig : nullptr;
}

Ref<Object> AvatarPlayer::CameraRigTransform() const {
    return defaultCameraRig ? Ref<Object>(defaultCameraRig->GetObject()) : nullptr;
}

void AvatarPlayer::MoveCameraToPlayer() {
    if (!IsLocalPlayer() || !playerCamera) return;
    Object& camera = playerCamera->GetObject();
    Object& root = GetObject();
    if (!Colocation()) {
        camera.SetPose(root.TransformPoint({0.0f, DefaultAvatarHeight(), 0.0f}), root.Rotation());
    } else if (!bColocationCameraInitialized) {
        bColocationCameraInitialized = true;
        if (const std::optional<Vec3> closest = Headset::ClosestBoundaryPoint()) {
            camera.SetPosition({closest->x, DefaultAvatarHeight(), closest->z});
            Log::Info("[AvatarPlayer] Location in play area found to be {}", camera.Position());
        } else {
            camera.SetPosition({0.0f, DefaultAvatarHeight(), 0.0f});
            Log::Info("[AvatarPlayer] Play area was not found; initializing camera at {}", camera.Position());
        }
    }
    defaultCameraPos = camera.Position();
}

void AvatarPlayer::ResetCameraPosition() {
    if (IsDead() || !playerCamera) return;
    const bool locomotion = GameManager::Instance() && GameManager::Instance()->EnableLocomotion;
    const Vec3 base = locomotion ? Position() : spawnPosition;
    playerCamera->GetObject().SetPosition(base + Vec3(0.0f, DefaultAvatarHeight(), 0.0f));
    if (playerCamera->cameraTracker) playerCamera->cameraTracker->SetEnabled(true);
    RecenterPose();
}

void AvatarPlayer::SwitchCameraTo(CameraType cameraType) {
    if (cameraType == CameraType::Main) {
        if (currentCameraRig) currentCameraRig->GetObject().SetActive(false);
        if (defaultCameraRig) defaultCameraRig->GetObject().SetActive(true);
        currentCameraRig = defaultCameraRig;
        return;
    }
    const Ref<TrackedRig> rig = SpawnManager::GetCameraType(spawnPositionIdx, cameraType);
    if (!rig) {
        Log::Error("[AvatarPlayer] SwitchCameraTo({}) failed!", EnumName(cameraType));
    } else {
        if (currentCameraRig) currentCameraRig->GetObject().SetActive(false);
        rig->GetObject().SetActive(true);
        currentCameraRig = rig;
    }
    RecenterPose();
}

void AvatarPlayer::Teleport(Vec3 dest) {
    if (!IsLocalPlayer()) return;
    GetObject().SetPosition(dest);
    if (characterRigidbody) characterRigidbody->SetVelocity(kZero);
    if (!playerCamera) return;
    Object& camera = playerCamera->GetObject();
    camera.SetPosition(GetObject().TransformPoint({0.0f, DefaultAvatarHeight(), 0.0f}));
    defaultCameraPos = camera.Position();
}

Vec3 AvatarPlayer::PlayAreaOffset() const {
    if (IsLocalPlayer()) {
        const Ref<TrackedRig> rig = CameraRig();
        if (!rig || !rig->centerEyeAnchor) return kZero;
        const Vec3 head = rig->GetObject().InverseTransformPoint(rig->centerEyeAnchor->Position());
        return {head.x, 0.0f, head.z};
    }
    const Ref<SpawnPoint> at = IsOnItsWay() ? LastSpawnPoint() : GetSpawnPoint();
    if (!at) return kZero;
    const Vec3 offset = Inverse(at->Heading()) * Flattened(Position() - at->position());
    return Length(offset) <= kPlayAreaReach ? offset : kZero;
}

void AvatarPlayer::SampleAvatarHeight(float minHeight, float maxHeight) {
    if (IsLocalPlayer()) return heightSamples.push_back(kLocalPlayerHeight);
    // Without a body there are no eyes to measure, and a made-up height would pull the mean.
    if (!Body() || !Body()->centerEyeProxy) return;
    heightSamples.push_back(Clamp(Body()->centerEyeProxy->Position().y - Position().y, minHeight, maxHeight));
}

void AvatarPlayer::CalculateAvatarHeight(bool throwOutHighestAndLowest, bool setHeight) {
    std::vector<float> samples = heightSamples;
    heightSamples.clear();
    std::ranges::sort(samples);
    if (throwOutHighestAndLowest && !samples.empty()) samples.pop_back();
    if (throwOutHighestAndLowest && !samples.empty()) samples.erase(samples.begin());
    // Callers sample first; a mean of nothing would be no height at all.
    if (samples.empty()) return;
    float sum = 0.0f;
    for (float sample : samples) sum += sample;
    calculatedAvatarHeight = sum / float(samples.size());
    Log::Error("[AvatarPlayer] Player: {} | CalculatedHeight = {:.2f} | SettingHeight = {}", PlayerName(),
               calculatedAvatarHeight, setHeight);
    if (setHeight && Body()) Body()->SetCameraHeight(calculatedAvatarHeight);
}

void AvatarPlayer::SpawnAt(int spawnIdx, bool bCustomSpawnLocation) {
    AvatarBase::SpawnAt(spawnIdx, bCustomSpawnLocation);
    if (!IsLocalPlayer()) return;
    if (Body()) Body()->SetFirstPersonCameraRig(CameraRig().As<DefaultCameraRig>());
    // A menu opened before the player had a place stands where they were until then, out of the laser's reach.
    if (const Ref<GameManager> manager = GameManager::Instance()) manager->BringMenuToPlayer();
}

void AvatarPlayer::OnPostIKRespawn() {
    if (IsLocalPlayer()) MoveCameraToPlayer();
}

void AvatarPlayer::OnRespawn(bool invulnerable, bool forced) {
    AvatarBase::OnRespawn(invulnerable, forced);
    if (!IsLocalPlayer()) return;
    const bool holsters = !spawnPoint || spawnPoint->enableHolsters;
    HandController::ChangeHandConfiguration(holsters, !holsters, holsters,
                                            HandController::HandConfigurationChange::Nothing,
                                            GameMode::GetRespawnHandModel(), "");
    if (const Ref<GameManager> manager = GameManager::Instance()) manager->BringMenuToPlayer();
    elapsedFallingTime = 0.0f;
    for (const Ref<Hand>& hand : {HandController::GetHand(HandID::Left), HandController::GetHand(HandID::Right)}) {
        if (hand) hand->FenceDryFire = false;
    }
    // The lines start afresh too, so that one still through a wall sets its hand's flag again.
    handLineBlocked = {};
    CompleteCollisionTraces();
    if (isLocomotionInitialized) SubmitCollisionTraces();
}

void AvatarPlayer::OnLateFrame() {
    if (spawnPositionIdx == -1) return;
    if (IsLocalPlayer()) {
        FollowHead();
        if (!isLocomotionInitialized || !Body()) return;
    } else if (Body()) {
        FollowRemoteBody();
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
    AvatarBody& body = *Body();
    // The root goes under what the legs move: the model, or the ghost while the dead walk as one.
    const Ref<Object> followed = body.currentModel();
    if (!followed) return;
    Object& root = GetObject();
    const Vec3 delta = Flattened(followed->Position() - root.Position());
    if (delta == kZero) return;
    // What the network placed stays where it is while the root goes under the body. Every remote player does this
    // every frame, so the list is a fixed one.
    std::array<Ref<Object>, 9> pinned{body.Model(), body.cameraRigProxy};
    if (body.ik) {
        pinned[2] = body.ik->spine.headTarget;
        pinned[3] = body.ik->leftArm.target;
        pinned[4] = body.ik->rightArm.target;
    }
    if (body.ghost && body.ghostIK) {
        pinned[5] = body.ghost;
        pinned[6] = body.ghostIK->spine.headTarget;
        pinned[7] = body.ghostIK->leftArm.target;
        pinned[8] = body.ghostIK->rightArm.target;
    }
    root.SetPosition(root.Position() + delta);
    // Only what the root carried moved with it: a fallen model lies apart from it, and must stay where it fell.
    for (const Ref<Object>& child : pinned) {
        if (child && child->Parent() == &root) child->SetPosition(child->Position() - delta);
    }
}

}  // namespace qh
