#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/tween/tween.h"
#include "game/core/lists/min_max_pair.h"
#include "game/weapons/damage/damageable.h"

namespace qh {

class Material;
class Renderer;

/// Something that dissolves away, and back again after a while. Each client has its own.
class VanishingItem : public Component {
public:
    static void Describe(Type<VanishingItem>& type);

    float dissolveTime;  ///< seconds
    MinMaxPair respawnDelay;
    SoundRef respawnSound;

protected:
    VanishingItem(float dissolveTime, MinMaxPair respawnDelay)
        : dissolveTime(dissolveTime), respawnDelay(respawnDelay) {}

    Tween Vanish(SoundRef sound) { return Fade(false, sound); }
    void RespawnLater() { CallAfter(respawnDelay.RandomValue(), &VanishingItem::Respawn); }

    Ref<Collider> collider;
    std::shared_ptr<Material> material;

private:
    void Respawn() { Fade(true, respawnSound); }
    Tween Fade(bool in, SoundRef sound);
};

/// Burns away at the touch of a torch.
class BurnableItem : public VanishingItem {
public:
    static void Describe(Type<BurnableItem>& type);

    BurnableItem() : VanishingItem(0.75f, {10.0f, 15.0f}) {}

    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;

    SoundRef burnSound;
    bool canRespawn = true;

private:
    void OnCreate() override;
    void Burn();
};

/// Dissolves when it is shot.
class Floater : public VanishingItem, public IDamageable {
public:
    static void Describe(Type<Floater>& type);

    Floater() : VanishingItem(0.33f, {4.0f, 8.0f}) {}

    bool OnDamaged(DamageParams& dmg) override;
    bool IsBreakableOrShootableType() const override { return false; }
    bool AllowDecals() const override { return false; }

    Ref<Object> hitFxPrefab;
    SoundRef hitSound;

private:
    void OnCreate() override;
};

/// Passes hits on to the cloth beside it.
class ClothDamageable : public Damageable {
public:
    bool OnDamaged(DamageParams& dmg) override;

private:
    void OnCreate() override;
};

/// A surface that shows only for a moment after each hit.
class FXTargetFlash : public Damageable {
public:
    bool OnDamaged(DamageParams& dmg) override;

private:
    void OnCreate() override;
    Tween FadeTo(float alpha, float secs);
    void FadeOut();

    Ref<Renderer> surf;
};

}  // namespace qh
