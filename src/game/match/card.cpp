/*
 * Records where a card belongs when it is spawned, and keeps one static list of the networked ones
 * so that the master can destroy them together.
 */
#include "game/match/card.h"

#include "engine/net/network.h"
#include "game/flow/action_flow.h"

namespace qh {

void Card::Describe(Type<Card>& type) {
    type.Base<Grabbable>()
        .Field("respawnWhenMoved", &Card::respawnWhenMoved)
        .Field("respawnFlipped", &Card::respawnFlipped)
        .Field("pickedUpActions", &Card::pickedUpActions);
}

void Card::InitSpawnedCard(bool networkSpawned) {
    if (respawnWhenMoved) {
        startingPosition = GetObject().LocalPosition();
        startingRotation = GetObject().LocalRotation();
    }
    startingParent = GetObject().Parent();
    if (networkSpawned) networkSpawnedCards.AddUnique(this);
}

void Card::DespawnCards() {
    if (!Network::IsMasterClient()) return;
    // Walks a copy, so the list may change while cards are destroyed; entries that have become
    // null are skipped.
    const FastList<Ref<Card>> cards = networkSpawnedCards;
    for (const Ref<Card>& card : cards) {
        if (card) card->DestroyItem();
    }
}

}  // namespace qh
