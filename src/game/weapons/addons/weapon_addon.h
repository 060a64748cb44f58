#pragma once

#include "game/hands/grabbable.h"
#include "game/weapons/ground_impact_sound.h"

namespace qh {

class Weapon;

/// An item that the other hand fits onto a gun. The gun decides when, and tells it.
class WeaponAddon : public Grabbable, public GroundImpactSound {
public:
    static void Describe(Type<WeaponAddon>& type);

    bool IsGrabbable() const override;
    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;
    void OnCollisionEnter(const Collision& collision) override;

    virtual bool CanAttach() const { return true; }
    /// Fitted, it has no body of its own and moves with the gun.
    virtual void OnAttach(Ref<Weapon> weapon);
    /// It comes off and falls.
    virtual void OnDrop();
    /// A hand takes it straight off the gun.
    void OnPickUp();
    virtual void OnWeaponPickedUp() {}
    virtual void OnWeaponDropped() {}

    bool IsAttached() const { return isAttached; }

    bool autoDestroyWhenDropped = true;
    float autoDestroySecs = 6.0f;

protected:
    void OnCreate() override;

    bool isAttached = false;

private:
    void RestoreBody();
    void QueueDespawn();
    void DelayedAutoDestroy();

    float mass = 1.0f;  ///< kilograms, remembered while it has no body
};

}  // namespace qh
