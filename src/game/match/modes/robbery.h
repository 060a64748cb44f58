#pragma once

#include <string>

#include "engine/base/event.h"
#include "engine/base/unbuilt.h"
#include "game/match/game_mode.h"

namespace qh {

/// Teams advance through zones to a safe; each zone gives both teams the same number of lives.
class Robbery : public GameMode {
public:
    enum class RobberyOutcome {
        Stalemate = 0,
        BadGuysEscaped = 1,
        BadGuysCaptured = 2,
        SafeUnlocked = 3,
        SafeBlewUp = 4
    };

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

    int RedTeamZonesSecured() const {
        Unbuilt();
        return 0;
    }
    int BlueTeamZonesSecured() const {
        Unbuilt();
        return 0;
    }
    /// How the match ended, as the boards show it.
    std::string Outcome() const {
        Unbuilt();
        return {};
    }
    RobberyOutcome GetOutcomeId() const {
        Unbuilt();
        return RobberyOutcome::Stalemate;
    }
};

}  // namespace qh
