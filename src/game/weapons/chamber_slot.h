#pragma once

#include "engine/scene/component.h"

namespace qh {

class BulletCasing;
class Weapon;

/// The place of one cartridge, below a gun's chamber. It is only for show: the gun counts its bullets itself.
class ChamberSlot : public Component {
public:
    static void Describe(Type<ChamberSlot>& type);

    bool HasBullet() const { return bulletCasing != nullptr; }
    bool IsSpent() const { return bulletCasing && fired; }

    /// Only into an empty slot.
    void AddBullet(Weapon& weapon, bool instantly, float insertTimeSecs = 0.2f);
    /// A spent cartridge counts as fresh again, and keeps its look.
    void AutoReload(Weapon& weapon);
    void MarkAsFired();
    void MarkAsUnfired() { fired = false; }

    /// These four act on a spent cartridge only.
    void EjectFiredCartridge();
    void EjectFiredCartridgeWithForce(float minForce, float maxForce);
    void HideFiredCartridge();
    /// Switches it off, without handing it back to the gun.
    void UnloadEmptyCartridge();

    Vec3 defaultBulletPrefabScale{0.8f, 0.8f, 0.9f};  ///< of a cartridge in the world
    float magicScalar = 0.4f;                         ///< this slot's own scale in the world

private:
    BulletCasing& TakeCartridge();

    Ref<BulletCasing> bulletCasing;
    bool fired = false;
};

}  // namespace qh
