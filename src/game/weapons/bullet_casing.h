#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"
#include "game/core/types/surface_type.h"

namespace qh {

class RigidBody;
class Weapon;

/// A cartridge, with the children "bullet" and "casing". Its gun uses it again and again: it is hidden in the gun,
/// loaded in a slot, or lying about for a few seconds.
class BulletCasing : public Component {
public:
    static void Describe(Type<BulletCasing>& type);

    /// Also hides it in that gun.
    void SetWeapon(Weapon& weapon);
    /// Loaded in a slot, or leaving one.
    bool InUse() const { return inUse; }
    void Show(bool showBullet, bool showCasing);
    void ShowBullet(bool show);

    void LoadBullet(Object& parent, Vec3 bulletScale, bool positionImmediately, float bulletInsertTimeSecs);
    /// Slides out backwards, and then falls.
    void Eject(Vec3 dropPosition, Vec3 defaultScale);
    /// Flies out backwards, with that impulse.
    void EjectWithForce(float force, Vec3 defaultScale);

    /// False for a surface that has no sound.
    bool PlaySoundFXForSurfaceType(SurfaceType surface) const;

    SoundRef woodImpactSound;
    SoundRef stoneImpactSound;
    SoundRef metalImpactSound;
    SoundRef dirtImpactSound;

private:
    void OnCreate() override;
    /// A casing that falls out rings once, on the first surface that has a sound.
    void OnCollisionEnter(const Collision& collision) override;

    void SetLoose(bool loose);
    void DelayedHideInGun();
    void DropToGround();
    /// Leaves the gun, which may take it back whenever it likes.
    void ComeLoose(Vec3 scale, float maxTorque, float lifetimeSecs);
    void AutoDisable();

    Ref<RigidBody> rb;
    Ref<Collider> collider;
    Ref<Object> bullet;
    Ref<Object> casing;
    Ref<Weapon> parentWeapon;
    bool inUse = false;
    bool landed = true;         ///< heard since it came loose
    Vec3 dropPosition = kZero;  ///< where the ejected casing drops, kept here so that the eject tween holds no copy
    Vec3 dropScale = kOne;
};

}  // namespace qh
