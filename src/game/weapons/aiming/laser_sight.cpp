/*
 * Shows a beam by stretching its z scale and hides it by shrinking that to zero, driven by static
 * Weapon events. The grip, holster, drop and reload handlers first check that the event concerns
 * the parent gun found at creation. Show is the common path: it decides whether the beam may be
 * seen, then grows it or hands over to Shrink. Disable hides the beam and ends the subscriptions.
 */
#include "game/weapons/aiming/laser_sight.h"

#include "engine/render/components/renderer.h"
#include "game/app/game_manager.h"
#include "game/match/game_mode.h"

namespace qh {

void LaserSight::Describe(Type<LaserSight>& type) {
    QH_FIELDS(type, maxLength, showTimeSecs, fadeTimeSecs, defaultPrimary, defaultSecondary, emptyPrimary,
              emptySecondary, defaultPrimaryPowerup, defaultSecondardyPowerup);
}

void LaserSight::OnCreate() {
    weapon = GetComponentInParent<Weapon>();
    laser = GetComponent<Renderer>();
    if (!laser) {
        Log::Warning("[LaserSight] missing renderer on {}", Name());
        // Leaves before subscribing, so no event handler runs without a renderer.
        return SetEnabled(false);
    }
    Show(nullptr, false, true);
    Weapon::OnGripChanged.Subscribe(this, &LaserSight::OnWeaponGripChanged);
    Weapon::OnWeaponHolstered.Subscribe(this, &LaserSight::OnWeaponHolstered);
    Weapon::OnWeaponReload.Subscribe(this, &LaserSight::Weapon_OnWeaponReload);
    Weapon::OnWeaponPoweredUp.Subscribe(this, &LaserSight::OnWeaponPoweredUp);
    Weapon::OnWeaponDropped.Subscribe(this, &LaserSight::OnWeaponDropped);
}

void LaserSight::Disable() {
    Show(weapon, false, true);
    Weapon::OnGripChanged.Unsubscribe(this);
    Weapon::OnWeaponHolstered.Unsubscribe(this);
    Weapon::OnWeaponReload.Unsubscribe(this);
    Weapon::OnWeaponPoweredUp.Unsubscribe(this);
    Weapon::OnWeaponDropped.Unsubscribe(this);
}

void LaserSight::Show(Ref<Weapon> gun, bool show, bool immediate) {
    if (!laser) return;
    if (!GameMode::EnableLaserPointers()) return laser->SetEnabled(false);
    // Stops a growth or shrink still under way, so that one tween at a time sets the scale.
    Tweens::Cancel(GetObject());
    // While time runs slower than normal, the fade is skipped and the beam goes at once.
    if (!show || !gun || !gun->SoftEnabled()) return Shrink(immediate || Time::Scale() < 1.0f);

    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    // A missing profile counts as consent, but a gun that is not ours shows no beam.
    laser->SetEnabled(gun->IsMine() && (!profile || profile->enableLaserSights));
    if (!laser->IsEnabled()) return;
    SetColor(gun->IsEmpty());
    Tweens::Scale(GetObject(), ScaleFor(maxLength), showTimeSecs);
}

void LaserSight::Shrink(bool immediate) {
    if (immediate) {
        GetObject().SetLocalScale(ScaleFor(0.0f));
        laser->SetEnabled(false);
        return;
    }
    // Ends through the immediate branch, which sets the scale to exactly zero and only then
    // disables the renderer.
    Tweens::Scale(GetObject(), ScaleFor(0.0f), fadeTimeSecs).OnComplete({this, [this] { Shrink(true); }});
}

Vec3 LaserSight::ScaleFor(float length) const {
    // Keeps the beam's thickness: a local scale of (0.02, 0.02, 0) with length 1 becomes (0.02,
    // 0.02, 1).
    return {Vec2(GetObject().LocalScale()), length};
}

void LaserSight::SetColor(bool needsReload) {
    const Color primary = needsReload ? emptyPrimary : defaultPrimary;
    const Color secondary = needsReload ? emptySecondary : defaultSecondary;
    Material& material = *laser->OwnMaterial();
    // Power-up colours win over both the normal and the empty ones.
    material.SetColor("_ColorPrimary", isPoweredUp ? defaultPrimaryPowerup : primary);
    material.SetColor("_ColorSecondary", isPoweredUp ? defaultSecondardyPowerup : secondary);
}

void LaserSight::OnWeaponGripChanged(Weapon& gun, bool loose) {
    // isHolstered starts true, so a firm grip shows nothing until a holster or drop event for this
    // gun has cleared it.
    if (weapon == &gun) Show(gun, !loose && !isHolstered, false);
}

void LaserSight::OnWeaponHolstered(Weapon& gun, Ref<AttachPoint> /*attachPoint*/, bool holstered) {
    if (weapon != &gun) return;
    Show(gun, !holstered, false);
    isHolstered = holstered;
}

void LaserSight::OnWeaponDropped(Weapon& gun) {
    if (weapon != &gun) return;
    Show(gun, false, true);
    // Cleared so that the next firm grip can show the beam without a holster event before it.
    isHolstered = false;
}

void LaserSight::Weapon_OnWeaponReload(Weapon& gun, ReloadStep step) {
    if (weapon != &gun) return;
    // A finished reload brings the beam back only if the gun is out of its holster and CanDrop
    // holds.
    if (step == ReloadStep::ReloadFinshed) Show(gun, !gun.IsHolstered() && gun.CanDrop(), false);
    if (step == ReloadStep::ChamberOut) Show(gun, false, false);
    // Changes the colour alone; whether the beam is visible stays as it was.
    if (step == ReloadStep::NeedsReload) SetColor(true);
}

void LaserSight::OnWeaponPoweredUp(Weapon& /*gun*/, bool enabled) {
    isPoweredUp = enabled;
    SetColor(false);
}

}  // namespace qh
