/*
 * Declares a component with a list of variations, each holding one character variation value.
 */
#pragma once

#include "engine/scene/component.h"
#include "game/core/characters.h"

namespace qh {

class AvatarBuilder : public Component {
public:
    struct Variation {
        CharacterVariation variation = CharacterVariation::Outlaw_01;
    };

    std::vector<Variation> variations;
};

}  // namespace qh
