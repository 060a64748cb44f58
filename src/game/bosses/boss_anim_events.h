#pragma once

#include <string>

#include "engine/animation/animation_event.h"
#include "engine/animation/animator_state.h"
#include "engine/scene/component.h"

namespace qh {

class Boss;

/// On a boss's model beside its animator: the clips' "AE_" events, passed to the boss. They run on every client
/// that plays the clip; the authority still decides what damage follows.
class BossAnimEvents : public Component {
public:
    static void Describe(Type<BossAnimEvents>& type);

    void AE_Footstep();
    void AE_BodyFall();
    void AE_UpdateTargetFacing();
    void AE_PlayEffect(const std::string& effect);
    void AE_StopEffect(const std::string& effect);
    /// Copies of the event's template, local to this client.
    void AE_SpawnObject(const AnimationEvent& event);
    void AE_BeginInvulnerability(float secs);
    void AE_Suicide();
    void AE_EnableWeaponPhantom(const std::string& phantom);
    void AE_DisableWeaponPhantom(const std::string& phantom);
    void AE_FootstepLeft();
    void AE_FootstepRight();
    /// Out over the event's seconds; destroyed afterwards unless its int is not 0.
    void AE_Dissolve(const AnimationEvent& event);
    void AE_DissolveIn(const AnimationEvent& event);
    void AE_SetVisualState(const std::string& state);
    void AE_EnableAimPoser(const AnimationEvent& event);
    void AE_DisableAimPoser(const AnimationEvent& event);

    Ref<Boss> m_EventListener;

protected:
    void OnCreate() override;
};

/// The combat events of a boss's clips.
class CombatAnimEvents : public Component {
public:
    static void Describe(Type<CombatAnimEvents>& type);

    void AE_LaunchProjectile(const AnimationEvent& event);
    void AE_EnableWeaponPhantom(const AnimationEvent& event);
    void AE_DisableWeaponPhantom(const AnimationEvent& event);

    Ref<Boss> m_EventListener;

protected:
    void OnCreate() override;
};

/// On an animator state: draws an integer parameter afresh each time the state is entered.
class BossAnimatorStateScript : public StateScript {
public:
    static void Describe(Type<BossAnimatorStateScript>& type);

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& info, int layer) override;

    std::string VariableNameToRandomize;
    int RandRangeMax = 0;
};

}  // namespace qh
