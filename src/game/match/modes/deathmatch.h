#pragma once

#include "game/match/game_mode.h"

namespace qh {

/// Everyone for themselves: the round ends when one avatar's kills in it reach the kill count. Bots fill the room up
/// to its cap, all on one team.
class Deathmatch : public GameMode {
public:
    static void Describe(Type<Deathmatch>& type);

    /// On the master only.
    bool CheckEndRound() override;
    bool IsValidKill(Ref<AvatarBase> /*killer*/, Ref<AvatarBase> /*deadguy*/) override { return true; }
    /// Removes or adds bots until the ready list holds the cap; humans are never removed.
    void ValidateTeams() override;
    void CheckTeamBalance() override;
    bool CheckIfBotsRequired() override;
    void OnRoundOver() override;
    void ApplyMatchXP() override;
    std::string GetOutcome() override { return "Match Over"; }
    bool BotsRespawnCrouched() override { return false; }

    static constexpr int kTakingPartXP = 75;
    static constexpr int kRankXP[] = {250, 150, 50};  ///< for kill-death ranks 1 to 3

protected:
    void OnCreate() override;
};

}  // namespace qh
