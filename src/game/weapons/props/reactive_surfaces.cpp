/*
 * Scenery that reacts to a torch or a shot. Burnable and floating items share one dissolve: Vanish
 * switches the collider off and fades the material out, and a delayed Respawn does the reverse,
 * with 0 as whole and 1 as gone. Both need collider and material set before the first fade. The
 * cloth and the flashing surface stay in place and turn a hit into cloth movement or a short glow.
 */
#include "game/weapons/props/reactive_surfaces.h"

#include "engine/physics/collision.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/components/renderer.h"
#include "game/core/tween_extension.h"
#include "game/motion/dynamic_cloth.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/weapons/guns/utility/torch.h"
#include "game/weapons/props/dissolve.h"

namespace qh {

void VanishingItem::Describe(Type<VanishingItem>& type) {
    QH_FIELDS(type, dissolveTime, respawnDelay, respawnSound);
}

// The collider switches when the fade starts, so a vanishing item stops taking hits at once and a
// returning one can be hit before it is fully visible. Earlier tweens are cancelled first, or two
// fades would drive the same material.
Tween VanishingItem::Fade(bool in, SoundRef sound) {
    collider->SetEnabled(in);
    sound.PlayAt(Position());
    Tweens::Cancel(GetObject());
    return Dissolve::To(GetObject(), material, in ? 0.0f : 1.0f, dissolveTime);
}

void BurnableItem::Describe(Type<BurnableItem>& type) {
    QH_FIELDS(type.Base<VanishingItem>(), burnSound, canRespawn);
}

void BurnableItem::OnCreate() {
    collider = GetComponentInChildren<Collider>();
    // An item without a collider gets a convex hull of its own mesh. With no mesh renderer either,
    // collider stays null and OnTriggerEnter never burns it.
    if (const Ref<MeshRenderer> renderer = GetComponent<MeshRenderer>(); renderer && !collider) {
        collider = GetObject().AddComponent<MeshCollider>([&](MeshCollider& hull) {
            hull.SetConvex(true);
            hull.SetMesh(renderer->mesh);
        });
    }
    if (collider) collider->SetTrigger(true);
}

void BurnableItem::OnTriggerEnter(Collider& other) {
    const bool isTorch = dynamic_cast<BoxCollider*>(&other) && other.GetComponentInParent<Torch>();
    if (isTorch && collider && collider->IsEnabled()) Burn();
}

void BurnableItem::OnCollisionEnter(const Collision& collision) {
    if (collision.collider) OnTriggerEnter(*collision.collider);
}

void BurnableItem::Burn() {
    const Ref<Renderer> renderer = GetComponent<Renderer>();
    if (!renderer) return collider->SetEnabled(false);
    material = renderer->OwnMaterial();
    Dissolve::Set(*material, 0.0f);
    // The respawn wait starts only after the fade: by default 0.75 s of burning, then 10 to 15 s.
    Vanish(burnSound).OnComplete({this, [this] { canRespawn ? RespawnLater() : Destroy(GetObject()); }});
}

void Floater::Describe(Type<Floater>& type) {
    QH_FIELDS(type.Base<VanishingItem>(), hitFxPrefab, hitSound);
}

void Floater::OnCreate() {
    GetObject().SetLayer(Layer::Stone);
    collider = GetComponent<Collider>();
    const Ref<Renderer> renderer = GetComponent<Renderer>();
    if (!collider || !renderer) {
        Log::Error("[Floater] floater not set up right!");
        return SetEnabled(false);
    }
    material = renderer->OwnMaterial();
    Dissolve::Set(*material, 0.0f);
    collider->SetEnabled(true);
}

bool Floater::OnDamaged(DamageParams&) {
    if (!material) return true;
    Vanish(hitSound);
    if (hitFxPrefab) FXManager::StartFX(hitFxPrefab, Position(), kIdentity);
    // The wait runs from the hit, not from the end of the fade, so the default 4 to 8 s include
    // the 0.33 s dissolve.
    RespawnLater();
    return true;
}

void ClothDamageable::OnCreate() {
    Damageable::OnCreate();
    entType = EntityType::Cloth;
}

bool ClothDamageable::OnDamaged(DamageParams& dmg) {
    const bool taken = Damageable::OnDamaged(dmg);
    const Ref<DynamicCloth> dynamicCloth = GetComponent<DynamicCloth>();
    // A hitUV of exactly zero counts as no coordinate. The cloth moves even if the base class
    // refused the damage.
    if (dynamicCloth && dmg.hitUV != Vec2(0.0f)) dynamicCloth->hit(dmg.hitUV, dmg.hitPoint - dmg.launchPoint);
    return taken;
}

void FXTargetFlash::OnCreate() {
    Damageable::OnCreate();
    surf = GetComponent<Renderer>();
    FadeOut();
}

Tween FXTargetFlash::FadeTo(float alpha, float secs) {
    return TweenExtension::setMaterial(GetObject(), surf->OwnMaterial(), alpha, secs).SetEase(Ease::easeInOutQuad);
}

void FXTargetFlash::FadeOut() {
    FadeTo(0.0f, 2.0f).OnComplete({this, [this] { surf->SetEnabled(false); }});
}

bool FXTargetFlash::OnDamaged(DamageParams& dmg) {
    surf->SetEnabled(true);
    // Ends a fade-out left from an earlier hit, whose completion would hide the surface during
    // this flash.
    Tweens::Cancel(GetObject());
    FadeTo(0.75f, 0.2f).OnComplete({this, &FXTargetFlash::FadeOut});
    FXManager::StartImpactFX(SurfaceType(GetObject().GetLayer()), true, dmg.hitPoint, dmg.hitNormal, dmg.bulletVector,
                             FromToRotation(kUp, dmg.hitNormal));
    return true;
}

}  // namespace qh
