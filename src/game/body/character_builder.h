/*
 * Declares a component that holds a list of character variations, where an entry left unset stands
 * for Outlaw_01.
 */
#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"
#include "game/core/characters.h"

namespace qh {

class CharacterBuilder : public Component {
public:
    struct Variation {
        CharacterVariation variation = CharacterVariation::Outlaw_01;
    };

    CharacterVariation GetRandomVariation() const {
        Unbuilt();
        return CharacterVariation::Outlaw_01;
    }

    std::vector<Variation> variations;
};

}  // namespace qh
