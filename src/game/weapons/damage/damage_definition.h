/*
 * Describes hits as plain data fields, one kind bare and one that adds a name to the same three
 * values.
 */
#pragma once

#include "engine/scene/types/type.h"
#include "game/weapons/damage/damage_type.h"

namespace qh {

/// A fixed hit, as content gives it.
struct DamageDefinition {
    // Qualified because the field Type hides the template in here.
    static void Describe(qh::Type<DamageDefinition>& type) { QH_FIELDS(type, Amount, AmountVsFracturables, Type); }

    float Amount = 1.0f;
    float AmountVsFracturables = 500.0f;
    EDamageType Type = EDamageType::None;
};

struct NamedDamageDefinition : DamageDefinition {
    static void Describe(qh::Type<NamedDamageDefinition>& type) { QH_FIELDS(type.Base<DamageDefinition>(), Name); }

    std::string Name;
};

}  // namespace qh
