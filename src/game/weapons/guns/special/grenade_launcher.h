#pragma once

#include "game/weapons/weapon.h"

namespace qh {

/// A break-action gun that lobs grenades: its chamber advances a cartridge a shot, it waits out its shot interval, and
/// it can be reloaded only so many times.
class GrenadeLauncher : public Weapon {
public:
    static void Describe(Type<GrenadeLauncher>& type);

    void ResetWeapon() override;
    bool CanReload() const override;
    int TimesReloaded() const { return timesReloaded; }

    int numReloadsAllowed = 3;  ///< in its life, until it is reset

protected:
    void UpdateChamber() override;
    bool CanFire() override;
    void CheckCasualModeReload() override;
    void RotateChamber(bool dryFired) override;
    void StartReload(float vel, float time) override;

private:
    int timesReloaded = 0;
};

}  // namespace qh
