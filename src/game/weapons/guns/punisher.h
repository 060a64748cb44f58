#pragma once

#include "game/weapons/guns/break_action_gun.h"

namespace qh {

/// The double-barrelled gun. Its barrels fire in turn, each a spread of pellets that every client builds alike from
/// one seed that travels with the shot.
class Punisher : public BreakActionGun {
public:
    static void Describe(Type<Punisher>& type);

    /// The pellets of one shot, on this client. `ownerViewID` names the shooter's avatar, or is -1.
    void OnFireShotgunProjectile(Vec3 hitPoint, int ownerViewID, int randomSeed);
    bool FiresLeftBarrel() const { return hammer == hammerLeft; }

    int numProjectiles = 6;
    float shotSpread = 0.035f;
    float shotAccuracy = 1.0f;

protected:
    void OnDestroy() override;
    void OnPreDestroy() override;
    void ReleaseLastFX(Ref<Object> effect) override;
    void InitTransforms() override;
    void EjectSpentCartridges() override;
    void RotateChamber(bool dryFired) override;
    void ResetTrigger() override;
    void FireBullet() override;

    bool ShutInCasualMode() const override { return true; }
    void OnOpen() override { EjectSpentCartridges(); }

private:
    void net_FireShotgunProjectile(Vec3 hitPoint, int ownerViewID, int randomSeed);
    Routine ReleaseAfter(Ref<Object> flash, float secs);
    void CleanUp();

    Ref<Object> hammerLeft, hammerRight;
    Ref<Object> muzzleLeft, muzzleRight;
    Ref<Object> muzzleFXLeft, muzzleFXRight;
    Vec3 hammerFlip{1.0f, -1.0f, -1.0f};
    std::vector<Ref<Object>> pendingReleasedFX;
};

}  // namespace qh
