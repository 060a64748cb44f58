#pragma once

#include "game/weapons/weapon.h"

namespace qh {

/// Fires its whole load in one burst from a single pull, a round at each shot interval. A sliding chamber steps back
/// as the rounds go and the barrel turns; a sideways flick opens it, and it reloads and closes by itself.
class TriShot : public Weapon {
public:
    /// Where the chamber and the barrel stand after a round of the burst.
    struct ChamberPosition {
        static void Describe(Type<ChamberPosition>& type);

        Vec3 pos = kZero;     ///< the chamber's local position
        Vec3 angles = kZero;  ///< the barrel's local angles
    };

    static void Describe(Type<TriShot>& type);

    bool CanReload() const override { return bullets != maxBullets; }

    std::vector<ChamberPosition> chamberPositions{3};
    SoundRef lastShotSounds;  ///< for the burst's last round

protected:
    void OnPreDestroy() override;
    void InitTransforms() override;
    void SetupReloadGestures(Ref<AttachPoint> attachPoint) override;
    void UpdateChamber() override;
    void EjectSpentCartridges() override;
    void RotateChamber(bool dryFired) override;
    void FireBullet() override;
    void OnHandGesture(Hand& hand, GestureDir dir, float strength) override;
    void StartReload(float vel, float time) override;
    void FinishReload() override;

private:
    void net_FireTriShotProjectile(Vec3 hitPoint, int ownerViewID, int shotIndex);
    void OnFireTriShotProjectile(Vec3 hitPoint, int ownerViewID, int shotIndex);
    Routine Burst();
    Routine LoadChamber();
    void ChamberReset();
    const ChamberPosition& PositionAt(int index) const;

    Ref<Object> barrel;
    Vec3 chamberStartingPosition = kZero;
    Vec3 barrelStartingAngles = kZero;
};

}  // namespace qh
