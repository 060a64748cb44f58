#pragma once

#include "engine/console/console.h"
#include "game/weapons/damage/damageable.h"

namespace qh {

class MonsterBase : public DamageableWithRoomCallbacks {
public:
    static inline ConsoleVariable<bool> cmdAutoKillMonsters;
    static inline ConsoleVariable<float> cmdAutoKillMonsterRadius;
    static inline ConsoleVariable<bool> cmdInvulnerableMonsters;
};

}  // namespace qh
