#pragma once

#include "game/match/game_mode.h"

namespace qh {

class HordeSurvivalBase : public GameMode {
public:
    struct GameModeData : GameMode::GameModeData {};
};

}  // namespace qh
