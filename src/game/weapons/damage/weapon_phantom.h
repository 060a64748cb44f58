#pragma once

#include "engine/scene/component.h"
#include "game/weapons/damage/damage_definition.h"

namespace qh {

class Damageable;
class Hand;
class RigidBody;

/// The collider of a melee attack. It is switched on for a swing, and deals a fixed hit to what it touches.
class WeaponPhantom : public Component {
public:
    static void Describe(Type<WeaponPhantom>& type);

    /// Starts or ends a swing.
    void EnablePhantom(bool enable, std::optional<DamageDefinition> damageOverride = {});
    /// Under a hand, the hand's owner.
    Ref<Damageable> GetOwner() const;

    /// The StringHash of the object's name, in which letter case counts.
    int ID() const { return id; }

    DamageDefinition DefaultDamage;
    bool RepeatDamage = false;  ///< each new contact with one target hits again
    bool DisableOnDamage = true;
    bool StartEnabled = false;
    std::optional<DamageDefinition> DamageOverride;  ///< for this swing

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override { EnablePhantom(false); }
    void OnCollisionEnter(const Collision& collision) override;

    bool MayHit(Ref<Damageable> target) const;
    void DamageTarget(Ref<Damageable> source, Ref<Damageable> target, const Collision& collision);

    int id = 0;
    Ref<Collider> m_Collider;
    Ref<RigidBody> m_RigidBody;
    Ref<Damageable> m_Owner;
    Ref<Hand> m_OwnerHand;
    std::vector<Ref<Damageable>> m_DamagedTargets;  ///< in this swing
};

}  // namespace qh
