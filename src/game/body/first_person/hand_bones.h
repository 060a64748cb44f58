#pragma once

#include "engine/scene/component.h"

namespace qh {

/// Names the hand bone of a hand model, which a first-person arm reaches for.
class HandBones : public Component {
public:
    static void Describe(Type<HandBones>& type);

    Ref<Object> hand;
};

}  // namespace qh
