#pragma once

#include "engine/animation/animation_event.h"
#include "engine/animation/animator.h"

namespace qh {

class MonsterBase;
class NavAgent;

/// On a monster's animated model: moves the monster by the animation's root motion, drags the agent after it, and
/// hands the animation events to the monster. The events fire on every client that plays the animation.
class MonsterAnimator : public Component, public RootMotionHandler {
public:
    static void Describe(Type<MonsterAnimator>& type);

    void OnAnimatorMove() override;

    void AE_Footstep();
    void AE_BodyFall();
    void AE_TraversalFinished();
    void AE_PlayEffect(const std::string& effect);
    void AE_SpawnObject(const AnimationEvent& event);
    void AE_Dissolve();
    void AE_DissolveIn();
    void AE_EnableAiming();
    void AE_DisableAiming();
    void AE_Attack();
    void AE_PreAttack();
    /// Accepted and ignored.
    void AE_Ignored() {}
    void AE_IgnoredText(const std::string& /*value*/) {}
    void AE_IgnoredNumber(float /*value*/) {}

    Ref<MonsterBase> monster;
    Ref<Animator> animator;
    Ref<NavAgent> navAgent;

protected:
    void OnCreate() override;
};

}  // namespace qh
