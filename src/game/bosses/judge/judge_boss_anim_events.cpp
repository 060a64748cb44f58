#include "game/bosses/judge/judge_boss_anim_events.h"

#include "engine/base/log.h"
#include "game/bosses/judge/judge_boss_behavior.h"

namespace qh {

void JudgeBossAnimEvents::Describe(Type<JudgeBossAnimEvents>& type) {
    type.Field("m_EventListener", &JudgeBossAnimEvents::m_EventListener)
        .Method("AE_Appear_Judge", &JudgeBossAnimEvents::AE_Appear_Judge)
        .Method("AE_Vanish_Judge", &JudgeBossAnimEvents::AE_Vanish_Judge)
        .Method("AE_StartJudgment_Judge", &JudgeBossAnimEvents::AE_StartJudgment_Judge)
        .Method("AE_PlayGavelSFX_Judge", &JudgeBossAnimEvents::AE_PlayGavelSFX_Judge)
        .Method("AE_SetPodiumSpawnpoint_Judge", &JudgeBossAnimEvents::AE_SetPodiumSpawnpoint_Judge)
        .Method("AE_MovePlayerToStage_Judge", &JudgeBossAnimEvents::AE_MovePlayerToStage_Judge)
        .Method("AE_SpawnFiringSquad_Judge", &JudgeBossAnimEvents::AE_SpawnFiringSquad_Judge)
        .Method("AE_EnableGavelCollider_Judge", &JudgeBossAnimEvents::AE_EnableGavelCollider_Judge)
        .Method("AE_DisableGavelCollider_Judge", &JudgeBossAnimEvents::AE_DisableGavelCollider_Judge)
        .Method("AE_CanBeDamaged_Judge", &JudgeBossAnimEvents::AE_CanBeDamaged_Judge);
}

void JudgeBossAnimEvents::OnCreate() {
    if (!m_EventListener) m_EventListener = GetComponentInParent<JudgeBossBehavior>();
    if (m_EventListener) return;
    Log::Error("[JudgeBossAnimEvents] missing JudgeBossBehavior component on: {}", Name());
    Destroy(Ref<Component>(this));
}

void JudgeBossAnimEvents::AE_Appear_Judge() {
    m_EventListener->ShowModel(true);
}

void JudgeBossAnimEvents::AE_Vanish_Judge() {
    m_EventListener->ShowModel(false);
}

void JudgeBossAnimEvents::AE_StartJudgment_Judge() {
    m_EventListener->StartJudgment();
}

void JudgeBossAnimEvents::AE_PlayGavelSFX_Judge() {
    m_EventListener->PlayGavelSFX();
}

void JudgeBossAnimEvents::AE_SetPodiumSpawnpoint_Judge() {
    m_EventListener->SetPodiumSpawnPoint();
}

void JudgeBossAnimEvents::AE_MovePlayerToStage_Judge() {
    m_EventListener->MovePlayerToStage();
}

void JudgeBossAnimEvents::AE_SpawnFiringSquad_Judge() {
    m_EventListener->SpawnFiringSquad();
}

void JudgeBossAnimEvents::AE_EnableGavelCollider_Judge() {
    m_EventListener->EnableGavelCollider(true);
}

void JudgeBossAnimEvents::AE_DisableGavelCollider_Judge() {
    m_EventListener->EnableGavelCollider(false);
}

void JudgeBossAnimEvents::AE_CanBeDamaged_Judge(int canBeDamaged) {
    m_EventListener->SetInvulnerable(canBeDamaged == 0);
}

}  // namespace qh
