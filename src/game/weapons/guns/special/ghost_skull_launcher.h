#pragma once

#include "game/weapons/guns/two_handed_weapon.h"

namespace qh {

class Animator;

/// A two-handed launcher that fires one ghost skull a load, and only while the other hand grips a support handle. That
/// hand reloads it, a limited number of times: pulling back opens and refills it, pushing forward closes it.
class GhostSkullLauncher : public TwoHandedWeapon {
public:
    enum class EState { Idle_Loaded, Idle_Unloaded, Firing, Reload_A, Reload_B, AmmoDepleted };

    static void Describe(Type<GhostSkullLauncher>& type);

    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;
    void ResetWeapon() override;
    bool CanReload() const override;
    void Fire() override;
    EState State() const { return state; }
    int TimesReloaded() const { return timesReloaded; }

    /// The launcher's animations call these: the first after a shot, the second once it has closed.
    void CheckReloadEmpty();
    void UpdateReloadComplete();

    int numReloadsAllowed = 3;  ///< in its life, until it is reset
    Ref<Object> loadedFX;       ///< glows while it is loaded
    SoundRef loadedIdleSound;
    GestureDir reloadStage1Gesture = GestureDir::Back;
    GestureDir reloadStage2Gesture = GestureDir::Forward;

protected:
    void OnCreate() override;
    void SetupReloadGestures(Ref<AttachPoint>) override {}
    void UpdateChamber() override {}
    bool CanFire() override;
    void RotateChamber(bool dryFired) override;
    void OnHandGesture(Hand& hand, GestureDir dir, float strength) override;
    void StartReload(float vel, float time) override;
    void FinishReload() override;
    void LogHandTargetsError(std::string_view why) const override {
        Log::Error("[GhostSkullLauncher] error reading from hand targets: {0}", why);
    }

private:
    void SetState(EState newState);
    void ShowLoaded();
    void ListenToOtherHand(bool listen);
    void DelayedChamberOpen();
    void DelayedChamberClosed();

    int timesReloaded = 0;
    bool subscribedOtherHandEvents = false;
    Ref<Hand> listenedHand;
    EState state = EState::Idle_Loaded;
    Ref<Animator> animator;
    int humEmitter = -1;
};

}  // namespace qh
