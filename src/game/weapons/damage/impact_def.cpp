#include "game/weapons/damage/impact_def.h"

#include "engine/base/random.h"

namespace qh {

void ImpactDef::Describe(Type<ImpactDef>& type) {
    type.Field("swapPrefab", &ImpactDef::swapPrefab)
        .Field("fxPrefab", &ImpactDef::fxPrefab)
        .Field("scoreFxPrefab", &ImpactDef::scoreFxPrefab)
        .Field("spawnFxAtImpactPos", &ImpactDef::spawnFxAtImpactPos)
        .Field("skipBonusFX", &ImpactDef::skipBonusFX)
        .Field("soundFX", &ImpactDef::soundFX);
}

const ImpactDef* ImpactDef::PickFrom(std::span<const ImpactDef> choices) {
    return choices.empty() ? nullptr : &choices[Random::Index(choices)];
}

}  // namespace qh
