#pragma once

#include "engine/scene/types/type.h"

namespace qh {

/// Names an animation by its id and the layer that plays it.
struct AnimationRef {
    static void Describe(Type<AnimationRef>& type);

    int ID = 0;
    int Layer = 0;
};

}  // namespace qh
