#pragma once

#include "game/bosses/boss.h"
#include "game/bosses/boss_behavior.h"
#include "game/core/entity_manager.h"

namespace qh {

/// The boss of the wave that is on, not one of his clones; null while none is out on this client.
inline Ref<Boss> WaveBoss() {
    for (const Ref<Boss>& boss : EntityManager<Boss>::GetEntries()) {
        if (!boss || !boss->IsActive()) continue;
        if (const Ref<BossBehavior> behavior = boss->GetCurrentBehavior(); behavior && behavior->IsBossInstance()) {
            return boss;
        }
    }
    return nullptr;
}

}  // namespace qh
