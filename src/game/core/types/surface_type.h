#pragma once

#include "engine/scene/layers.h"

namespace qh {

/// What a hit struck: the number of the collider's layer, which may be none of these.
enum class SurfaceType {
    Default = int(Layer::Default),
    Water = int(Layer::Water),
    Stone = int(Layer::Stone),
    Dirt = int(Layer::Dirt),
    Metal = int(Layer::Metal),
    Wood = int(Layer::Wood),
    Glass = int(Layer::Glass),
    Fracturable = int(Layer::Fracturable),
    Flesh = int(Layer::Flesh),
    NoHit = int(Layer::NoHit),
    Usable = int(Layer::Usable),
    AvatarClip = int(Layer::AvatarClip),
    Invulnerable = int(Layer::Invulnerable),
    Character = int(Layer::Character),
    BulletCasings = int(Layer::BulletCasings),
    Max = 29,
};

constexpr SurfaceType SurfaceOf(Layer layer) {
    return static_cast<SurfaceType>(layer);
}

}  // namespace qh
