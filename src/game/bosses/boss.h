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
    /// From the authority: every client turns to that target.
    void rpc_SetTarget(Ref<Damageable> /*target*/) { Unbuilt(); }
    /// Whether the current behaviour takes over the bot's target.
    bool SetOverrideTarget(Ref<AvatarBot> /*bot*/) {
        Unbuilt();
        return false;
    }

    int Pressure = 0;  ///< what the boss puts on the player it presses
    /// Raised when the boss is disabled.
    Event<Ref<Boss>> evt_OnCharacterDisabled;
};

}  // namespace qh
