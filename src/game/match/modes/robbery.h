#pragma once

#include "engine/base/event.h"
#include "engine/base/unbuilt.h"
#include "game/match/game_mode.h"

namespace qh {

/// Teams advance through zones to a safe; each zone gives both teams the same number of lives.
class Robbery : public GameMode {
public:
    /// The lives of each team in the zone that has just begun.
    static inline Event<int> OnResetCounters;

    static int RedLivesRemaining() {
        Unbuilt();
        return 0;
    }
    static int BlueLivesRemaining() {
        Unbuilt();
        return 0;
    }
};

}  // namespace qh
