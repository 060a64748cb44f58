#pragma once

#include "engine/scene/type.h"
#include "game/weapons/damage/damage_type.h"

namespace qh {

/// A fixed hit, as content gives it.
struct DamageDefinition {
    static void Describe(qh::Type<DamageDefinition>& type) {
        type.Field("Amount", &DamageDefinition::Amount)
            .Field("AmountVsFracturables", &DamageDefinition::AmountVsFracturables)
            .Field("Type", &DamageDefinition::Type);
    }

    float Amount = 1.0f;
    float AmountVsFracturables = 500.0f;
    EDamageType Type = EDamageType::None;
};

struct NamedDamageDefinition : DamageDefinition {
    static void Describe(qh::Type<NamedDamageDefinition>& type) {
        type.Base<DamageDefinition>().Field("Name", &NamedDamageDefinition::Name);
    }

    std::string Name;
};

}  // namespace qh
