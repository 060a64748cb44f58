#pragma once

#include "engine/base/unbuilt.h"
#include "game/match/game_mode.h"

namespace qh {

/// A tournament of one-on-one duels, each started and settled by the master.
class QuickDraw : public GameMode {
public:
    /// The mode's own codes on the message channel, beside the base's.
    enum class QuickDrawMsg {
        SetDuelists = 39,
        StartDuel = 40,
        DuelFinished = 42,
        MatchOverResults = 45,
        DuelOutcome = 47
    };
    enum class RevengeCard { None = 0, CardOne = 1, CardTwo = 2, CardThree = 3, CardFour = 4 };

    /// The active mode when it is a QuickDraw.
    static Ref<QuickDraw> GetQuickDraw() { return GameMode::Get<QuickDraw>(); }

    /// The two avatars of the current duel; null without a QuickDraw or a duel.
    static Ref<AvatarBase> Duelist1() {
        if (GetQuickDraw()) Unbuilt();
        return nullptr;
    }
    static Ref<AvatarBase> Duelist2() {
        if (GetQuickDraw()) Unbuilt();
        return nullptr;
    }
    /// Their views; -1 without a QuickDraw or a duelist.
    static int Duelist1ViewID() {
        if (GetQuickDraw()) Unbuilt();
        return -1;
    }
    static int Duelist2ViewID() {
        if (GetQuickDraw()) Unbuilt();
        return -1;
    }
    /// Exactly one ready avatar has lives left, and it is the local player's.
    static bool CheckLocalPlayerWonMatch() {
        if (GetQuickDraw()) Unbuilt();
        return false;
    }
};

}  // namespace qh
