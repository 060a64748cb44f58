#pragma once

#include "game/weapons/weapon.h"

namespace qh {

class Material;
class Texture;

/// A gun that a power-up refills and makes glow, with a particle set of its own for as long as the power-up lasts.
class LightGun : public Weapon {
public:
    static void Describe(Type<LightGun>& type);

    SoundRef powerUpSound, powerDownSound;
    Ref<Object> powerupBulletPrefab;  ///< becomes the gun's current projectile while powered up
    std::string powerupHaptics = "hellfire_powerup";
    std::shared_ptr<Material> weaponMaterial;
    std::shared_ptr<Texture> emissiveTexture, defaultEmissiveTexture;
    Ref<Object> defaultParticlesParent, powerupParticlesParent, powerupStartParticles, powerupEndParticles;

protected:
    void OnStartPowerup() override;
    void OnFinishPowerup() override;

private:
    void DelayedShowPowerupParticles();
    void DelayedEndPowerdown();
    void SetEmission(const std::shared_ptr<Texture>& texture);
};

/// The same, with its own look.
class Hellfire : public LightGun {};

}  // namespace qh
