#pragma once

#include <optional>
#include <string>

#include "engine/scene/types/codec.h"

namespace qh {

/// The body pose that a performance was given in, one bit each. The bots' cover states share the values.
enum class AnimPose {
    Undefined = 0,
    Crouched = 1,
    CrouchedLeft = 2,
    CrouchedRight = 4,
    Standing = 8,
    StandingLeft = 16,
    StandingRight = 32,
};

/// The kind of a performance. Multiples of 1000, so that a pose can be added to make a library key.
enum class AnimType {
    Undefined = 0,
    Idle = 10000,
    Cover = 20000,
    Attack = 30000,
    Attack2 = 31000,
    Reload = 40000,
    Reload2 = 41000,
    Pickup = 45000,
    NPC = 50000,
    Taunt = 60000,
    SpawnLook = 70000,
    RoamLook = 75000,
    Social = 80000,
    Custom1 = 85000,
    Custom2 = 90000,
};

/// The name of a kind, or its number when it has none.
std::string AnimTypeName(AnimType type);
std::optional<AnimType> ParseAnimType(std::string_view name);

/// The kinds lie too far apart for the names of enumerations to be found by themselves.
template <>
struct Codec<AnimType> {
    static void Read(const Reader& reader, AnimType& value);
    static void Copy(AnimType& to, const AnimType& from, Remap&) { to = from; }
    static std::string Name() { return "AnimType"; }
};

}  // namespace qh
