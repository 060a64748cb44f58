/*
 * Animates a character late in each frame. Solver weights ease towards 1 while a target is set and
 * towards 0 without one, and a smoothed look point follows the target plus the current glance;
 * look-at is then solved before the hands. A character without a look-at solver has its eye bones
 * turned directly. OnCreate prepares this by disabling the solvers' own updates, storing the eyes'
 * rest rotations and checking that the face can blink.
 */
#include "game/ai/npcs/npc.h"

#include "engine/animation/animator.h"
#include "engine/animation/ik/aim_ik.h"
#include "engine/animation/ik/look_at_ik.h"
#include "engine/base/math/random.h"
#include "engine/render/assets/mesh.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "game/core/game_utils.h"
#include "game/hands/grabbable.h"

namespace qh {
namespace {

constexpr float kCrossFadeSecs = 0.25f;
constexpr float kLookFollowRate = 5.0f;  ///< per second, of the look point towards its target
constexpr float kLidRate = 20.0f;        ///< per second
constexpr float kShutSecs = 0.1f;

float Between(Vec2 range) {
    return Random::Range(range.x, range.y);
}

}  // namespace

void NPC::Describe(Type<NPC>& type) {
    QH_FIELDS(type, characterMesh, leftEyeBlendIdx, rightEyeBlendIdx, enableEyeBlink, leftEye, rightEye,
              eyeOffsetAngles, enableEyeGlancing, glanceVariance, glanceTimerVariance, lookAwayTimerVariance,
              blendWeighting, leftHandTransform, rightHandTransform, lookAtTarget, rotateToTarget, turnRate,
              leftHandTarget, rightHandTarget);
}

Vec3 NPC::LookAtEyesOffset() const {
    return lookAtIK ? lookAtIK->eyesOffset : kZero;
}

void NPC::SetLookAtEyesOffset(Vec3 offset) {
    if (lookAtIK) lookAtIK->eyesOffset = offset;
}

void NPC::PlayAnim(std::string_view animStateName) {
    if (animator) animator->CrossFadeSecs(animStateName, kCrossFadeSecs);
}

void NPC::OnCreate() {
    thisTransform = &GetObject();
    animator = GetComponentInChildren<Animator>(Inactive::Include);
    blinker = Random::Range(1.5f, 4.0f);

    lookAtIK = GetComponent<LookAtIK>();
    // A solver that does not aim the left hand's transform counts as the right hand's, and a later
    // match replaces an earlier one.
    for (const Ref<AimIK>& solver : GetComponentsInChildren<AimIK>(Inactive::Include)) {
        (solver->aimTransform == leftHandTransform ? leftHandAimIK : rightHandAimIK) = solver;
        solver->SetEnabled(false);
    }
    // Every solver is run by hand late in the frame, once its weight has been eased.
    if (lookAtIK) {
        lookAtIK->SetEnabled(false);
        lookAtIK->bodyWeight = 0.25f;
        lookAtIK->headWeight = 0.5f;
        lookAtIK->eyesWeight = 1.0f;
    }
    if (leftEye) originalLeftEyeRotation = leftEye->LocalRotation();
    if (rightEye) originalRightEyeRotation = rightEye->LocalRotation();

    const Mesh* mesh = characterMesh ? characterMesh->GetMesh().get() : nullptr;
    const int shapes = mesh ? int(mesh->blendShapes.size()) : 0;
    // Indices count from 0, so the default lids 6 and 7 need a mesh with at least 8 shapes. One
    // index out of range turns blinking off for both eyes.
    if (shapes == 0 || leftEyeBlendIdx >= shapes || rightEyeBlendIdx >= shapes) enableEyeBlink = false;
}

void NPC::OnLateFrame() {
    const float dt = Time::Delta();
    // The share of the remaining gap closed this frame: at 60 frames a second and the default rate
    // of 15 it is 0.25.
    const float step = dt * blendWeighting;
    const bool teleporting = animator && animator->CurrentState(0).IsName("Teleport");
    // While teleporting, only the look-at weight changes. Hand weights and points hold their
    // values, and glancing, turning and blinking pause, but the solvers below still run.
    if (teleporting) {
        if (lookAtIK) lookAtIK->weight = Lerp(lookAtIK->weight, 0.0f, step);
    } else {
        TrackHand(leftHandAimIK, leftHandTarget, step);
        TrackHand(rightHandAimIK, rightHandTarget, step);
        if (lookAtTarget) {
            if (enableEyeGlancing) Glance();
            const Vec3 desired = lookAtTarget->TransformPoint(lookAtOffset + glanceOffset);
            targetPosition = Lerp(targetPosition, desired, dt * kLookFollowRate);
            if (lookAtIK) {
                lookAtIK->weight = Lerp(lookAtIK->weight, 1.0f, step);
                // Eased towards a point that is itself smoothed, so the solver trails the target
                // through two filters.
                lookAtIK->targetPosition = Lerp(lookAtIK->targetPosition, targetPosition, step);
            } else {
                AimEyes(targetPosition);
            }
            if (rotateToTarget) GameUtils::RotateTowardsPosition(*thisTransform, targetPosition, turnRate, false, true);
        } else if (lookAtIK) {
            lookAtIK->weight = Lerp(lookAtIK->weight, 0.0f, step);
        } else {
            // Zero asks AimEyes for the rest pose rather than for a point to look at.
            AimEyes(kZero);
        }
        if (enableEyeBlink) Blink();
    }
    if (lookAtIK) lookAtIK->Solve();
    if (leftHandAimIK) leftHandAimIK->Solve();
    if (rightHandAimIK) rightHandAimIK->Solve();
}

void NPC::TrackHand(Ref<AimIK> solver, Ref<Object> target, float step) {
    if (!solver) return;
    // When the target goes, the solver keeps its last point while the weight fades, so the hand
    // eases out of its pose from there.
    if (target) solver->targetPosition = Lerp(solver->targetPosition, target->Position(), step);
    solver->weight = Lerp(solver->weight, target ? 1.0f : 0.0f, step);
}

void NPC::Glance() {
    if (glanceTimer > 0.0f) {
        glanceTimer -= Time::Delta();
        return;
    }
    // The new phase's length is added to the expired timer, so that an overshoot is paid back.
    if (lookAway) {
        glanceTimer += Between(glanceTimerVariance);
        glanceOffset = kZero;
        lookAway = false;
    } else {
        // A timer that ran out at -0.02 s and draws a 0.5 s glance is left with 0.48 s.
        glanceTimer += Between(lookAwayTimerVariance);
        const float x = Between(glanceVariance);
        const float y = Between(glanceVariance);
        // The vertical draw is doubled: the default range gives up to 0.1 m sideways and 0.2 m up
        // or down.
        glanceOffset = Vec3(x, 2.0f * y, 0.0f);
        lookAway = true;
    }
}

void NPC::AimEyes(Vec3 point) {
    for (const auto& [eye, rest] :
         {std::pair{leftEye, originalLeftEyeRotation}, {rightEye, originalRightEyeRotation}}) {
        if (!eye) continue;
        if (point == kZero) {
            eye->SetLocalRotation(rest);
        } else {
            eye->SetRotation(LookRotation(Normalized(point - eye->Position())) * Euler(eyeOffsetAngles));
        }
    }
}

// `timer` counts up to `blinker`, the length of the current phase. `weight` is the lids' goal, and
// `transweight` is the eased value that the mesh gets.
void NPC::Blink() {
    timer += Time::Delta();
    if (timer >= blinker) {
        if (weight == 0) {
            weight = 100;
            blinker = kShutSecs;
            timer = 0.0f;
        } else if (weight == 100) {
            weight = 0;
            timer = 0.0f;
            // About one open phase in nine is short.
            blinker = Random::Range(Random::Range(0, 80) < 71 ? 1.5f : 0.5f, 4.0f);
        }
    }
    // At 60 frames a second a third of the gap closes each frame, so shutting starts 0, 33, 55.
    // Cutting to a whole number lets opening lids arrive at exactly 0.
    transweight = int(Lerp(float(transweight), float(weight), Time::Delta() * kLidRate));
    // The left index alone decides whether either lid is written.
    if (leftEyeBlendIdx == -1 || !characterMesh) return;
    characterMesh->SetBlendShapeWeight(leftEyeBlendIdx, float(transweight));
    characterMesh->SetBlendShapeWeight(rightEyeBlendIdx, float(transweight));
}

}  // namespace qh
