/*
 * Passes the events of the Judge's animation clips on to his JudgeBossBehavior, one call for each
 * event, and holds no state but that listener. OnCreate takes the listener from the parents unless
 * it is already set, and removes the component when there is none, because the handlers use it
 * without a test.
 */
#include "game/bosses/judge/judge_boss_anim_events.h"

#include "engine/base/text/log.h"
#include "game/bosses/judge/judge_boss_behavior.h"

namespace qh {

void JudgeBossAnimEvents::Describe(Type<JudgeBossAnimEvents>& type) {
    QH_FIELDS(type, m_EventListener);
    QH_METHODS(type, AE_Appear_Judge, AE_Vanish_Judge, AE_StartJudgment_Judge, AE_PlayGavelSFX_Judge,
               AE_SetPodiumSpawnpoint_Judge, AE_MovePlayerToStage_Judge, AE_SpawnFiringSquad_Judge,
               AE_EnableGavelCollider_Judge, AE_DisableGavelCollider_Judge, AE_CanBeDamaged_Judge);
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
    // Enabling also empties the list of victims, so a clip must raise this once for each blow that
    // is to hit the same player again.
    m_EventListener->EnableGavelCollider(true);
}

void JudgeBossAnimEvents::AE_DisableGavelCollider_Judge() {
    m_EventListener->EnableGavelCollider(false);
}

void JudgeBossAnimEvents::AE_CanBeDamaged_Judge(int canBeDamaged) {
    // The sense is turned round here: 1 stores false in m_InTransition, and CanDamage can then let
    // hits through.
    m_EventListener->SetInvulnerable(canBeDamaged == 0);
}

}  // namespace qh
