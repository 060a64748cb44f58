#pragma once

#include <vector>

#include "game/ai/bots/avatar_target.h"
#include "game/ai/bots/bot_goals.h"

namespace qh {

/// Fights the bot's target while it leads the near-term goals: engages after a reaction delay, attacks, chases and
/// reloads, charging, strafing round or dodging by the distance. It takes itself off when the fight is over.
class CombatGoal : public BotGoalBase {
public:
    enum class CombatState { Engage, Attack, Chase, Reload };
    enum class CombatTactic { None, Charge, StrafeRight, StrafeLeft, DodgeRight, DodgeLeft, BackTrack };
    enum class MoveState { Engage };

    static constexpr float minTargetSwitchDistanceSquared = 100.0f;
    static constexpr float minClosingDistance = 5.0f;  ///< metres from a seen target that a charge stops at
    static constexpr float minDodgingRange = 15.0f;
    static constexpr float maxDodgingRange = 25.0f;
    static constexpr float chaseLengthSecs = 2.0f;
    static constexpr float reactionDelayTimeSecs = 0.35f;
    static constexpr float pctChanceToCharge = 0.4f;
    static constexpr float chargeRecalcSecs = 0.25f;
    static constexpr float combatTacticLengthSecs = 2.0f;
    static constexpr float circleStrafeRadius = 3.0f;
    static constexpr float minStrafeDist = 1.25f;
    static constexpr float maxStrafeDist = 3.0f;
    static constexpr float invisibleTargetTrackSecs = 0.5f;

    explicit CombatGoal(AvatarBot& bot);

    /// A fault: combat is never a long-term goal.
    void LTEvaluate() override;
    void Think() override;

    CombatState GetCombatState() const { return combatState; }
    CombatTactic GetCombatTactic() const { return combatTactic; }
    const std::vector<Vec3>& CombatPoints() const { return combatPoints; }

private:
    void ChangeState(CombatState next);
    bool FindAnotherTarget(CombatState next);
    void ExitCombat();
    void SetCombatTactic(CombatTactic tactic);
    void ChooseTactic(float distance);
    void FollowTactic(Vec3 targetPos, float distance);
    void GeneratePointsAroundTarget(const AvatarTarget& target, float radius, float startingAngle, float angleOffset,
                                    int numPoints);
    void GenerateDodgePoint(const AvatarTarget& target, bool dodgeRight);

    CombatState combatState = CombatState::Engage;
    MoveState moveState = MoveState::Engage;
    float chaseEndTime = 0.0f;
    CombatTactic combatTactic = CombatTactic::None;
    CombatTactic lastCombatTactic = CombatTactic::None;
    bool recalcCombatTactic = false;
    float nextCombatRecalcTime = 0.0f;
    float nextPathRecalcTime = 0.0f;
    float firstSightingReactionDelayTime = 0.0f;  ///< 0 until the fight has begun
    float targetLastVisible = 0.0f;
    static constexpr int kStrafePoints = 5;
    std::vector<Vec3> combatPoints;
    int pointIdx = 0;
};

}  // namespace qh
