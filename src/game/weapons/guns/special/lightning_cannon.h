#pragma once

#include "game/weapons/guns/two_handed_weapon.h"

namespace qh {

class Animator;
class LightningBeam;

/// A two-handed gun that fires a beam instead of bullets. A pull charges it on every client; once the charge is far
/// enough along the beam comes on, and it stays on while the trigger is held and the beam's ammunition lasts. It is
/// never reloaded.
class LightningCannon : public TwoHandedWeapon {
public:
    enum class EState { Idle, Charging, Firing, AmmoDepleted, PoweringDown };

    static void Describe(Type<LightningCannon>& type);

    void Fire() override;
    bool CanReload() const override { return false; }
    bool IsBeamActive() const;
    /// Each plays or stops its effect's particles, with their emission; nothing without the effect.
    void PlayChargeVFX() { PlayVFX(chargeFX, true); }
    void StopChargeVFX() { PlayVFX(chargeFX, false); }
    void PlayMuzzleFlashVFX() { PlayVFX(muzzleFlashFX, true); }
    void StopMuzzleFlashVFX() { PlayVFX(muzzleFlashFX, false); }
    EState State() const { return state; }
    float BeamAmmo() const { return beamAmmo; }
    Ref<LightningBeam> Beam() const { return beam; }

    float ammoDepletionRate = 10.0f;  ///< a second of beam
    SoundRef chargeUpSound, powerDownSound, idleSound, shootLoopSound, shootStopSound, ammoDepletedSound;
    Ref<Object> chargeFX, muzzleFlashFX;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnFrame() override;
    /// The beam goes back to its pool, so that a cannon destroyed or pooled takes none with it.
    void OnPreDestroy() override;
    bool CheckAmmo() override { return beamAmmo > 0.0f; }
    void LogHandTargetsError(std::string_view why) const override {
        Log::Error("[LightningCannon] error reading from hand targets: {0}", why);
    }

private:
    void CreateBeam();
    void ChargeBeam();
    void OnChargeBeam(int inOwnerViewID);
    void OnStopBeam(float ammoLeft);
    void SetState(EState newState);
    /// Where no hand of this client holds it, the holder's client says when the trigger is let go; a bot holds it
    /// while it attacks.
    bool IsTriggerHeld() const;

    EState state = EState::Idle;
    int ownerViewID = -1;
    Ref<Animator> animator;
    Ref<LightningBeam> beam;
    float beamAmmo = 100.0f;
    int idleEmitter = -1;
    int loopEmitter = -1;
    bool started = false;
};

}  // namespace qh
