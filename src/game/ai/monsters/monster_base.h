#pragma once

#include "engine/console/console.h"
#include "game/core/fast_list.h"
#include "game/weapons/damage/damageable.h"

namespace qh {

class MonsterBase : public DamageableWithRoomCallbacks {
public:
    /// Those that are enabled.
    static inline FastList<Ref<MonsterBase>> ActiveMonsters;

    static inline ConsoleVariable<bool> cmdAutoKillMonsters;
    static inline ConsoleVariable<float> cmdAutoKillMonsterRadius;
    static inline ConsoleVariable<bool> cmdInvulnerableMonsters;
};

}  // namespace qh
