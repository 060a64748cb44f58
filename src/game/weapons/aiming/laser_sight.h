#pragma once

#include "engine/base/math/color.h"
#include "game/weapons/weapon.h"

namespace qh {

class Renderer;

/// A beam below a gun, which grows along its z axis while the local player holds the gun ready.
class LaserSight : public Component {
public:
    static void Describe(Type<LaserSight>& type);

    void Show(Ref<Weapon> gun, bool show, bool immediate);
    /// Hides it for good.
    void Disable();

    float maxLength = 1.0f;  ///< its z scale when shown
    float showTimeSecs = 0.3f;
    float fadeTimeSecs = 0.15f;
    Color defaultPrimary = kWhite;
    Color defaultSecondary{0.5f, 0.5f, 0.5f, 1.0f};
    Color emptyPrimary = kWhite;
    Color emptySecondary{0.5f, 0.5f, 0.5f, 1.0f};
    Color defaultPrimaryPowerup = kRed;
    Color defaultSecondardyPowerup = kRed;

private:
    void OnCreate() override;

    void OnWeaponGripChanged(Weapon& gun, bool loose);
    void OnWeaponHolstered(Weapon& gun, Ref<AttachPoint> attachPoint, bool holstered);
    void OnWeaponDropped(Weapon& gun);
    void Weapon_OnWeaponReload(Weapon& gun, ReloadStep step);
    void OnWeaponPoweredUp(Weapon& gun, bool enabled);

    void Shrink(bool immediate);
    Vec3 ScaleFor(float length) const;
    void SetColor(bool needsReload);

    Ref<Weapon> weapon;
    Ref<Renderer> laser;
    bool isHolstered = true;
    bool isPoweredUp = false;
};

}  // namespace qh
