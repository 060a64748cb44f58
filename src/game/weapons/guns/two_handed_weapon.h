#pragma once

#include "game/weapons/weapon.h"

namespace qh {

class SupportHandle;

/// A gun held with one hand on its grip and the other on one of two support handles, one for each side. The holding
/// hand's model sits at the grip's target, and the owner's avatar is told where both hands are.
class TwoHandedWeapon : public Weapon {
public:
    static void Describe(Type<TwoHandedWeapon>& type);

    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;

    /// The hand that does not hold the grip grips a support handle.
    bool IsSupported() const;
    Ref<Hand> OtherHand() const { return otherHand; }

    Ref<Object> leftHandTargetPrimary, rightHandTargetPrimary;  ///< where the holding hand's model sits, by side
    Ref<SupportHandle> supportHandleLeft, supportHandleRight;   ///< for the other hand, by that hand's side

protected:
    void OnCreate() override;
    void OnLateFrame() override;

    /// When the hand's model cannot be placed.
    virtual void LogHandTargetsError(std::string_view why) const {
        Log::Error("[TwoHandedWeapon] error reading from hand targets: {}", why);
    }
    /// At the thing, following it, and above others while the local player holds the gun. Gives the emitter.
    int PlayAndFollow(SoundRef sound, Object& at);
    /// Detached, and faded out over `fadeSecs`, or stopped at once for 0.
    static void StopFollowing(int& emitter, float fadeSecs = 0.0f);
    /// The object's particle system with its emission, or stopped. Nothing without one.
    static void PlayVFX(const Ref<Object>& effect, bool play);

    Ref<Hand> otherHand;
    Ref<Object> leadHandModel;
    bool isLeft = false;
    Vec3 handPosRelativeToRifle = kZero;
    Quat handRotRelativeToRifle = kIdentity;

private:
    void PlaceLeadHandModel();
    void SetHandlesPickable(bool left, bool right);
};

}  // namespace qh
