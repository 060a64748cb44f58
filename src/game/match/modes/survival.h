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
};

}  // namespace qh
