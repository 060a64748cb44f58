#pragma once

#include "engine/scene/component.h"

namespace qh {

class JudgeBossBehavior;

/// On the Judge's animated model: the events of his clips, passed to the behaviour in its parents.
class JudgeBossAnimEvents : public Component {
public:
    static void Describe(Type<JudgeBossAnimEvents>& type);

    void AE_Appear_Judge();
    void AE_Vanish_Judge();
    void AE_StartJudgment_Judge();
    void AE_PlayGavelSFX_Judge();
    void AE_SetPodiumSpawnpoint_Judge();
    void AE_MovePlayerToStage_Judge();
    void AE_SpawnFiringSquad_Judge();
    void AE_EnableGavelCollider_Judge();
    void AE_DisableGavelCollider_Judge();
    /// 0 makes the Judge undamageable; anything else damageable.
    void AE_CanBeDamaged_Judge(int canBeDamaged);

    Ref<JudgeBossBehavior> m_EventListener;

protected:
    void OnCreate() override;
};

}  // namespace qh
