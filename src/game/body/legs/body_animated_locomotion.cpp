/*
 * Turns the head target's motion into leg animation and draws the model along beneath it. Each
 * late update places a centre point near the head, moves the model toward it, and adds the
 * remaining gap to the smoothed velocity to get a step vector. That vector decides whether the
 * legs step, how fast the animator plays and which way it blends, while the crouch weight sets the
 * solver's spine. Weights carry over between frames, so order matters: the model moves by the
 * previous frame's stepping weights. Initiate, or OnRespawn in its place, must run first.
 */
#include "game/body/legs/body_animated_locomotion.h"

#include "engine/animation/animator.h"
#include "engine/animation/ik/full_body_ik.h"
#include "engine/navigation/nav_agent.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/body/avatar_body.h"
#include "game/body/legs/body_param.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_point.h"

namespace qh {
namespace {

// Between the two heights a bot keeps its stance, so a head at about 1.3 m does not make it
// flicker.
constexpr float kBotStandHeight = 1.4f;   ///< metres of head above the model, above which a crouching bot stands
constexpr float kBotCrouchHeight = 1.2f;  ///< and below which a standing bot crouches
constexpr float kBotStanceDelaySecs = 2.0f;
constexpr float kCrouchSmoothTime = 0.25f;
constexpr float kThumbstickSmoothTime = 0.1f;
constexpr float kRunningSmoothTime = 0.1f;
constexpr float kMovingSmoothTime = 0.2f;
constexpr float kHandHeightShare = 0.4f;  ///< of the head's height, below the head, at which hands count as lowered
constexpr Vec3 kWalkOffset{0.0f, 0.0f, -0.1f};
constexpr Vec3 kRunOffset{0.0f, 0.0f, -0.2f};
constexpr float kRespawnSettleSecs = 1.0f;
constexpr float kRespawnPoseSecs = 0.3f;
constexpr float kTurnDeadZone = 0.1f;  ///< of a full turn

/// Weights that have all but arrived land exactly, so that none creeps past its range.
float Snapped(float weight) {
    if (weight < 0.001f) return 0.0f;
    if (weight > 0.999f) return 1.0f;
    return weight;
}

}  // namespace

void BodyAnimatedLocomotion::Describe(Type<BodyAnimatedLocomotion>& type) {
    QH_FIELDS(type, distanceMlp, smoothTime, velocityAdd, velocitySmoothTime, animatorSpeedByDistance, walkBwdSpeedMlp,
              thumbStickMoveSpeedMlp, stepLengthByDistance, stepLengthMlp, startMoveDistanceThreshold,
              startMoveVelocityThreshold, increaseStartMoveThresholdsByHandHeight, maxDistanceFromHMD, headForwardAxis,
              positionOffset, lerpPosition);
}

void BodyAnimatedLocomotion::Initiate(Ref<Animator> withAnimator, Ref<FullBodyIK> solver, Ref<AvatarBody> body) {
    animator = withAnimator;
    ik = solver;
    trackedBody = body;
    isBot = GetComponentInParent<AvatarBot>() != nullptr;
    isNavMeshAgent = body && body->GetComponent<NavAgent>();
    animator->applyRootMotion = !isNavMeshAgent;

    // Without this the first update would measure its velocity from the world origin.
    lastCOM = GetCOM();
    height = ik->Bones()[HumanoidBone::Head]->Position().y - ik->Position().y;
    if (animator->GetObject().IsActive()) animator->Play(BodyState::Body_Idle_Bot, 0);
    initiated = true;
}

void BodyAnimatedLocomotion::OnRespawn(Ref<SpawnPoint> spawnPoint) {
    if (!initiated) {
        const Ref<Object> parent = GetObject().Parent();
        Initiate(GetComponent<Animator>(), GetComponent<FullBodyIK>(),
                 parent ? parent->GetComponent<AvatarBody>() : nullptr);
    }
    lastRespawnTime = Time::Now();
    isCrouching = isBot && GameMode::IsValid() && GameMode::Get()->BotsRespawnCrouched();
    crouch = isCrouching ? 1.0f : 0.0f;

    Model()->SetPosition(spawnPoint->Position());
    // Both are reread after the move and start equal, so the model's jump to the spawn point does
    // not count as speed.
    com = lastCOM = GetCOM();
    velocitySmooth = kZero;
    hYNormalized = acceleration = isMovingWeight = 0.0f;
    isMoving = false;

    if (!animator->GetObject().IsActive()) return;
    animator->SetFloat(BodyParam::Body_Crouch, crouch);
    animator->Play(BodyState::Body_Idle_Bot, 0);
    animator->Step(kRespawnPoseSecs);
}

Vec3 BodyAnimatedLocomotion::GetCOM() const {
    return ik->spine.headTarget->Position() + Model()->Rotation() * rootOffset;
}

Ref<Object> BodyAnimatedLocomotion::Model() const {
    return trackedBody ? trackedBody->currentModel() : Ref<Object>(GetObject());
}

void BodyAnimatedLocomotion::OnLateFrame() {
    LateUpdate();
}

void BodyAnimatedLocomotion::LateUpdate() {
    if (!initiated || !animator->GetObject().IsActive()) return;
    if (trackedBody && !trackedBody->isAlive && !trackedBody->ghostEnabled) return;

    const float secs = Time::Delta();
    Object& model = *Model();
    const Object& headTarget = *ik->spine.headTarget;
    const bool nextIsIdle = animator->NextState(0).IsName(BodyState::Body_Idle_Bot);

    // For its first 2 s a bot keeps the stance it spawned with.
    if (isBot && Time::Now() - lastRespawnTime >= kBotStanceDelaySecs) {
        const float head = headTarget.Position().y - model.Position().y;
        if (isCrouching && head > kBotStandHeight)
            isCrouching = false;
        else if (!isCrouching && head < kBotCrouchHeight)
            isCrouching = true;
    }
    if (isCrouching) runningWeightOverride = 0.0f;
    const float v = Length(velocitySmooth);

    crouch = SmoothDamp(crouch, isCrouching ? 1.0f : 0.0f, crouchV, kCrouchSmoothTime, secs);
    thumbstickMoveWeight = Snapped(
        SmoothDamp(thumbstickMoveWeight, thumbstickMove ? 1.0f : 0.0f, thumbstickMoveV, kThumbstickSmoothTime, secs));
    // Without the stick, a standing body restarts the weight from its speed each frame, 0.4 at 2
    // m/s, and the damping then takes it one step toward the override.
    if (!thumbstickMove && !isCrouching) runningWeight = Lerp(0.0f, 1.0f, 0.2f * v);
    runningWeight = Snapped(SmoothDamp(runningWeight, runningWeightOverride, runningV, kRunningSmoothTime, secs));

    rootOffset = Lerp(kWalkOffset, kRunOffset, runningWeight);
    if (positionOffset != kZero) rootOffset += model.Rotation() * positionOffset;
    animator->SetFloat(BodyParam::Body_Run, runningWeight);
    com = GetCOM();

    if (lerpPosition) MoveModel(v, secs);
    dirSmooth = SmoothDamp(dirSmooth, Flattened(com - model.Position()), dirV, smoothTime, secs);
    dir = dirSmooth * distanceMlp;

    // Raised hands mean the player is busy with them, and leaning is not yet a step.
    const float handY = (ik->leftArm.target->Position().y + ik->rightArm.target->Position().y) * 0.5f;
    const float lowered = kHandHeightShare * height;
    // With a height of 1.5 m, lowered is 0.6. Hands 0.2 m below the head give 0.4 raised, or 0.67
    // of the range; hands 0.6 m or more below it give 0.
    const float raised = Clamp(handY - headTarget.Position().y + lowered, 0.0f, lowered);
    hYNormalized = lowered > 0.0f ? raised / lowered : 0.0f;

    const Vec3 velocity = secs > 0.0f ? (com - lastCOM) / secs : kZero;
    lastCOM = com;
    velocitySmooth = SmoothDamp(velocitySmooth, Flattened(velocity), velocitySmoothV, velocitySmoothTime, secs);

    // Raised hands damp the velocity only while the legs stand: 0.67 at the default 0.3 leaves a
    // factor of 0.8.
    const float handDamping =
        isMoving ? 1.0f : Lerp(1.0f, 1.0f - hYNormalized, increaseStartMoveThresholdsByHandHeight);
    dir += velocitySmooth * velocityAdd * handDamping;
    dir.y = 0.0f;

    const Vec3 local = Inverse(model.Rotation()) * dir;
    distance = Length(local);
    const Vec3 along = Normalized(local);
    const float right = along.x;
    const float fwd = along.z;

    // Replaces the offset used for com above. GetCOM answers with this one until the next update:
    // 0.2 m back when upright, none in a full crouch.
    rootOffset = Lerp(kRunOffset, kZero, crouch);
    animator->SetFloat(BodyParam::Body_Crouch, crouch);
    ApplySpineSettings();
    // Steps to the left are mirrored. Within about 37 degrees of straight back the sides swap.
    animator->SetBool(BodyParam::Body_Mirror, fwd < -0.8f ? right > 0.0f : right < 0.0f);

    UpdateStepping(nextIsIdle, raised, secs);

    const Vec3 facing = headTarget.Rotation() * headForwardAxis;
    const Vec3 inModel = Inverse(model.Rotation()) * Vec3(facing.x, 0.0f, facing.z);
    // A fraction of a full turn: a head 90 degrees to the right gives 0.25, which reaches the
    // animator as 0.5 once smoothed. Less than 36 degrees counts as facing ahead.
    const float heading = std::atan2(inModel.x, inModel.z) * kRadToDeg / 360.0f;
    turn = Lerp(turn, std::abs(heading) < kTurnDeadZone ? 0.0f : heading, 3.0f * secs);
    animator->SetFloat(BodyParam::Body_Turn, 2.0f * turn);

    const float backwards = 1.0f + std::max(-fwd, 0.0f) * walkBwdSpeedMlp;
    const float stickSpeed = Lerp(1.0f, thumbStickMoveSpeedMlp, thumbstickMoveWeight);
    // With the default values, a distance of 0.5 gives 1.3, doubled to 2.6 straight backwards, or
    // 1.82 if the stick also drives it. A body at rest plays at 1.
    animator->speed = Lerp(1.0f, animatorSpeedByDistance.Evaluate(distance) * backwards * stickSpeed, isMovingWeight);

    const float stepLength = stepLengthByDistance.Evaluate(distance) * stepLengthMlp;
    animator->SetFloat(BodyParam::Body_Horizontal, stepLength * local.x);
    animator->SetFloat(BodyParam::Body_Vertical, stepLength * local.z);

    const float settling = 1.0f - std::min(Time::Now() - lastRespawnTime, kRespawnSettleSecs);
    // ApplySpineSettings has rewritten these fields this frame, so the blend does not pile up.
    // Half a second after a respawn, a standing position stiffness of 0.88 becomes 0.79.
    if (settling > 0.0f) {
        FullBodyIK::Spine& spine = ik->spine;
        spine.maintainPelvisPosition = Lerp(spine.maintainPelvisPosition, 0.0f, settling);
        spine.bodyPositionStiffness = Lerp(spine.bodyPositionStiffness, 0.7f, settling);
        spine.bodyRotationStiffness = Lerp(spine.bodyRotationStiffness, 0.5f, settling);
    }
}

void BodyAnimatedLocomotion::MoveModel(float v, float secs) {
    Object& model = *Model();
    const Vec3 goal(com.x, model.Position().y, com.z);
    // The share of the gap closed grows with speed, so a still head does not drag the model: at 2
    // m/s and a 0.01 s frame it is a tenth, scaled by the weight.
    Vec3 position = Lerp(model.Position(), goal, 5.0f * v * secs * std::max(acceleration, isMovingWeight));
    position = Lerp(position, goal, 5.0f * v * secs * thumbstickMoveWeight);
    const Vec3 away = Flattened(com - position);
    const float metres = Length(away);
    // Whatever gap the blends left is cut to the limit: 0.8 m against 0.5 moves the model 0.3 m.
    // The test against 0 guards the division.
    if (metres > 0.0f && metres > maxDistanceFromHMD) position += away / metres * (metres - maxDistanceFromHMD);
    model.SetPosition(position);
}

void BodyAnimatedLocomotion::ApplySpineSettings() {
    FullBodyIK::Spine& spine = ik->spine;
    spine.rootHeadingOffset = Lerp(0.0f, -80.0f, crouch);
    spine.maintainPelvisPosition = Lerp(0.1f, 1.0f, crouch * (1.0f - thumbstickMoveWeight));
    spine.positionWeight = isNavMeshAgent ? 0.0f : 1.0f;
    spine.bodyPositionStiffness = Lerp(0.88f, 0.0f, crouch);
    spine.bodyRotationStiffness = Lerp(0.085f, 0.0f, crouch);
    spine.moveBodyBackWhenCrouching = Lerp(0.5f, 0.0f, crouch);
}

void BodyAnimatedLocomotion::UpdateStepping(bool nextIsIdle, float raised, float secs) {
    const float levelSpeed = Length(Flattened(velocitySmooth));
    float distanceThreshold = startMoveDistanceThreshold;
    float velocityThreshold = startMoveVelocityThreshold;
    // Stopping takes lower limits than starting, by default 0.27 m and 0.15 m/s against 0.3 and
    // 0.3, so the legs do not stutter near the edge. Raised hands then add the same amount to
    // both.
    if (isMoving) {
        distanceThreshold *= stopMoveDistanceBuffer;
        velocityThreshold *= stopMoveVelocityBuffer;
    }
    const float byHands = raised * height * increaseStartMoveThresholdsByHandHeight;
    distanceThreshold += byHands;
    velocityThreshold += byHands;

    // Either measure starts the steps; stopping needs both below their limits and the stick's
    // weight at 0.5 or less.
    if (!isMoving) {
        isMoving = distance >= distanceThreshold || levelSpeed >= velocityThreshold;
    } else if (distance < distanceThreshold && levelSpeed < velocityThreshold && thumbstickMoveWeight <= 0.5f) {
        isMoving = false;
    }
    isMovingWeight = SmoothDamp(isMovingWeight, isMoving ? 1.0f : 0.0f, isMovingWeightV, kMovingSmoothTime, secs);
    // Also held up while idle is the next state, so the model goes on catching up as the legs come
    // to rest. It takes 0.1 s from 0 to 1.
    acceleration = MoveTowards(acceleration, isMoving || nextIsIdle ? 1.0f : 0.0f, 10.0f * secs);
    animator->SetBool(BodyParam::Body_IsMoving, isMoving);

    ik->spine.maxRootAngle = Lerp(isNavMeshAgent ? 15.0f : 45.0f, 0.0f, isMovingWeight);
}

}  // namespace qh
