#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace qh {

class Reader;

/// Every object lies on one of 32 layers, which decide what hits it and what sees it.
enum class Layer {
    Default = 0,
    IgnoreRaycast = 2,
    Water = 4,
    UI = 5,
    Player = 8,
    Ground = 9,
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
    AvatarTrigger = 21,
    Character = 22,
    ShootableTriggers = 23,
    Dynamics = 24,
    Walkable = 25,  ///< all that teleport and the player's ground and wall probes see
    CharacterController = 26,
    PlayerClip = 27,
    BulletCasings = 28,
    Reserved = 29,
    IgnoreTriggers = 30,
    Projectiles = 31,
};

constexpr int kLayerCount = 32;

/// A set of layers; bit n stands for layer n.
struct LayerMask {
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : bits(bits) {}
    constexpr LayerMask(Layer layer) : bits(1u << static_cast<int>(layer)) {}
    constexpr LayerMask(std::initializer_list<Layer> layers) {
        for (Layer layer : layers) bits |= LayerMask(layer).bits;
    }

    static constexpr LayerMask All() { return LayerMask(~0u); }

    /// A list of layer names, "All", or the bits as a number.
    static LayerMask Read(const Reader& reader);

    constexpr bool Has(Layer layer) const { return (bits & LayerMask(layer).bits) != 0; }
    constexpr LayerMask operator~() const { return LayerMask(~bits); }
    constexpr LayerMask operator|(LayerMask other) const { return LayerMask(bits | other.bits); }
    constexpr LayerMask operator&(LayerMask other) const { return LayerMask(bits & other.bits); }
    constexpr bool operator==(const LayerMask&) const = default;

    uint32_t bits = 0;
};

}  // namespace qh
