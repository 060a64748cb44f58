#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/object.h"

namespace qh {

/// One way in which a thing reacts to a hit. Its owner holds a list of them, and picks one at random each time.
struct ImpactDef {
    static void Describe(Type<ImpactDef>& type);

    /// Null for an empty list.
    static const ImpactDef* PickFrom(std::span<const ImpactDef> choices);

    Ref<Object> swapPrefab;  ///< the broken form
    Ref<Object> fxPrefab;
    Ref<Object> scoreFxPrefab;
    bool spawnFxAtImpactPos = false;  ///< otherwise at the thing's own pose
    bool skipBonusFX = false;
    SoundRef soundFX;
};

}  // namespace qh
