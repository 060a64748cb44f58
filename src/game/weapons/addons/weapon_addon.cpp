/*
 * Moves a gun add-on between three states: loose with a rigid body, held in a hand, or fitted to a
 * gun with no body. Fitting saves the mass and destroys the body; coming off the gun rebuilds it
 * from that mass. Letting go, by hand or gun, starts a timed despawn, which being held or fitted
 * again cancels.
 */
#include "game/weapons/addons/weapon_addon.h"

#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "game/avatar/avatar_player.h"

namespace qh {

void WeaponAddon::Describe(Type<WeaponAddon>& type) {
    QH_FIELDS(type.Base<Grabbable>(), autoDestroyWhenDropped, autoDestroySecs);
    GroundImpactSound::DescribeFields(type);
}

void WeaponAddon::OnCreate() {
    Grabbable::OnCreate();
    if (rb) mass = rb->Mass();
}

bool WeaponAddon::IsGrabbable() const {
    // The parent check also refuses an add-on on a gun that sits under a player, though no hand
    // holds the add-on itself.
    return allowPickup && GetObject().IsActive() && !currentHand && !GetComponentInParent<AvatarPlayer>() && netView;
}

void WeaponAddon::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    Grabbable::AttachTo(owner, attachPoint);
    CancelCalls(&WeaponAddon::DelayedAutoDestroy);
}

void WeaponAddon::DetachFrom(Ref<AttachPoint> attachPoint) {
    Grabbable::DetachFrom(attachPoint);
    QueueDespawn();
}

void WeaponAddon::OnAttach(Ref<Weapon> /*weapon*/) {
    isAttached = true;
    if (rb) {
        EnableSync(false);
        mass = rb->Mass();
        // OnDrop and OnPickUp rely on rb testing as empty after this, so the mass has to be read
        // first.
        DestroyImmediate(Ref<Component>(rb));
    }
    CancelCalls(&WeaponAddon::DelayedAutoDestroy);
}

void WeaponAddon::OnDrop() {
    isAttached = false;
    if (!rb && mass != 0.0f) {
        RestoreBody();
        EnableSync(true);
    }
    QueueDespawn();
}

void WeaponAddon::OnPickUp() {
    isAttached = false;
    if (!rb) RestoreBody();
    // The body must exist by now, since rb is dereferenced unchecked.
    rb->SetKinematic(true);
    EnableSync(false);
    CancelCalls(&WeaponAddon::DelayedAutoDestroy);
}

void WeaponAddon::RestoreBody() {
    rb = GetObject().AddComponent<RigidBody>([this](RigidBody& body) { body.SetMass(mass); });
}

void WeaponAddon::QueueDespawn() {
    if (!IsMine() || !autoDestroyWhenDropped || autoDestroySecs <= 0.0f) return;
    // Restarts the wait, so repeated drops leave one pending call, timed from the last.
    CancelCalls(&WeaponAddon::DelayedAutoDestroy);
    CallAfter(autoDestroySecs, &WeaponAddon::DelayedAutoDestroy);
}

void WeaponAddon::DelayedAutoDestroy() {
    if (!currentHand) DestroyItem();
}

void WeaponAddon::OnCollisionEnter(const Collision& collision) {
    PlayGroundImpact(*this, collision, SoundPriority::Default);
}

}  // namespace qh
