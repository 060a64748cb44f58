#include "game/ai/skeletons/skeleton.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/animation/ragdoll/ragdoll_behaviour.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "game/ai/skeletons/skeleton_manager.h"

namespace qh {

void Skeleton::Describe(Type<Skeleton>& type) {
    QH_FIELDS(type, animator, ragdollController, ragdollBehaviour, moveSpeed, oneLegSpeedMlp, leftLeg, rightLeg);
    QH_METHODS(type, AttackHandLeft, AttackHandRight, AttackHands);
}

void Skeleton::OnStart() {
    if (const Ref<SkeletonManager> manager = SkeletonManager::Instance()) {
        ++manager->skeletons;
        counted = true;
    }
    if (ragdollController) ragdollController->OnMuscleRemoved.Subscribe(this, &Skeleton::OnMuscleRemoved);
    r = GetComponent<RigidBody>();
    if (ragdollController) {
        // The bones are bound to what draws them while all are there, since a broken-off bone leaves the ragdoll.
        for (const Ref<SkinnedMeshRenderer>& drawn :
             ragdollController->GetComponentsInChildren<SkinnedMeshRenderer>(Inactive::Include)) {
            drawn->Bones();
        }
        // The walker's own body stands where its bones are, and must not shove them off.
        for (const Ref<Collider>& own : GetComponents<Collider>()) {
            for (const Ref<Collider>& bone : ragdollController->GetComponentsInChildren<Collider>()) {
                Physics::IgnoreCollision(*own, *bone);
            }
        }
    }
    if (!target) {
        const Ref<Camera> camera = Camera::Main();
        target = camera ? Ref<Object>(&camera->GetObject()) : nullptr;
    }
}

void Skeleton::OnDestroy() {
    if (!counted) return;
    counted = false;
    if (const Ref<SkeletonManager> manager = SkeletonManager::Instance()) --manager->skeletons;
}

void Skeleton::OnFrame() {
    if (ragdollController && ragdollController->Muscles().empty()) {
        // Nothing is left of it: the whole rig goes, and frees its place.
        const Ref<Object> parent = GetObject().Parent();
        Destroy(parent ? parent : Ref<Object>(&GetObject()));
        OnDestroy();
        return;
    }
    if (ragdollBehaviour && ragdollBehaviour->State() != RagdollState::Pinned) {
        a = 0.0f;
        aR = 0.01f;
        return;
    }
    if (!target) return;
    const float dt = Time::Delta();
    // It keeps its distance from the player's head, and turns only about the vertical.
    const Vec3 toTarget = target->Position() - Position();
    const float distance = Length(toTarget);
    isMoving = isMoving ? distance > 2.4f : distance > 2.7f;
    a = SmoothDamp(a, isMoving ? 1.0f : 0.0f, aV, 0.25f, dt);
    const int legs = LegsLeft();
    const float factor = legs == 2 ? 1.0f : legs == 1 ? oneLegSpeedMlp : 0.0f;
    if (r) r->SetVelocity(Forward() * moveSpeed * a * factor);
    if (animator) {
        animator->SetFloat("Forward", a);
        animator->SetFloat("Legs", float(legs));
        animator->SetBool("IsFighting", !isMoving);
    }
    // Slow to turn just after getting up, quicker as it finds its feet.
    aR = SmoothDamp(aR, 1.0f, arV, 0.25f, dt);
    const float wanted = std::atan2(toTarget.x, toTarget.z) * kRadToDeg;
    angle = std::atan2(Forward().x, Forward().z) * kRadToDeg;
    angle = SmoothDampAngle(angle, wanted, angleV, 0.3f / std::max(aR, 0.01f), dt);
    GetObject().SetRotation(AngleAxis(angle, kUp));
}

void Skeleton::OnMuscleRemoved(Muscle& muscle) {
    const Ref<SixAxisJoint> joint = muscle.GetJoint();
    if (joint && std::ranges::find(leftLeg, joint) != leftLeg.end()) leftLegRemoved = true;
    if (joint && std::ranges::find(rightLeg, joint) != rightLeg.end()) rightLegRemoved = true;
    // On every bone lost, not only on the leg: a legless skeleton that loses more crawls on for ten seconds more.
    if (LegsLeft() == 0) {
        if (ragdollController) {
            ragdollController->pinWeight = 0.0f;
            ragdollController->muscleWeight = 0.1f;
        }
        if (ragdollBehaviour) {
            ragdollBehaviour->SetEnabled(false);
            ragdollBehaviour->SetColliders(true);
        }
        if (animator) animator->CrossFadeSecs("Special Movements", 0.3f);
        Kill(10.0f);
    } else if (LegsLeft() == 1 && ragdollBehaviour) {
        ragdollBehaviour->Unpin();
    }
    if (muscle.group == MuscleGroup::Spine) Kill(3.0f);
    if (muscle.group == MuscleGroup::Head && ragdollBehaviour && ragdollBehaviour->IsEnabled()) {
        ragdollBehaviour->Unpin();
    }
}

void Skeleton::Kill(float delay) {
    StopRoutines();
    StartRoutine(KillAfter(delay));
}

Routine Skeleton::KillAfter(float delay) {
    if (ragdollBehaviour) ragdollBehaviour->Unpin();
    co_await Seconds(delay);
    if (ragdollController && !ragdollController->Muscles().empty()) {
        ragdollController->RemoveMuscle(ragdollController->Muscles().front());
    }
}

}  // namespace qh
