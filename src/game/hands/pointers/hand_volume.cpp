/*
 * Compares each hand with the collider's bounds once a frame and acts only where the answer
 * differs from the last one, so the bump comes on entry alone and the trail is switched once each
 * way.
 */
#include "game/hands/pointers/hand_volume.h"

#include "engine/physics/collider.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/hands/haptics_manager.h"

namespace qh {

void HandVolume::Describe(Type<HandVolume>& type) {
    QH_FIELDS(type, hapticsBump);
}

void HandVolume::OnCreate() {
    triggerCollider = GetComponent<Collider>();
}

void HandVolume::OnFrame() {
    if (!triggerCollider) return;
    const Bounds bounds = triggerCollider->GetBounds();
    for (const HandID side : {HandID::Right, HandID::Left}) {
        const Ref<Hand> hand = HandController::GetHand(side);
        // A missing hand keeps its last state, so a change is noticed when it returns.
        if (!hand) continue;
        const bool inside = bounds.Contains(hand->Position());
        if (std::exchange(triggered[side], inside) == inside) continue;
        if (inside) HapticsManager::PlayHaptics(hapticsBump, hand->controller);
        hand->EnableTrail(this, inside);
    }
}

}  // namespace qh
