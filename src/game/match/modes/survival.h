#pragma once

#include "game/match/modes/horde_survival_base.h"

namespace qh {

class Survival : public HordeSurvivalBase {
public:
    struct GameModeData : HordeSurvivalBase::GameModeData {};
};

}  // namespace qh
