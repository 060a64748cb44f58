#pragma once

#include "engine/console/console.h"
#include "game/net/base_network_object.h"

namespace qh {

class MonsterBase : public BaseNetworkObject {
public:
    static inline ConsoleVariable<bool> cmdAutoKillMonsters;
    static inline ConsoleVariable<float> cmdAutoKillMonsterRadius;
    static inline ConsoleVariable<bool> cmdInvulnerableMonsters;
};

}  // namespace qh
