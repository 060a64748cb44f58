/*
 * Moves the local player's camera rig as a physics body and keeps the avatar's root under the
 * head. A physics step turns the sticks into a smoothed velocity, takes its height from the ground
 * probe cast at the end of the step before, gives it to the body and casts again for the next
 * step. Once a frame FollowHead sets the root, the head collider and the capsule by where the eye
 * has come to. So the rig leads and the root lags, and heights within a step must come from the
 * rig.
 */
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/xr/headset.h"
#include "engine/xr/tracked_rig.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/body/avatar_body.h"
#include "game/body/legs/body_animated_locomotion.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/hands/haptics_manager.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_point.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/presentation/screen/screen_flash.h"

namespace qh {
namespace {

constexpr float kStep = Time::kPhysicsStep;
constexpr float kGroundProbeLength = 4.0f;  ///< metres
// The probe reaches further than this, so ground hit at 1 to 4 m still counts as air and the
// player falls towards it.
constexpr float kGroundedDistance = 1.0f;   ///< metres from the probe's origin
constexpr float kHandProbeRadius = 0.025f;
constexpr float kDeadDeceleration = 5.0f;  ///< metres a second, each second

bool LocomotionEnabled() {
    return GameManager::Instance() && GameManager::Instance()->EnableLocomotion;
}

bool ColocationEnabled() {
    return GameManager::Instance() && GameManager::Instance()->EnableColocation;
}

/// Where the feet are as the rig stands at this physics step; the root catches up with it only once a frame.
float FeetHeight(const AvatarPlayer& avatar) {
    // The rig's origin is taken to ride DefaultAvatarHeight above the feet. FollowHead places the
    // root by the same relation, so the two must change together.
    const Ref<TrackedRig> rig = avatar.CameraRig();
    return rig ? rig->GetObject().Position().y - avatar.DefaultAvatarHeight() : avatar.Position().y;
}

}  // namespace

Vec3 AvatarPlayer::Velocity() const {
    if (IsLocalPlayer() && characterRigidbody) return characterRigidbody->Velocity();
    return AvatarBase::Velocity();
}

float AvatarPlayer::MoveVelocitySquared() const {
    // SetupLocomotion finds the body, and MoveFirstPerson calls it for the local player alone;
    // without a body the answer is 0.
    return characterRigidbody ? SqrLength(characterRigidbody->Velocity()) : 0.0f;
}

void AvatarPlayer::OnPhysicsStep() {
    MoveFirstPerson();
}

// Collects the two capsules and the rigid body from the rig. isLocomotionInitialized is set last,
// so it turns true only once all three are found.
void AvatarPlayer::SetupLocomotion() {
    UpdateHandTransforms();
    distanceToNextStep = 1.3f;

    const Ref<TrackedRig> rig = CameraRig();
    Object* rigObject = rig ? &rig->GetObject() : nullptr;
    characterCollider = rigObject ? rigObject->GetComponent<CapsuleCollider>() : nullptr;
    const Ref<Object> head = rigObject ? rigObject->Find("Head Collider") : nullptr;
    headCollider = head ? head->GetComponent<CapsuleCollider>() : nullptr;
    characterRigidbody = rigObject ? rigObject->GetComponent<RigidBody>() : nullptr;
    if (characterCollider) characterCollider->SetEnabled(true);
    if (headCollider) headCollider->SetEnabled(true);

    if (!characterCollider || !headCollider || !characterRigidbody) {
        locomotionUnavailable = true;
        Log::Error("[AvatarPlayer] camera prefab NOT set up correctly for locomotion.  Disabling locomotion");
        // With the switch off, ResetCameraPosition also goes by the spawn position instead of the
        // avatar's own.
        if (GameManager::Instance()) GameManager::Instance()->EnableLocomotion = false;
        return;
    }
    characterRigidbody->SetKinematic(false);
    // ReadGround adds gravity to the velocity itself; the engine's would come on top and double
    // the fall.
    characterRigidbody->useGravity = false;
    characterRigidbody->interpolate = true;
    // The ground probe starts inside the rig's capsule and looks for Walkable alone, so the rig
    // must not lie on that layer.
    rigObject->SetLayer(kRigLayer);

    groundLayers = Layer::Walkable;
    raycastCommand = {.radius = 0.75f * characterCollider->Radius(),
                      .maxDistance = kGroundProbeLength,
                      .layers = groundLayers,
                      .triggers = Triggers::Ignore};
    raycastCommand.ray.direction = kDown;
    handcastCommand = {
        .radius = kHandProbeRadius, .maxDistance = 1.0f, .layers = groundLayers, .triggers = Triggers::Ignore};
    // ReadGround reads these results later in this same step. Empty ones would count as air, and
    // the next grounded step would buzz both hands as a landing.
    SubmitCollisionTraces();
    isLocomotionInitialized = true;
}

void AvatarPlayer::UpdateHandTransforms() {
    const HandID dominant = GameManager::DominantHand();
    const bool swap = GameManager::SwapMovementControllers();
    // A hand that was not found keeps this from returning early, so it is looked for again at each
    // step.
    if (movementHand && turningHand && dominant == lastHandedness && swap == lastSwapControllers) return;
    lastHandedness = dominant;
    lastSwapControllers = swap;
    const HandID other = dominant == HandID::Left ? HandID::Right : HandID::Left;
    // With the right hand dominant, the left stick walks and the right one turns; swapping
    // exchanges the two.
    movementHand = HandController::GetHand(swap ? dominant : other);
    turningHand = HandController::GetHand(swap ? other : dominant);
}

void AvatarPlayer::MoveFirstPerson() {
    if (!IsLocalPlayer() || !Body() || spawnPositionIdx == -1) return;
    if (!isLocomotionInitialized) {
        // Set-up is tried once: a rig that cannot carry the player stays without locomotion.
        if (locomotionUnavailable) return;
        SetupLocomotion();
        if (!isLocomotionInitialized) return;
    } else if (enableIKDebug != lastEnableIKDebug) {
        lastEnableIKDebug = enableIKDebug;
        Body()->SetModelVisibility(enableIKDebug);
        Body()->SetUserIKEnabledDebug(enableIKDebug);
    }
    const Ref<TrackedRig> rig = CameraRig();
    if (!rig || !characterRigidbody) return;
    RigidBody& body = *characterRigidbody;

    const bool locomotion = LocomotionEnabled();
    // Set at each step because the switch can change during play. A kinematic body ignores the
    // forces below, so the rig then stays put.
    body.SetKinematic(!locomotion);
    UpdateHandTransforms();
    Vec2 move = movementHand ? movementHand->GetJoystick() : Vec2(0.0f);
    Vec2 turn = turningHand ? turningHand->GetJoystick() : Vec2(0.0f);
    // The dead lose their sticks, except with colocation, where they go on working.
    if (!locomotion || (IsDead() && !ColocationEnabled())) move = turn = Vec2(0.0f);
    const Ref<BodyAnimatedLocomotion> legs = Body()->locomotion;
    if (IsDead()) {
        body.SetVelocity(MoveTowards(body.Velocity(), kZero, kDeadDeceleration * kStep));
        if (legs) {
            legs->thumbstickMove = false;
            legs->SetRunningWeight(0.0f);
        }
    }

    const bool teleport = GameManager::EnableTeleport();
    if (teleport) {
        move = Vec2(0.0f);
        // The force further down is left out as well, so neither stick nor gravity moves the rig
        // while teleport is on. Turning still works.
        body.SetVelocity(kZero);
    }

    const Ref<Object> source =
        GameManager::HeadSteering() || !movementHand ? rig->centerEyeAnchor : Ref<Object>(movementHand->GetObject());
    Vec3 forward = source ? Flattened(source->Forward()) : kForward;
    Vec3 right = source ? Flattened(source->Right()) : kRight;

    isMoving = Length(move) > 0.01f;
    // The step, not the frame: a held stick then snaps once per delay whatever the display's rate.
    snapTurnCooldown = Length(turn) < 0.2f ? 0.0f : snapTurnCooldown - kStep;

    const float eyeHeight = rig->centerEyeAnchor ? rig->centerEyeAnchor->Position().y - FeetHeight(*this) : 0.0f;
    // Crouching slows the walk. Eyes 1.15 m above the feet give (1.15 - 0.8) / 0.7 = 0.5, so 2.75
    // m/s at full stick before MoveSpeedScalar; at 0.9 m the result of 0.14 is raised to 0.25.
    const float speedFactor = std::max(0.25f, InverseLerp(0.8f, 1.5f, eyeHeight));

    const bool smoothTurning = GameManager::EnableSmoothTurning();
    // Letting the stick go clears the cooldown at once, so separate flicks need not wait for
    // snapTurnDelay. Between 0.2 and 0.7 the cooldown runs on without a turn.
    const bool snapTurn = !smoothTurning && snapTurnCooldown <= 0.0f && std::abs(turn.x) > 0.7f;
    const bool smoothTurn = smoothTurning && std::abs(turn.x) >= 0.05f;
    float forwardAmount = 0.0f;
    float sideAmount = 0.0f;
    if (snapTurn || smoothTurn || isMoving) {
        // Flattening shortens a direction that points up or down; at full length again, looking at
        // the floor does not slow the walk.
        forward = Normalized(forward);
        right = Normalized(right);
        forwardAmount = speedFactor * move.y;
        sideAmount = speedFactor * move.x;
    }
    if (snapTurn) {
        RotateCameraRig(
            FromToRotation(forward, Euler(0.0f, Sign(turn.x) * GameManager::SnapTurnIncrement(), 0.0f) * forward));
        snapTurnCooldown = snapTurnDelay;
    }
    if (legs) {
        // The stream carries the weight, so that the other clients' legs run as these do.
        cachedRunningWeight = Length(move) * speedFactor;
        legs->thumbstickMove = isMoving;
        legs->SetRunningWeight(cachedRunningWeight);
    }

    const Vec3 target =
        isMoving ? (right * sideAmount + forward * forwardAmount) * (GameManager::MoveSpeedScalar() * moveSpeed)
                 : kZero;
    // This smooths the height too, but ReadGround overwrites y in both of its branches. It must
    // therefore run after this line, or ground and gravity would be damped towards 0.
    smoothVel = SmoothDamp(smoothVel, target, smoothVelV, 0.05f, kStep);
    // The stronger of walking and smooth turning counts; a snap turn adds nothing.
    updateVignette(ScreenFlash::vignetteEnabled, std::max(Length(move), smoothTurning ? std::abs(turn.x) : 0.0f));

    CompleteCollisionTraces();
    ReadGround(kStep);
    ReadHandLine();

    // A velocity change disregards mass, so adding the difference brings the body to smoothVel
    // itself instead of piling up speed at each step.
    if (!teleport) body.AddForce(smoothVel - body.Velocity(), ForceMode::VelocityChange);
    if (smoothTurn) {
        body.AddTorque(body.GetObject().Up() * (turn.x * GameManager::SmoothTurnRate() * kStep),
                       ForceMode::VelocityChange);
    }
    ikDebugUpdate();
    SubmitCollisionTraces();
}

void AvatarPlayer::ReadGround(float step) {
    const RaycastHit& ground = traceResults[0];
    const RigidBody& body = *characterRigidbody;
    isGrounded = ground.collider && ground.distance < kGroundedDistance;
    if (isGrounded) {
        if (!lastFrameGrounded) {
            HapticsManager::PlayHaptics("shield_contract", Controller::Left);
            HapticsManager::PlayHaptics("shield_contract", Controller::Right);
        }
        // From the feet at this step: a slow frame holds many steps, and a rise taken from the root, which follows the
        // rig once a frame, would go on lifting the rig through all of them, far above a kerb and onto a board's plank.
        const float rise = (ground.point.y - FeetHeight(*this)) / step * 0.2f;
        // A rise closes a fifth of the gap per step: ground 0.10 m above the feet lifts the rig by
        // 0.02 m in this one. For ground below the feet the faster descent wins, so with a rise of
        // -1 and a body falling at -3 it stays -3, and a fall is not braked early.
        smoothVel.y = rise > 0.0f ? rise : std::min(rise, body.Velocity().y);
        elapsedFallingTime = 0.0f;
    } else {
        // Builds on the body's real speed, so a fall that something has stopped starts again from
        // there.
        smoothVel.y = body.Velocity().y + Physics::kGravity.y * step;
        if (spawnPoint && !spawnPoint->IsAvatarHidden()) {
            elapsedFallingTime += step;
            if (elapsedFallingTime >= fallRespawnThresholdSecs) {
                RespawnAfterFallingOutOfWorld();
                CompleteCollisionTraces();
                // Should the player still be in the air after this, another full two seconds must
                // pass before the next respawn.
                elapsedFallingTime = 0.0f;
            }
        }
    }
    lastFrameGrounded = isGrounded;
}

void AvatarPlayer::ReadHandLine() {
    const bool blocked = bool(traceResults[1].collider);
    if (GameMode::IsType(GameModeType::QuickDraw)) {
        for (const Ref<Hand>& hand : {HandController::GetHand(HandID::Left), HandController::GetHand(HandID::Right)}) {
            if (hand) hand->FenceDryFire = false;
        }
        // Forgetting the verdicts makes a line that is still blocked after this mode count as a
        // change, which sets the flag again.
        handLineBlocked = {};
    } else if (lastHandTested) {
        // Fences set the flag too; the line writes it only when its own verdict changes, so neither undoes the other.
        bool& last = lastHandTested->LeftOrRight() == HandID::Left ? handLineBlocked.left : handLineBlocked.right;
        if (blocked != last) lastHandTested->FenceDryFire = blocked;
        last = blocked;
    }
}

void AvatarPlayer::SubmitCollisionTraces() {
    if (!headCollider || !characterCollider) return;
    // The point lies 0.6 m down the head's own axis, so it shifts sideways as the head leans.
    // FollowHead centres the capsule on the same point; the two must agree, or the probe would
    // look beside the capsule.
    const Vec3 below = headCollider->GetObject().TransformPoint({0.0f, -0.6f, 0.0f});
    raycastCommand.radius = 0.75f * characterCollider->Radius();
    // Adding the radius starts the sphere's lowest point suspension + 0.1 above the feet, 0.3 m by
    // default, however wide the capsule is. Ground slightly higher than the feet is thus still met
    // from above.
    raycastCommand.ray.origin = {below.x, FeetHeight(*this) + 0.75f * characterCollider->Radius() + suspension + 0.1f,
                                 below.z};

    // The hands take turns, the left one first, so while both yield an aim each is tested every
    // second step.
    const bool right = lastHandTested && lastHandTested->LeftOrRight() == HandID::Left;
    const HandController::Aim aim = HandController::GetWeaponMuzzleOrHandTransform(right);
    if (aim.hand && aim.transform) {
        lastHandTested = aim.hand;
        const Vec3 eye = CameraTracker::position();
        const Vec3 toTarget = aim.transform->Position() - eye;
        handcastCommand.ray = {eye, Normalized(toTarget)};
        // The line ends at the muzzle or hand, so that a wall beyond it does not count as
        // blocking.
        handcastCommand.maxDistance = Length(toTarget);
    }
    traceCommands = {raycastCommand, handcastCommand};
    // A cast costs less than a thread, so the batch runs now; the next step reads it, as it would a job's.
    Physics::CastBatch(traceCommands, traceResults);
    traceInFlight = true;
}

void AvatarPlayer::CompleteCollisionTraces() {
    // The casts are already done when CastBatch returns, so there is nothing to wait for;
    // traceResults keeps the last hits.
    traceInFlight = false;
}

void AvatarPlayer::RotateCameraRig(Quat rotation) {
    const Ref<TrackedRig> rig = CameraRig();
    if (!rig || !rig->centerEyeAnchor) return;
    Object& rigObject = rig->GetObject();
    const Vec3 eyeBefore = rig->centerEyeAnchor->Position();
    rigObject.SetRotation(rigObject.Rotation() * rotation);
    // The rig turns about its own origin, which swings an eye that stands away from it: one 1 m in
    // front would end up 1 m to the side after a quarter turn. The eye is read again after the
    // rotation, and the shift puts it back where it was.
    rigObject.SetPosition(rigObject.Position() + eyeBefore - rig->centerEyeAnchor->Position());
}

void AvatarPlayer::updateVignette(bool enable, float strength) {
    // Damped by the physics step, since MoveFirstPerson calls this once in each; calling it per
    // frame would alter the fade.
    dampedVignetteStrength =
        SmoothDamp(dampedVignetteStrength, Clamp01(strength) * maxEffect, _vignetteSlew, smoothTime, kStep);
    OnShowVignette.Raise(enable, dampedVignetteStrength);
}

void AvatarPlayer::ikDebugUpdate() {
    if (!enableIKDebug || !Body()) return;
    AvatarBody& body = *Body();
    const std::pair<Ref<Object>, Ref<Object>> pairs[] = {{centerEyeAnchor, body.centerEyeProxy},
                                                         {leftHandAnchor, body.leftHandProxy},
                                                         {rightHandAnchor, body.rightHandProxy}};
    for (const auto& [anchor, proxy] : pairs) {
        if (anchor && proxy) proxy->SetPose(anchor->Position(), anchor->Rotation());
    }
}

void AvatarPlayer::FollowHead() {
    const Ref<TrackedRig> rig = CameraRig();
    if (!rig || !rig->centerEyeAnchor || !characterRigidbody || !headCollider || !characterCollider) return;
    const Object& rigObject = rig->GetObject();
    const Object& eye = *rig->centerEyeAnchor;
    Object& root = GetObject();

    // The local player's eye height is 0 when tracking starts on the floor.
    const float floor = DefaultAvatarHeight();
    const Vec3 delta = Vec3(eye.Position().x, rigObject.Position().y - floor, eye.Position().z) - root.Position();
    root.SetPosition(root.Position() + delta);
    const Ref<Object> model = Body() ? Body()->Model() : nullptr;
    for (Object& child : root.Children()) {
        // The children give back the root's move and so keep their place in the world. The model
        // alone is also set to the root's height, so that it stands at the feet.
        child.SetPosition(child.Position() - delta);
        if (&child == model.Get()) child.SetLocalPosition({child.LocalPosition().x, 0.0f, child.LocalPosition().z});
    }

    Object& head = headCollider->GetObject();
    head.SetPosition(eye.Position());
    // The collider follows three quarters of the head's tilt: 60 degrees from the root become 45.
    // The cap of 89 keeps its lower end below the head while the root is upright, which the point
    // 0.6 m down relies on.
    const Quat lean = Slerp(root.Rotation(), eye.Rotation(), 0.75f);
    head.SetRotation(RotateTowards(root.Rotation(), lean, 89.0f));

    characterCollider->SetHeight(1.3f - suspension);
    const Vec3 below = rigObject.InverseTransformPoint(head.TransformPoint({0.0f, -0.6f, 0.0f}));
    const float lift = 0.65f - floor;
    // The rig's origin is floor above the feet, hence the subtraction. With a suspension of 0.2
    // the capsule is 1.1 m high and centred 0.75 m above the feet, so it spans 0.2 to 1.3 m. Low
    // kerbs pass under it, and ReadGround lifts the rig onto them.
    characterCollider->SetCenter({below.x, suspension * 0.5f + lift, below.z});
}

}  // namespace qh
