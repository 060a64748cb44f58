#pragma once

#include "engine/scene/types/codec.h"

namespace qh {

/// Flags. Content gives one name or a list of names.
enum class EDamageType {
    None = 0,
    Melee = 1,
    Ranged = 2,
    Explosive = 4,
    Burning = 8,
    Crushing = 16,
    Falling = 32,
    Enraging = 64,
    Acid = 128,
    Disease = 256,
    Suicide = 0x40000000,
    All = 0x7FFFFFFF,
};

constexpr EDamageType operator|(EDamageType a, EDamageType b) {
    return static_cast<EDamageType>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr EDamageType operator&(EDamageType a, EDamageType b) {
    return static_cast<EDamageType>(static_cast<int>(a) & static_cast<int>(b));
}

namespace DamageTypeMethods {

/// Whether all of `flags` are set; never for None.
constexpr bool Has(EDamageType bitfield, EDamageType flags) {
    return flags != EDamageType::None && (bitfield & flags) == flags;
}
constexpr bool HasAny(EDamageType bitfield, EDamageType flags) {
    return (bitfield & flags) != EDamageType::None;
}

}  // namespace DamageTypeMethods

template <>
struct Codec<EDamageType> {
    static void Read(const Reader& reader, EDamageType& type);
    static void Copy(EDamageType& to, EDamageType from, Remap&) { to = from; }
    static std::string Name();
};

}  // namespace qh
