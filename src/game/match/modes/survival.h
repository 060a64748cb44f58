#pragma once

#include "game/match/modes/horde_survival_base.h"

namespace qh {

class Survival : public HordeSurvivalBase {
public:
    struct GameModeData : HordeSurvivalBase::GameModeData {};

    /// The soul gates opened so far; 0 without a Survival mode.
    static int NumGatesOpened() {
        if (GameMode::Get<Survival>()) Unbuilt();
        return 0;
    }
    /// Counts one more opened gate; nothing without a Survival mode.
    static void AddGateOpened() {
        if (GameMode::Get<Survival>()) Unbuilt();
    }
    /// A lock's cost for the ready players; the cost itself without a Survival mode.
    static int CalculateScaledSouls(int souls) {
        if (GameMode::Get<Survival>()) Unbuilt();
        return souls;
    }
};

}  // namespace qh
