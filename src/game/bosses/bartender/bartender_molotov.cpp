/*
 * Runs a single bottle on one client: its visibility, its reaction to shots, its blast and the
 * area it leaves. OnDamaged only reports a shot to the owner, whose message then calls
 * OnBottleDestroyed on every client; a landing makes the owner call ExplodeDD and ExplodeDOT
 * directly. IsShootable, HasBeenThrown and HasExploded steer which of these still have an effect,
 * and OnEnable clears them for the next use from the pool.
 */
#include "game/bosses/bartender/bartender_molotov.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/render/components/renderer.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/bartender/bartender_boss_behavior.h"
#include "game/bosses/bartender/molotov_volume_trigger.h"
#include "game/bosses/boss.h"
#include "game/core/entity_manager.h"
#include "game/core/game_utils.h"
#include "game/presentation/effects/fx_motions.h"
#include "game/weapons/bullets/projectile.h"

namespace qh {

void BartenderMolotov::Describe(Type<BartenderMolotov>& type) {
    QH_FIELDS(type.Base<Damageable>(), m_DamageType, DDAoeRadius, DotAoeRadius, DotDps, DotDuration,
              VolumeTriggerPrefab, m_EffectExplode, m_EffectExplodeInAir, m_EffectExplodeLinger, m_EffectEnterVolume);
}

// Life on one client.

void BartenderMolotov::OnCreate() {
    Damageable::OnCreate();
    m_Effects = GetComponent<EffectDefinitions>();
    m_MeshRenderer = GetComponentInChildren<MeshRenderer>(Inactive::Include);
    m_Projectile = GetComponent<Projectile>();
    m_AutoRotate = GetComponentInChildren<FXAutoRotate>(Inactive::Include);
    if (m_AutoRotate) m_OriginalRotation = m_AutoRotate->GetObject().LocalRotation();
    // Saved before any disarming, since ArmMolotov and OnDisable restore the projectile from this
    // copy.
    if (m_Projectile) m_OrigImpactLayers = m_Projectile->ImpactLayers;
    // A new bottle starts hidden; SpawnMolotov shows it once it is placed in the hand.
    SetVisible(false);
}

void BartenderMolotov::OnEnable() {
    Damageable::OnEnable();
    SetTumble(false);
    IsShootable = HasBeenThrown = HasExploded = false;
    if (m_AutoRotate) m_AutoRotate->GetObject().SetLocalRotation(m_OriginalRotation);
}

void BartenderMolotov::OnDisable() {
    Damageable::OnDisable();
    SetVisible(false);
    ID = -1;
    SetTumble(false);
    // A bottle may be hidden while still disarmed, and without this its next use would start with
    // no impact layers.
    if (m_Projectile) m_Projectile->ImpactLayers = m_OrigImpactLayers;
    if (m_AutoRotate) m_AutoRotate->GetObject().SetLocalRotation(m_OriginalRotation);
}

void BartenderMolotov::SetTumble(bool tumble) {
    if (!m_AutoRotate) return;
    m_AutoRotate->SetEnabled(tumble);
    if (tumble) m_AutoRotate->StartFX();
}

void BartenderMolotov::SetVisible(bool visible) {
    if (m_MeshRenderer) m_MeshRenderer->SetEnabled(visible);
    // Children first, so that nothing below is switched while its parent already is.
    std::vector<Ref<Object>> below;
    // Gathers the whole tree before switching anything, because SetActive can run callbacks that
    // change the children being walked. The Refs let the loop below skip an object destroyed in
    // the meantime.
    const auto collect = [&](auto& self, Object& node) -> void {
        for (Object& child : node.Children()) {
            self(self, child);
            below.push_back(&child);
        }
    };
    collect(collect, GetObject());
    for (const Ref<Object>& object : below) {
        if (object) object->SetActive(visible);
    }
    GetObject().SetActive(visible);
}

void BartenderMolotov::ArmMolotov() {
    if (m_Projectile) m_Projectile->ImpactLayers = m_OrigImpactLayers;
}

void BartenderMolotov::DisarmMolotov() {
    if (m_Projectile) m_Projectile->ImpactLayers = LayerMask();
}

void BartenderMolotov::StopAttachedEffects() {
    if (m_Effects) m_Effects->StopAllEffects(true);
}

// Hits.

bool BartenderMolotov::OnDamaged(DamageParams& dmg) {
    // Burning damage is ignored, so a flaming bottle's blast does not set off its neighbours,
    // while the blasts of the other kinds can.
    if (!IsShootable || HasExploded || dmg.type == EDamageType::Burning) return true;
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    // A hit is reported only by the client whose own avatar caused it, or by the authority for a
    // bot, so that one shot does not send a message from every client. ExplodeDD names the local
    // avatar as cause, so a blast passes this test too.
    const bool shotHere = dmg.cause && local && dmg.cause == Ref<Damageable>(local);
    const bool botShot =
        dmg.cause && GameUtils::IsNetAuthoritative() && dmg.cause->GetComponentInParent<AvatarBot>() != nullptr;
    if (Owner && (shotHere || botShot)) Owner->OnBottleDamaged(this, dmg);
    return false;
}

void BartenderMolotov::OnBottleDestroyed(Vec3 position) {
    GetObject().SetPosition(position);
    if (!IsShootable || HasExploded) return;
    // A bottle bursts once: its blast may burst a bottle beside it, whose blast reaches this one again.
    IsShootable = false;
    // Shot in flight, the bottle gives only its blast, and HasExploded keeps a later ExplodeDOT
    // from leaving an area. Shot in the hand, it gives both.
    if (HasBeenThrown) {
        if (m_Projectile) m_Projectile->Velocity *= 0.5f;
        ExplodeDD();
        HasExploded = true;
    } else {
        ExplodeDD();
        ExplodeDOT();
    }
    SetVisible(false);
}

// Bursting.

void BartenderMolotov::ExplodeDD() {
    // Played before the authority check, so that clients which deal no damage still show the
    // burst.
    PlayBottleEffect(m_EffectExplodeInAir);
    if (!GameUtils::IsNetAuthoritative() || !GetObject().IsActive()) return;
    const float fullDamage = m_Projectile ? m_Projectile->DefaultDamage : 0.0f;
    DamageParams dmg;
    dmg.cause = Owner ? Ref<Damageable>(&Owner->GetOwner()) : nullptr;
    dmg.explosionRadius = DDAoeRadius;
    dmg.hitPoint = Position();
    dmg.damageUnmodified = fullDamage;
    // A full damage of 40 gives a force of 2.
    dmg.explosionForce = fullDamage / 20.0f;
    dmg.type = m_DamageType;

    EntityManager<Damageable>::List inRange;
    EntityManager<Damageable>::GetInRange(
        Position(), DDAoeRadius, inRange, this, [](const Damageable& found, Vec3) { return !found.IsDead(); }, true);
    const Ref<Collider> collider = GetComponent<Collider>();
    for (int i = 0; i < inRange.Count(); ++i) {
        const Ref<Damageable> target = inRange[i];
        // Checked again because damage dealt earlier in this loop may have killed or removed a
        // later target.
        if (!target || target->IsDead()) continue;
        // A radius of zero counts as distance zero, which avoids the division and gives full
        // damage.
        const float fraction =
            DDAoeRadius > 0.0f ? std::clamp(Distance(target->Position(), Position()) / DDAoeRadius, 0.0f, 1.0f) : 0.0f;
        // Damage falls off linearly but not below 1: with 40 full damage and a radius of 2, a
        // target at 1 metre takes 20 and one at the edge takes 1. The inner min keeps the lower
        // bound from passing the upper one when full damage is under 1, as std::clamp requires.
        dmg.damage = std::clamp(Lerp(fullDamage, 0.0f, fraction), std::min(1.0f, fullDamage), fullDamage);
        dmg.cause = AvatarPlayer::GetLocalAvatar();
        dmg.target = target;
        dmg.targetViewId = target->ViewID();
        dmg.hitCollider = collider;
        // The boss takes the hit through its behavior, which replaces burning damage with its own
        // amount.
        if (Owner && &target->GetObject() == &Owner->GetObject()) {
            Owner->OnDamagedByMolotov(dmg);
        } else {
            target->OnDamaged(dmg);
        }
    }
}

void BartenderMolotov::ExplodeDOT() {
    if (!GetObject().IsActive() || HasExploded) return;
    if (HasBeenThrown) PlayBottleExplodeEffect();
    if (!VolumeTriggerPrefab || !Owner || Owner->IsDead()) return;
    // A bottle burst in the hand leaves its area at the boss's position; a thrown one leaves it on
    // the ground below the burst.
    Vec3 position = Owner->GetObject().Position();
    if (HasBeenThrown) {
        position = Position();
        GameUtils::SnapPositionToGroundBelow(position);
    }
    Object& area = Instantiate(*VolumeTriggerPrefab, position, kIdentity);
    const Ref<MolotovVolumeTrigger> volume = area.GetComponent<MolotovVolumeTrigger>();
    if (!volume) {
        Log::Error("[BartenderMolotov] '{}' has no area to leave", Name());
        // The instance already exists in the scene, so it has to be removed when it turns out to
        // lack the component.
        Destroy(Ref<Object>(&area));
        return;
    }
    volume->ID = ID;
    volume->OwningBehavior = Owner;
    volume->Duration = DotDuration;
    volume->Radius = DotAoeRadius;
    volume->m_Type = m_DamageType;
    if (const EffectDefinition* linger = FindEffect(m_EffectExplodeLinger)) volume->LingerEffect = *linger;
    if (const EffectDefinition* enter = FindEffect(m_EffectEnterVolume)) volume->EffectEnterVolume = *enter;
    volume->DotDps = DotDps;
    // Filed under the bottle's ID, by which the owner can still find the area after the bottle is
    // gone.
    Owner->AddVolumeTriggerHandle(ID, volume);

    if (m_DamageType != EDamageType::Enraging && m_DamageType != EDamageType::Burning) return;
    EntityManager<Damageable>::List inRange;
    EntityManager<Damageable>::GetInRange(Position(), DotAoeRadius, inRange, this,
                                          [](const Damageable& found, Vec3) { return !found.IsDead(); });
    // Hands the area those already in range as it appears. An empty bottle returns above and adds
    // nobody.
    for (int i = 0; i < inRange.Count(); ++i) volume->AddTarget(inRange[i]);
}

// An ID of 0 stands for no effect. The pointer reaches into the component's own list, so use it at
// once and do not keep it.
EffectDefinition* BartenderMolotov::FindEffect(EffectDefinitionRef ref) const {
    if (!m_Effects || ref.ID == 0) return nullptr;
    for (EffectDefinition& effect : m_Effects->Effects) {
        if (effect.ID == ref.ID) return &effect;
    }
    return nullptr;
}

void BartenderMolotov::PlayBottleEffect(EffectDefinitionRef effect) {
    if (effect.ID == 0 || !m_Effects) return;
    m_Effects->PlayEffect(effect, EffectOptions{.position = Position(), .rotation = kIdentity});
}

void BartenderMolotov::PlayBottleExplodeEffect() {
    if (!m_Effects) return;
    // Stopping comes first; the other way round it would also end the burst just started.
    StopAttachedEffects();
    PlayBottleEffect(m_EffectExplode);
}

}  // namespace qh
