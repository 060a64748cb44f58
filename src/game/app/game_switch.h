#pragma once

#include "game/app/game_manager.h"

namespace qh {

/// One of the game manager's switches, or `otherwise` where there is no manager.
inline bool IsOn(bool GameManager::* setting, bool otherwise = false) {
    const Ref<GameManager> game = GameManager::Instance();
    return game ? (*game).*setting : otherwise;
}

}  // namespace qh
