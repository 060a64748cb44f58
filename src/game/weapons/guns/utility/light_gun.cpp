/*
 * Swaps a gun's projectile, glow and particles when a power-up starts and swaps them back when it
 * ends. Both changes run in two stages: an immediate one, and a delayed call that shows the
 * powered particles or hides the closing ones. Object references may be empty, as Show skips null.
 */
#include "game/weapons/guns/utility/light_gun.h"

#include "engine/render/assets/material.h"
#include "engine/render/assets/texture.h"

namespace qh {
namespace {

constexpr float kPowerupParticlesDelaySecs = 1.0f;
constexpr float kPowerdownParticlesSecs = 10.0f;

void Show(const Ref<Object>& object, bool show) {
    if (object) object->SetActive(show);
}

}  // namespace

void LightGun::Describe(Type<LightGun>& type) {
    QH_FIELDS(type.Base<Weapon>(), powerUpSound, powerDownSound, powerupBulletPrefab, powerupHaptics, weaponMaterial,
              emissiveTexture, defaultEmissiveTexture, defaultParticlesParent, powerupParticlesParent,
              powerupStartParticles, powerupEndParticles);
}

void LightGun::OnStartPowerup() {
    Weapon::OnStartPowerup();
    AutoReload(false);
    // Without a power-up prefab the gun goes on firing its current projectile.
    if (powerupBulletPrefab) currentBulletPrefab = powerupBulletPrefab;
    SetEmission(emissiveTexture);
    PlayHaptics(powerupHaptics);
    PlayGunSound(powerUpSound);
    Show(defaultParticlesParent, false);
    Show(powerupStartParticles, true);
    CallAfter(kPowerupParticlesDelaySecs, &LightGun::DelayedShowPowerupParticles);
}

void LightGun::OnFinishPowerup() {
    Weapon::OnFinishPowerup();
    PlayGunSound(powerDownSound);
    // bulletPrefab is never written here, so it still holds the normal projectile to return to.
    currentBulletPrefab = bulletPrefab;
    Show(defaultParticlesParent, true);
    Show(powerupStartParticles, false);
    Show(powerupParticlesParent, false);
    Show(powerupEndParticles, true);
    SetEmission(defaultEmissiveTexture);
    // The closing particles get ten seconds to play out before their object is switched off.
    CallAfter(kPowerdownParticlesSecs, &LightGun::DelayedEndPowerdown);
}

void LightGun::DelayedShowPowerupParticles() {
    Show(powerupParticlesParent, true);
}

void LightGun::DelayedEndPowerdown() {
    Show(powerupEndParticles, false);
    AutoReload(false);
}

void LightGun::SetEmission(const std::shared_ptr<Texture>& texture) {
    // A missing texture leaves the present emission map in place instead of clearing it.
    if (weaponMaterial && texture) weaponMaterial->SetTexture("_EmissionMap", texture);
}

}  // namespace qh
