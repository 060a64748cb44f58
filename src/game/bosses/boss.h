#pragma once

#include "engine/base/unbuilt.h"
#include "game/weapons/damage/damageable.h"

namespace qh {

class AvatarBot;

class Boss : public Damageable {
public:
    Ref<Damageable> GetTarget() const {
        Unbuilt();
        return nullptr;
    }
    /// The chest, where opponents aim.
    Ref<Object> GetAimingTransform() const {
        Unbuilt();
        return nullptr;
    }
    /// Whether the current behaviour takes over the bot's target.
    bool SetOverrideTarget(Ref<AvatarBot> /*bot*/) {
        Unbuilt();
        return false;
    }
};

}  // namespace qh
