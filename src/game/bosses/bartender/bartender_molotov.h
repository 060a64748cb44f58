#pragma once

#include "engine/scene/layers.h"
#include "game/presentation/effects/effect_definitions.h"
#include "game/weapons/damage/damageable.h"

namespace qh {

class BartenderBossBehavior;
class FXAutoRotate;
class MeshRenderer;
class Projectile;

/// One of the Bartender's bottles, told apart by its damage type: an empty bottle (`None`), a flaming molotov
/// (`Burning`) or an enrage bottle (`Enraging`). It rides a projectile and bursts where it lands or where it is shot:
/// a blast, and for the two full kinds an area that lasts. Every client holds its own copy; only the authority's
/// deals damage. Its own health never falls.
class BartenderMolotov : public Damageable {
public:
    static void Describe(Type<BartenderMolotov>& type);

    bool OnDamaged(DamageParams& dmg) override;

    /// Hiding deactivates the whole bottle.
    void SetVisible(bool visible);
    void ArmMolotov();
    void DisarmMolotov();
    void StopAttachedEffects();
    /// The burst after a shot, at the shooter's position of it.
    void OnBottleDestroyed(Vec3 position);
    /// The blast: damage on the authority, the effect everywhere.
    void ExplodeDD();
    /// The area that burns or enrages.
    void ExplodeDOT();
    void PlayBottleEffect(EffectDefinitionRef effect);
    void PlayBottleExplodeEffect();

    Ref<Projectile> GetProjectile() const { return m_Projectile; }
    Ref<EffectDefinitions> Effects() const { return m_Effects; }
    void SetTumble(bool tumble);
    LayerMask OrigImpactLayers() const { return m_OrigImpactLayers; }
    EDamageType DamageType() const { return m_DamageType; }

    int ID = -1;  ///< given by the Bartender; -1 while disabled
    Ref<BartenderBossBehavior> Owner;
    bool IsShootable = false;
    bool HasBeenThrown = false;
    bool HasExploded = false;  ///< burst in flight after a shot

    EDamageType m_DamageType = EDamageType::Burning;
    float DDAoeRadius = 1.0f;   ///< metres
    float DotAoeRadius = 2.0f;  ///< metres
    float DotDps = 7.0f;
    float DotDuration = 5.0f;  ///< seconds
    Ref<Object> VolumeTriggerPrefab;
    EffectDefinitionRef m_EffectExplode;
    EffectDefinitionRef m_EffectExplodeInAir;
    EffectDefinitionRef m_EffectExplodeLinger;
    EffectDefinitionRef m_EffectEnterVolume;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    EffectDefinition* FindEffect(EffectDefinitionRef ref) const;

    Ref<EffectDefinitions> m_Effects;
    Ref<Projectile> m_Projectile;
    Ref<MeshRenderer> m_MeshRenderer;
    Ref<FXAutoRotate> m_AutoRotate;
    Quat m_OriginalRotation = kIdentity;
    LayerMask m_OrigImpactLayers;
};

}  // namespace qh
