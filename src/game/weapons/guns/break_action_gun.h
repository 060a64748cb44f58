#pragma once

#include "game/weapons/weapon.h"

namespace qh {

/// A gun that breaks open: a downward flick of its hand opens the action, fresh rounds go in, and an upward flick
/// closes it. Every client swings the same action, from the holder's reload messages.
class BreakActionGun : public Weapon {
protected:
    void SetupReloadGestures(Ref<AttachPoint>) override {}
    void UpdateChamber() override {}
    void OnHandGesture(Hand& hand, GestureDir dir, float strength) override;
    void StartReload(float vel, float time) override;
    void FinishReload() override;

    /// Whether casual mode, which reloads by itself, keeps the action shut.
    virtual bool ShutInCasualMode() const = 0;
    virtual bool ClosesOn(GestureDir dir) const { return dir == GestureDir::ReloadUp; }
    virtual SoundRef OpeningSound() const { return chamberOutSound; }
    /// At once, as the action starts to open.
    virtual void OnOpening() {}
    /// Once it is open.
    virtual void OnOpen() = 0;

private:
    void SwingAction(Vec3 from, Vec3 to, void (BreakActionGun::*then)());
    void OnActionOpen();
    void OnActionClosed();
};

}  // namespace qh
