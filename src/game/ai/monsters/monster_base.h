#pragma once

#include "engine/base/unbuilt.h"
#include "engine/console/console.h"
#include "game/core/fast_list.h"
#include "game/weapons/damage/damageable.h"

namespace qh {

class MonsterBase : public DamageableWithRoomCallbacks {
public:
    /// Those that are enabled.
    static inline FastList<Ref<MonsterBase>> ActiveMonsters;

    /// The point that opponents aim at.
    virtual Ref<Object> GetAimingTransform() const {
        Unbuilt();
        return nullptr;
    }

    static inline ConsoleVariable<bool> cmdAutoKillMonsters;
    static inline ConsoleVariable<float> cmdAutoKillMonsterRadius;
    static inline ConsoleVariable<bool> cmdInvulnerableMonsters;
};

}  // namespace qh
