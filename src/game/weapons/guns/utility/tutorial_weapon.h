#pragma once

#include <string>

#include "game/weapons/weapon.h"

namespace qh {

class ActionFlow;

/// The tutorial's gun: an ordinary networked gun whose first pickup starts a flow, a sound and a pulse.
class TutorialWeapon : public Weapon {
public:
    static void Describe(Type<TutorialWeapon>& type);

    bool IsGrabbable() const override;
    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;

    Ref<ActionFlow> oneTimePickupActions;
    SoundRef pickupSound;
    std::string pickupHaptics = "menugun_pickup";

protected:
    /// Also keeps the web the right way round in a left hand, where the gun itself is mirrored.
    void SetupReloadGestures(Ref<AttachPoint> attachPoint) override;

private:
    bool checkedPickupActions = false;
};

}  // namespace qh
