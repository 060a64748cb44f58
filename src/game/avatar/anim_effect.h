#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/object.h"
#include "game/hands/hand_types.h"

namespace qh {

/// A sound and an effect that an animation event of a model plays by name. Monsters carry them too.
struct AnimEffect {
    static void Describe(Type<AnimEffect>& type);

    std::string name;  ///< what the animation event passes
    SoundRef soundFX;
    Ref<Object> fxPrefab;
    float fxDuration = 3.0f;  ///< seconds; never under 2
    AttachPointType attachPoint = AttachPointType::Undefined;
    Ref<Object> attachTransform;  ///< the effect's parent, if any
    int nameHash = 0;             ///< of `name`, filled in when its owner is created
};

}  // namespace qh
