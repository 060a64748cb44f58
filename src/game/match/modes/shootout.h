#pragma once

#include "game/match/game_mode.h"

namespace qh {

class TargetManager;

/// Two teams, red ("Bad Guys") and blue ("Good Guys"): the round ends when either team's kills reach the kill count.
/// Teammates cannot hurt each other, and the bots' targets come from a target assigner on the same object.
class Shootout : public GameMode {
public:
    static void Describe(Type<Shootout>& type);

    /// Also finds the target assigner, or adds one, and gives it the scan delay.
    void ActivateGameMode() override;
    /// On the master only.
    bool CheckEndRound() override;
    /// Only a kill of the other team earns the killer its kill event.
    bool IsValidKill(Ref<AvatarBase> killer, Ref<AvatarBase> deadguy) override;
    bool CheckIfBotsRequired() override;
    void OnRoundOver() override;
    void ApplyMatchXP() override;
    std::string GetOutcome() override;
    bool BotsRespawnCrouched() override { return true; }

    static constexpr int kWinXP = 150;
    static constexpr int kTakingPartXP = 75;
    static constexpr int kBestRankXP = 100;

    Vec2 targetScanDelaySecs{0.25f, 0.75f};  ///< the range of seconds between the assigner's scans
    Ref<TargetManager> targetManager;

protected:
    void OnCreate() override;
};

}  // namespace qh
