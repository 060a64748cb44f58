/*
 * Adds to a networked gun a rule for who may grab it, a reaction that runs on its first attach,
 * and a mirrored child for the left hand.
 */
#include "game/weapons/guns/utility/tutorial_weapon.h"

#include "engine/net/net_view.h"
#include "game/flow/action_flow.h"
#include "game/hands/attach_point.h"

namespace qh {

void TutorialWeapon::Describe(Type<TutorialWeapon>& type) {
    QH_FIELDS(type.Base<Weapon>(), oneTimePickupActions, pickupSound, pickupHaptics);
}

bool TutorialWeapon::IsGrabbable() const {
    if (!allowPickup || !GetObject().IsActive() || autoHolstering || currentHand || !netView) return false;
    // A client that does not own the gun may take it only while its view belongs to the scene.
    return netView->IsMine() || netView->IsSceneView();
}

void TutorialWeapon::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    Weapon::AttachTo(owner, attachPoint);
    if (checkedPickupActions) return;
    if (oneTimePickupActions) oneTimePickupActions->StartActions();
    if (pickupSound) pickupSound.PlayAt(Position());
    if (currentHand) PlayHaptics(pickupHaptics);
    checkedPickupActions = true;
}

void TutorialWeapon::SetupReloadGestures(Ref<AttachPoint> attachPoint) {
    Weapon::SetupReloadGestures(attachPoint);
    const Ref<Object> web = GetObject().Find("Web");
    if (!web || !attachPoint) return;
    const bool left = attachPoint->pointType == AttachPointType::LeftHandAnchor ||
                      attachPoint->pointType == AttachPointType::FirstPersonLeftHand;
    Vec3 scale = web->LocalScale();
    // Setting the sign from the absolute value lets attaches repeat: an x of -1 stays -1 in the
    // left hand and returns to 1 in the right.
    scale.x = left ? -std::abs(scale.x) : std::abs(scale.x);
    web->SetLocalScale(scale);
}

}  // namespace qh
