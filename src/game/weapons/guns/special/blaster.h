#pragma once

#include "game/weapons/weapon.h"

namespace qh {

/// A gun that never reloads: each shot heats it, the heat drains in every frame, and at full heat it smokes and will
/// not fire until it has cooled down for a while. Every client heats its own copy from the shots that it sees.
class Blaster : public Weapon {
public:
    static void Describe(Type<Blaster>& type);

    /// Cool, and without its smoke.
    void ResetWeapon() override;
    bool NeedsReload(bool onlyIfEmpty) const override;
    void AutoReload(bool queued) override;
    float Heat() const { return overheatValue; }

    float perShotHeatFactor = 0.075f;
    float heatDissapationRate = 0.001f;  ///< a frame, whatever the frame's length
    float cooldownSeconds = 4.0f;
    Ref<Object> overheatSmoke;
    std::string overheatHaptics = "overheated";
    SoundRef weaponCooledDown;
    std::string weaponCooledHaptics = "cooled_down";

protected:
    void InitialLoadOut() override;
    void OnFrame() override;
    void EjectSpentCartridges() override;
    bool CheckAmmo() override;
    void HandleOverheating() override;
    void FinishReload() override;
    void Overheat() override;

private:
    void CoolDown();

    float cooldownTime = 0.0f;  ///< game time at which an overheat ends
};

}  // namespace qh
