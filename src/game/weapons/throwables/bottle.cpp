/*
 * Turns a hard contact into a break that all clients share. The collision hook compares the
 * impulse with shatterImpulse, and Shatter then either breaks the bottle directly or sends a
 * message whose handler does so. Both ways end in OnShatter, which plays the effect, leaves the
 * hand and removes the bottle.
 */
#include "game/weapons/throwables/bottle.h"

#include "engine/net/network.h"
#include "engine/physics/collision.h"

namespace qh {

void ThrowableBottle::Describe(Type<ThrowableBottle>& type) {
    QH_FIELDS(type.Base<Collidable>(), shatterImpulse, impactFX);
    type
        // Whoever sees it break says so.
        .Remote("OnNetworkThrowableMsg", &ThrowableBottle::OnNetworkThrowableMsg, Sender::Anyone);
}

void ThrowableBottle::DetachFrom(Ref<AttachPoint> attachPoint) {
    if (!attachPoint) return;
    Collidable::DetachFrom(attachPoint);
    SettleAfterRelease();
}

void ThrowableBottle::OnCollisionEnter(const Collision& collision) {
    Collidable::OnCollisionEnter(collision);
    // The comparison is strict: at the default of 4, an impulse of 4.0 leaves the bottle whole and
    // 4.1 breaks it.
    if (GetObject().IsActive() && Length(collision.impulse) > shatterImpulse) Shatter();
}

void ThrowableBottle::Shatter() {
    // Outside a room a call goes nowhere, and the bottle must still break.
    if (!netView || !Network::InRoom()) return OnShatter();
    // The sender is among the receivers, so its own copy breaks in the handler too.
    netView->Call(&ThrowableBottle::OnNetworkThrowableMsg, To::All, int(ThrowableMsg::Shatter), ViewID());
}

void ThrowableBottle::OnNetworkThrowableMsg(int msg, int /*viewId*/) {
    if (!GetObject().IsActive()) return Log::Error("[ThrowableBottle] received a message after it was removed");
    if (msg != int(ThrowableMsg::Shatter)) return Log::Error("[ThrowableBottle] unhandled weapon message = {}", msg);
    OnShatter();
}

void ThrowableBottle::OnShatter() {
    StartImpactFX(impactFX, Position(), kUp);
    // The base version is called directly, which skips the settling that a released bottle gets,
    // as this one is about to go.
    if (currentAttachPoint) Collidable::DetachFrom(currentAttachPoint);
    RemoveAfterUse();
}

}  // namespace qh
