#pragma once

#include "engine/audio/sound.h"
#include "game/flow/action_flow.h"

namespace qh {

enum class BonusMultiplier { None = 1, x2, x3, x4, x5 };

/// One level of the bonus for hitting again and again without a miss.
struct ScoreBonus {
    static void Describe(Type<ScoreBonus>& type) {
        QH_FIELDS(type, streakCount, bonusMultiplier, bonusScoreFxPrefab, bonusActivatedActions,
                  bonusDeactivatedActions, bonusActivatedSound);
    }

    int streakCount = 0;
    BonusMultiplier bonusMultiplier = BonusMultiplier::None;
    Ref<Object> bonusScoreFxPrefab;
    Ref<ActionFlow> bonusActivatedActions;
    Ref<ActionFlow> bonusDeactivatedActions;
    SoundRef bonusActivatedSound;  ///< plays on the hit after the one that reached this level
};

}  // namespace qh
