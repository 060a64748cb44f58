/*
 * Turns the contacts of one collider into hits for as long as a swing lasts. EnablePhantom opens
 * and closes the swing; in between, OnCollisionEnter finds the two sides, MayHit filters them, and
 * DamageTarget deals the hit and may close the swing itself.
 */
#include "game/weapons/damage/weapon_phantom.h"

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/boss.h"
#include "game/core/name_id.h"
#include "game/core/pools/scene_pool.h"
#include "game/hands/hand.h"

namespace qh {

void WeaponPhantom::Describe(Type<WeaponPhantom>& type) {
    QH_FIELDS(type, DefaultDamage, RepeatDamage, DisableOnDamage, StartEnabled);
}

void WeaponPhantom::OnCreate() {
    id = StringHash(Name());
    m_Collider = GetComponent<Collider>();
    m_RigidBody = GetComponent<RigidBody>();
    m_Owner = GetComponentInParent<Damageable>();
    m_OwnerHand = GetComponentInParent<Hand>();
    if (!m_Collider) Log::Error("[WeaponPhantom] Unable to find collider for weapon phantom!");
}

void WeaponPhantom::OnEnable() {
    // While the pool is initializing, nothing is switched, and the collider stays as it was.
    if (!ScenePool::isInitializing) EnablePhantom(StartEnabled);
}

void WeaponPhantom::EnablePhantom(bool enable, std::optional<DamageDefinition> damageOverride) {
    DamageOverride = damageOverride;
    // Cleared at both ends of a swing, so a target struck in one can be struck in the next. The
    // override is replaced likewise: a call without one goes back to DefaultDamage.
    m_DamagedTargets.clear();
    if (m_Collider) m_Collider->SetEnabled(enable);
    if (m_RigidBody) m_RigidBody->SetKinematic(!enable);
}

Ref<Damageable> WeaponPhantom::GetOwner() const {
    return m_OwnerHand ? Ref<Damageable>(m_OwnerHand->Owner()) : m_Owner;
}

void WeaponPhantom::OnCollisionEnter(const Collision& collision) {
    // A swing that has just ended may have other contacts of the same step still to be reported.
    if (!m_Collider || !m_Collider->IsEnabled() || !collision.collider) return;
    const Ref<Damageable> source = GetOwner();
    const Ref<Damageable> target = collision.collider->GetComponentInParent<Damageable>();
    if (source && target && target != source && MayHit(target)) DamageTarget(source, target, collision);
}

bool WeaponPhantom::MayHit(Ref<Damageable> target) const {
    // A boss that has a target can hurt nobody else with its swing; one without a target hits
    // whatever it touches.
    const Ref<Boss> boss = m_Owner.As<Boss>();
    if (boss && boss->GetTarget() && boss->GetTarget() != target) return false;
    return RepeatDamage || std::ranges::find(m_DamagedTargets, target) == m_DamagedTargets.end();
}

void WeaponPhantom::DamageTarget(Ref<Damageable> source, Ref<Damageable> target, const Collision& collision) {
    const DamageDefinition definition = DamageOverride.value_or(DefaultDamage);
    DamageParams hit;
    hit.cause = source;
    hit.damage = definition.Amount;
    hit.type = definition.Type;
    hit.hitPoint = collision.Contacts().empty() ? target->Position() : collision.Contacts().front().point;
    hit.hitCollider = collision.collider;
    target->OnDamaged(hit);

    if (DisableOnDamage) {
        EnablePhantom(false);
    } else if (!RepeatDamage) {
        // Needed only here: ending the swing, as above, empties the list anyway.
        m_DamagedTargets.push_back(target);
    }
}

}  // namespace qh
