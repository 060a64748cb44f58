/*
 * Ties each decoy's life to one living player, and lets the Dandy's clips show and hide his model.
 * The authority draws a clone's target at spawn, and its updates end the clone once that target is
 * dead or absent. The clip events go straight to the DandyBossBehavior that OnCreate finds among
 * the parents.
 */
#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "game/avatar/avatar_base.h"
#include "game/bosses/boss.h"
#include "game/bosses/dandy/dandy_boss_behavior.h"
#include "game/core/game_utils.h"

namespace qh {

// The decoys.

void DandyBossCloneBehavior::Describe(Type<DandyBossCloneBehavior>& type) {
    type.Base<BossBehavior>();
}

void DandyBossCloneBehavior::OnSpawned() {
    BossBehavior::OnSpawned();
    // The authority's choice is the one its own check keeps to, so it alone chooses.
    if (!GameUtils::IsNetAuthoritative()) return;
    std::vector<Ref<AvatarBase>> living;
    if (GetAlivePlayers(living) > 0) m_Owner->rpc_SetTarget(living[static_cast<size_t>(Random::Index(living))]);
}

void DandyBossCloneBehavior::OnUpdate() {
    if (!GameUtils::IsNetAuthoritative() || m_Owner->IsDead()) return;
    const Ref<Damageable> target = m_Owner->GetTarget();
    // A missing target counts as a dead one, so a clone left without a target at spawn dies at its
    // first update.
    if (!target || target->IsDead()) m_Owner->Suicide();
}

// The events of his clips.

void DandyBossAnimEvents::Describe(Type<DandyBossAnimEvents>& type) {
    QH_FIELDS(type, m_EventListener);
    QH_METHODS(type, AE_Appear_Dandy, AE_Vanish_Dandy);
}

void DandyBossAnimEvents::OnCreate() {
    if (!m_EventListener) m_EventListener = GetComponentInParent<DandyBossBehavior>();
    if (m_EventListener) return;
    Log::Error("[DandyBossAnimEvents] missing DandyBossBehavior component on: {}", Name());
    Destroy(Ref<Component>(this));
}

void DandyBossAnimEvents::AE_Appear_Dandy() {
    m_EventListener->ShowModel(true);
}

void DandyBossAnimEvents::AE_Vanish_Dandy() {
    m_EventListener->ShowModel(false);
}

}  // namespace qh
