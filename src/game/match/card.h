#pragma once

#include "game/core/fast_list.h"
#include "game/hands/grabbable.h"

namespace qh {

class ActionFlow;

/// A playing card that lies in the level, to be picked up, held and thrown.
class Card : public Grabbable {
public:
    static void Describe(Type<Card>& type);

    /// Takes the present place as the card's own, to which it returns once moved.
    void InitSpawnedCard(bool networkSpawned);
    /// The master removes every card that was made for the room.
    static void DespawnCards();

    bool respawnWhenMoved = false;
    bool respawnFlipped = true;       ///< returns face down
    Ref<ActionFlow> pickedUpActions;  ///< started the first time it is held

private:
    static inline FastList<Ref<Card>> networkSpawnedCards;

    Vec3 startingPosition = kZero;  ///< local
    Quat startingRotation = kIdentity;
    Ref<Object> startingParent;
};

}  // namespace qh
