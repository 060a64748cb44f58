/*
 * Switches mine carts on and off as they pass triggers, and flushes groups of them. A Minecart
 * gathers its parts once at creation, and MinecartTrigger toggles them through OnShowRenderers.
 * Groups enter a shared static list when created; MinecartFlusher walks it and flushes those whose
 * position lies in its cached bounds.
 */
#include "game/match/minecart.h"

#include "engine/base/text/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/components/renderer.h"
#include "game/flow/action_flow.h"
#include "game/weapons/props/shootable_popup.h"

namespace qh {

void Minecart::Describe(Type<Minecart>& type) {
    QH_FIELDS(type, fxObjectName, startHidden);
}

void Minecart::OnCreate() {
    renderers = GetComponentsInChildren<Renderer>(Inactive::Include);
    for (const Ref<Collider>& collider : GetComponentsInChildren<Collider>(Inactive::Include)) {
        // Colliders beside a rigid body are left out and stay as they are, so through them a
        // hidden cart can still enter a trigger that shows it again.
        if (!collider->GetComponent<RigidBody>()) colliders.push_back(collider);
    }
    fx = GetObject().Find(fxObjectName);
    if (!fx) Log::Error("[MineCart] ERROR - couldn't find fx child object");
    // Must come after the lists and fx are filled, since OnShowRenderers works on them.
    if (startHidden) OnShowRenderers(false);
}

void Minecart::OnShowRenderers(bool show) {
    for (const Ref<Renderer>& renderer : renderers) {
        if (renderer) renderer->SetEnabled(show);
    }
    for (const Ref<Collider>& collider : colliders) {
        if (collider) collider->SetEnabled(show);
    }
    if (fx) fx->SetActive(show);
}

void MinecartTrigger::Describe(Type<MinecartTrigger>& type) {
    QH_FIELDS(type, turnMinecart);
}

void MinecartTrigger::OnTriggerEnter(Collider& other) {
    // The collider may sit on a child of the cart, so the search goes up from it; anything without
    // a cart is ignored.
    if (const Ref<Minecart> cart = other.GetObject().GetComponentInParent<Minecart>()) {
        cart->OnShowRenderers(turnMinecart == Trigger::On);
    }
}

void MinecartGroup::Describe(Type<MinecartGroup>& type) {
    QH_FIELDS(type, flushActions);
}

void MinecartGroup::OnCreate() {
    cartGroups.Add(this);
}

void MinecartGroup::OnFlushCarts() {
    if (flushActions) flushActions->RestartActions();
    // Searched anew at each flush, so popups added after creation are found too.
    for (const Ref<ShootablePopup>& popup : GetComponentsInChildren<ShootablePopup>(Inactive::Include)) {
        if (popup) popup->CancelPopup();
    }
}

void MinecartFlusher::Describe(Type<MinecartFlusher>& /*type*/) {}

void MinecartFlusher::OnCreate() {
    const Ref<Collider> collider = GetComponent<Collider>();
    if (!collider) return;
    collider->SetTrigger(true);
    // Taken once, while the collider is still enabled; moving the volume later does not move the
    // tested area.
    cachedBounds = collider->GetBounds();
    collider->SetEnabled(false);
}

void MinecartFlusher::OnTriggerEnter(Collider& /*other*/) {
    // A destroyed group stays in the list as a null reference.
    for (const Ref<MinecartGroup>& group : MinecartGroup::GetGroups()) {
        // Only the group's own position counts, not where its carts are.
        if (group && cachedBounds.Contains(group->Position())) group->OnFlushCarts();
    }
}

}  // namespace qh
