#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/object.h"

namespace qh {

/// One way in which a thing reacts to a hit. Its owner holds a list of them, and picks one at random each time.
struct ImpactDef {
    static void Describe(Type<ImpactDef>& type);

    /// Null for an empty list.
    static const ImpactDef* PickFrom(std::span<const ImpactDef> choices);

    /// Plays it on a thing hit at that point: the sound at the thing; the effect at the hit point facing against the
    /// normal, or at the thing's pose; with `showScore`, the score effect and (unless skipped) the current bonus's at
    /// `scorePlace`, turned to the viewer; then the broken form from the pool at the thing's pose.
    void Play(const Object& target, Vec3 hitPoint, Vec3 hitNormal, bool showScore, Vec3 scorePlace) const;

    Ref<Object> swapPrefab;  ///< the broken form
    Ref<Object> fxPrefab;
    Ref<Object> scoreFxPrefab;
    bool spawnFxAtImpactPos = false;  ///< otherwise at the thing's own pose
    bool skipBonusFX = false;
    SoundRef soundFX;
};

}  // namespace qh
