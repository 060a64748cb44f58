#pragma once

#include "game/weapons/guns/break_action_gun.h"

namespace qh {

/// A break-action gun whose action breaks when it overheats: it smokes, and once opened it no longer reloads.
class OneShot : public BreakActionGun {
public:
    static void Describe(Type<OneShot>& type);

    SoundRef brokenChamberOutSound;
    Ref<Object> smokeParticles;  ///< shown once it has overheated

protected:
    void InitTransforms() override;
    void RotateChamber(bool dryFired) override;
    void Overheat() override;
    void VisualOverheat() override {}

    bool ShutInCasualMode() const override { return false; }
    bool ClosesOn(GestureDir dir) const override { return dir == GestureDir::ReloadUp || dir == GestureDir::PitchUp; }
    SoundRef OpeningSound() const override { return overheated ? brokenChamberOutSound : chamberOutSound; }
    void OnOpening() override;
    void OnOpen() override;
};

}  // namespace qh
