#pragma once

#include "game/weapons/damage/damageable.h"

namespace qh {

/// Takes hits without being hurt by them: they leave no decal and count for no streak.
class ShootableControl : public Component, public IDamageable {
public:
    bool IsBreakableOrShootableType() const override { return false; }
    bool AllowDecals() const override { return false; }
};

/// Lets a menu widget be selected by a shot or a touch.
class ShootableUI : public ShootableControl {
public:
    /// Hits come with the physics and flows run before frame hooks, so a widget sees each hit once.
    bool WasActivated() const { return activated; }
    void ActivateTrigger() { activated = true; }

    bool OnDamaged(DamageParams&) override { return activated = true; }

private:
    void OnCreate() override;
    void OnTriggerEnter(Collider&) override { ActivateTrigger(); }
    void OnFrame() override { activated = false; }

    bool activated = false;
};

}  // namespace qh
