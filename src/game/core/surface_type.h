#pragma once

#include "engine/scene/layers.h"

namespace qh {

/// What a hit struck: the number of the collider's layer, which may be none of these.
enum class SurfaceType {
    Default = 0,
    Water = 4,
    Stone = 10,
    Dirt = 11,
    Metal = 12,
    Wood = 13,
    Glass = 14,
    Fracturable = 15,
    Flesh = 16,
    NoHit = 17,
    Usable = 18,
    AvatarClip = 19,
    Invulnerable = 20,
    Character = 22,
    BulletCasings = 28,
    Max = 29,
};

constexpr SurfaceType SurfaceOf(Layer layer) {
    return static_cast<SurfaceType>(layer);
}

}  // namespace qh
