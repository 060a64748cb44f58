#pragma once

#include "game/hands/grabbable.h"
#include "game/weapons/damage/damageable.h"
#include "game/weapons/ground_impact_sound.h"

namespace qh {

class Animator;
class BoxCollider;
class Material;
class SkinnedMeshRenderer;

/// A hand-held shield that stops bullets. Its holder opens it with the trigger; a gun in the other hand clicks while
/// its muzzle is inside. Only the owner counts the hits, and tells everyone the health that is left: below a quarter
/// the shield shows wear, and at none it dissolves and goes. Unheld, it goes after a while.
class Shield : public Grabbable, public IInvulnerable, public IDamageable, public GroundImpactSound {
public:
    enum class ShieldMsg { SetHealth, Despawn, Destroy, Expand };
    static constexpr int Expand = 1;
    static constexpr int Contract = 0;
    static constexpr float dissolveTimeSecs = 1.0f;

    static void Describe(Type<Shield>& type);

    bool IsGrabbable() const override;
    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;

    bool UseDefaultImpactFX() const override { return true; }
    bool UseDefaultSoundFX() const override { return false; }
    Ref<Object> GetImpactFXPrefab() const override { return nullptr; }
    SoundRef GetSoundFX() const override { return impactSound; }

    /// Counts only on the owner's copy. Never takes the hit as a target would, so it is always false.
    bool OnDamaged(DamageParams& dmg) override;
    bool IsBreakableOrShootableType() const override { return false; }
    bool AllowDecals() const override { return false; }

    /// Strictly inside the box.
    static bool CheckPointInOABB(const BoxCollider& box, Vec3 point);

    int Health() const { return health; }
    bool IsExpanded() const { return expanded; }
    float Dissolve() const;

    int defaultHealth = 2000;
    float triggerPullToExpand = 0.85f;
    std::string impactHaptics = "shield_impact";
    std::string contractHaptics = "shield_contract";
    std::string expandHaptics = "shield_expand";
    float autoDestroySecs = 15.0f;  ///< after the owner puts it down; 0 or less for never
    SoundRef expandingSound, retractingSound, pickupSound, dropSound, impactSound, dissolveSound;
    Ref<Animator> animator;                    ///< with the float "TriggerPull"
    std::shared_ptr<Material> targetMaterial;  ///< shared by every renderer; its "_Dissolve" shows the wear

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    void OnShieldMessage(int msg, int parm);
    void SendShieldMessage(ShieldMsg msg, int parm);
    void SetHealth(int healthVal);
    void ExpandShield(bool expand);
    void ShowExpanded(bool expand);
    void DissolveShield();
    void DelayedAutoDestroy();
    void DetachAndDestroy() { DelayedDetachAndDestroy(); }
    Ref<Hand> OtherHand() const;
    void SetDissolve(float value);

    Vec3 angularVelocity = kZero;  ///< radians a second, tracked while it is held
    Quat lastRotation = kIdentity;
    Ref<BoxCollider> dryfireRetractedCollider, dryfireExpandedCollider;
    bool expanded = false;
    int health = 2000;
    int deterioratedHealth = 500;
    std::vector<Ref<SkinnedMeshRenderer>> renderers;
    Tween dissolving;
};

}  // namespace qh
