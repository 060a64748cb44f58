#pragma once

#include "engine/audio/sound.h"
#include "game/presentation/light/dynamic_lighting.h"
#include "game/weapons/damage/damageable.h"
#include "game/weapons/throwables/throwable.h"

namespace qh {

/// A flame to carry. It lights the level brighter when held up high and dimmer where it lies, stays where it was let
/// go against something, and may burn out a while after its owner drops it.
class Torch : public Throwable, public IDamageable, public ILightSource {
public:
    static void Describe(Type<Torch>& type);

    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;

    bool OnDamaged(DamageParams& /*dmg*/) override { return true; }
    bool IsBreakableOrShootableType() const override { return true; }
    bool AllowDecals() const override { return false; }

    Vec3 GetLightPosition() const override { return Position(); }
    /// Moves the radius towards where it should be, so it is asked once a frame.
    float GetLightRadius() const override;
    Object& GetGameObject() const override { return GetObject(); }
    DynamicLighting::Importance GetImportance() const override;

    void PlayTorchSound(bool play);
    float RadiusModifier() const { return radiusModifier; }
    float AutoDestroyTime() const { return autoDestroyTime; }

    float autoDestroyAfterSecs = 0.0f;  ///< after its owner drops it; 0 or less never
    bool registerAsLightsource = true;
    Vec2 lightRadius{1.8f, 2.2f};  ///< metres, the least and the most of the flicker
    float holdingHighRadiusModifier = 1.5f;
    float droppedRadiusModifier = 0.75f;
    float flickerSpeed = 2.0f;
    SoundRef torchSound, bounceSound;
    float minCollisionVelocity = 2.0f;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;

private:
    void OnFrame() override;

    float lastBounceSound = 0.0f;
    float autoDestroyTime = 0.0f;  ///< game seconds; 0 while none is due
    float droppedTime = 0.0f;      ///< when its owner last let go of it from a hand or holster
    mutable float radiusModifier = 1.0f;
    mutable float targetRadiusModifier = 1.0f;
    float random = 0.0f;  ///< where on the noise this torch flickers
    AttachedSound burning;
};

}  // namespace qh
