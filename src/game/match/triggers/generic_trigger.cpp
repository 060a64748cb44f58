/*
 * Starts a flow and plays a sound when a collider on the chosen layer enters or leaves. The delay
 * and the single use are applied on entering; leaving checks the layer alone.
 */
#include "game/match/triggers/generic_trigger.h"

#include "engine/base/text/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "engine/scene/time.h"
#include "game/flow/action_flow.h"

namespace qh {

void GenericTrigger::Describe(Type<GenericTrigger>& type) {
    QH_FIELDS(type, colliderLayer, useOnce, nextTriggerDelaySecs, enterActions, exitActions, activatedSound,
              deactivatedSound);
}

void GenericTrigger::OnCreate() {
    GetObject().SetLayer(Layer::AvatarTrigger);
    const Ref<Collider> collider = GetComponent<Collider>();
    if (!collider) {
        Log::Error("[GenericTrigger] GenericTrigger without a collider! Disabling ({})", GetObject().Name());
        return SetEnabled(false);
    }
    collider->SetTrigger(true);
}

bool GenericTrigger::IsValidActivator(const Collider& other) const {
    return int(other.GetObject().GetLayer()) == colliderLayer;
}

void GenericTrigger::OnTriggerEnter(Collider& other) {
    // With a delay of 2, an enter at 10 s drops those before 12 s; one at exactly 12 s passes. A
    // dropped enter is not made up for later, so the collider has to come in again.
    if (Time::Now() < nextTriggerTime || !IsValidActivator(other)) return;
    if (enterActions) enterActions->RestartActions();
    activatedSound.PlayAt(Position());
    if (nextTriggerDelaySecs > 0.0f) nextTriggerTime = Time::Now() + nextTriggerDelaySecs;
    // Comes last, after the flow and the sound have been started.
    if (useOnce) GetObject().SetActive(false);
}

// Takes no notice of nextTriggerTime, so the exit flow can run for a collider whose enter was
// dropped.
void GenericTrigger::OnTriggerExit(Collider& other) {
    if (!IsValidActivator(other)) return;
    if (exitActions) exitActions->StartActions();
    deactivatedSound.PlayAt(Position());
}

}  // namespace qh
