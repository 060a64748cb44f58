/*
 * Turns the names that content gives for damage types into one set of bits, and lists the names it
 * accepts.
 */
#include "game/weapons/damage/damage_type.h"

namespace qh {
namespace {

// The values lie too far apart for their names to be found automatically.
constexpr EnumMember kMembers[] = {
    {"None", static_cast<int>(EDamageType::None)},       {"Melee", static_cast<int>(EDamageType::Melee)},
    {"Ranged", static_cast<int>(EDamageType::Ranged)},   {"Explosive", static_cast<int>(EDamageType::Explosive)},
    {"Burning", static_cast<int>(EDamageType::Burning)}, {"Crushing", static_cast<int>(EDamageType::Crushing)},
    {"Falling", static_cast<int>(EDamageType::Falling)}, {"Enraging", static_cast<int>(EDamageType::Enraging)},
    {"Acid", static_cast<int>(EDamageType::Acid)},       {"Disease", static_cast<int>(EDamageType::Disease)},
    {"Suicide", static_cast<int>(EDamageType::Suicide)}, {"All", static_cast<int>(EDamageType::All)},
};

}  // namespace

void Codec<EDamageType>::Read(const Reader& reader, EDamageType& type) {
    int bits = 0;
    // A single name is wrapped as a list of one, so both forms share the loop. Burning and Acid
    // give 8 | 128 = 136; an empty list leaves 0, which is None.
    for (const Reader& name : reader.IsList() ? reader.Items() : std::vector{reader}) {
        bits |= detail::ReadEnum(name, kMembers);
    }
    type = static_cast<EDamageType>(bits);
}

std::string Codec<EDamageType>::Name() {
    return "one or a list of " + detail::NameOfEnum(kMembers);
}

}  // namespace qh
