#pragma once

#include "engine/base/unbuilt.h"
#include "game/weapons/damage/damageable.h"

namespace qh {

class Boss : public Damageable {
public:
    Ref<Damageable> GetTarget() const {
        Unbuilt();
        return nullptr;
    }
};

}  // namespace qh
