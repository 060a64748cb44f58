/*
 * Runs a bot's fight one step per Think call: a state machine decides whether to wait, attack,
 * chase or reload, then a movement tactic is chosen and followed while the target is valid.
 * SetCombatTactic fills combatPoints for strafes and dodges; FollowTactic walks them and raises
 * recalcCombatTactic when a new choice is due, which a later Think acts on. ExitCombat puts the
 * states and timers back, since the same object serves later fights.
 */
#include "game/ai/bots/combat_goal.h"

#include "engine/navigation/nav_agent.h"
#include "game/ai/bots/avatar_bot.h"

namespace qh {

void CombatGoal::LTEvaluate() {
    Log::Error("[CombatGoal] this goal should never be added as a long term goal");
}

void CombatGoal::ChangeState(CombatState next) {
    // The deadline is set on entry alone, so asking for Chase while chasing does not extend it: a
    // chase begun at 10 s keeps its deadline of 12 s.
    if (next == CombatState::Chase && combatState != CombatState::Chase) chaseEndTime = Time::Now() + chaseLengthSecs;
    combatState = next;
}

bool CombatGoal::FindAnotherTarget(CombatState next) {
    FastList<Ref<AvatarBase>>& potentials = bot->PotentialTargets();
    potentials.RemoveNulls();
    if (potentials.IsEmpty()) return false;
    const Ref<AvatarBase> nearest = potentials[0];
    // Entry 0 is the nearest as long as the bot keeps the list sorted. The limit is squared: an
    // avatar 9 m away gives 81 and is taken, one 11 m away gives 121 and is refused.
    if (bot->DistanceSquaredFrom(*nearest) > minTargetSwitchDistanceSquared) return false;
    bot->Target().SetTarget(nearest);
    ChangeState(next);
    return true;
}

void CombatGoal::ExitCombat() {
    bot->Target().Reset();
    bot->NearTermGoals().Pop(BotGoal::Combat);
    if (bot->CurrentState() != AvatarBot::BotState::Roam) bot->ChangeState(AvatarBot::BotState::Roam);
    combatState = CombatState::Engage;
    moveState = MoveState::Engage;
    firstSightingReactionDelayTime = 0.0f;
    targetLastVisible = 0.0f;
    recalcCombatTactic = false;
    combatTactic = CombatTactic::None;
    lastCombatTactic = CombatTactic::None;
    if (bot->WeaponsNeedReload(false) && !bot->IsAnimPlaying()) bot->StartReload();
}

void CombatGoal::Think() {
    AvatarTarget& target = bot->Target();
    if (bot->PotentialTargets().IsEmpty() && !target.IsValid()) {
        ExitCombat();
        return;
    }
    if (bot->CurrentState() != AvatarBot::BotState::Combat) bot->ChangeState(AvatarBot::BotState::Combat);

    const float now = Time::Now();
    switch (combatState) {
        case CombatState::Engage:
            // Set once a fight: a first Think at 20 s holds the bot in Engage until 20.35 s,
            // though the movement below still runs. A return here after a reload finds that time
            // already past.
            if (firstSightingReactionDelayTime == 0.0f) firstSightingReactionDelayTime = now + reactionDelayTimeSecs;
            if (now < firstSightingReactionDelayTime) break;
            if (bot->WeaponsNeedReload(false)) {
                ChangeState(CombatState::Reload);
            } else if (bot->TargetIsVisible()) {
                ChangeState(CombatState::Attack);
            } else if (!FindAnotherTarget(CombatState::Attack)) {
                ChangeState(CombatState::Chase);
            }
            break;
        case CombatState::Attack:
            if (bot->IsAttackPlaying()) {
                if (!bot->TargetIsVisible()) ChangeState(CombatState::Chase);
            } else if (bot->WeaponsNeedReload(false)) {
                ChangeState(CombatState::Reload);
            } else if (!bot->IsAnimPlaying()) {
                bot->StartAttack();
            }
            if (combatTactic == CombatTactic::None || now >= nextCombatRecalcTime) recalcCombatTactic = true;
            break;
        case CombatState::Chase:
            if (bot->TargetIsVisible()) {
                ChangeState(CombatState::Attack);
                break;
            }
            // The order of the tests matters, since FindAnotherTarget switches target and state
            // when it succeeds: it must not run until the target has been unseen for over 0.5 s.
            // If it fails, an invalid target or a spent chase time ends the fight.
            if (now - targetLastVisible > invisibleTargetTrackSecs && !FindAnotherTarget(CombatState::Attack) &&
                (!target.IsValid() || now >= chaseEndTime)) {
                ExitCombat();
                return;
            }
            if (combatTactic != CombatTactic::Charge) SetCombatTactic(CombatTactic::Charge);
            break;
        case CombatState::Reload:
            if (!bot->IsReloadPlaying()) {
                if (!bot->IsAnimPlaying()) {
                    bot->StartReload();
                    // Engage sends the bot back here if the weapons still need reloading; this
                    // case then waits while the reload plays, or chases a target that has gone out
                    // of sight.
                    ChangeState(CombatState::Engage);
                }
            } else if (!bot->TargetIsVisible()) {
                ChangeState(CombatState::Chase);
            }
            break;
    }

    if (!target.IsValid()) {
        const Ref<AvatarBase> killer = target.LastKilledBy();
        // A target killed by someone else hands the fight to its killer, whom the bot moves
        // against from the next Think.
        if (target.IsDead() && killer && killer != bot) target.SetTarget(killer);
        targetLastVisible = 0.0f;
        return;
    }
    if (bot->TargetIsVisible()) targetLastVisible = now;
    const float distance = target.DistanceTo(bot->GetObject());
    if (recalcCombatTactic) ChooseTactic(distance);
    FollowTactic(target.GetPosition(), distance);
}

void CombatGoal::ChooseTactic(float distance) {
    if (distance > minDodgingRange && distance <= maxDodgingRange) {
        if (bot->TargetIsAttacking() && Random::Value() > pctChanceToCharge) {
            // The tactic now ending is the last one: a dodge that follows a dodge goes the other way.
            if (combatTactic == CombatTactic::DodgeRight) {
                SetCombatTactic(CombatTactic::DodgeLeft);
            } else if (combatTactic == CombatTactic::DodgeLeft) {
                SetCombatTactic(CombatTactic::DodgeRight);
            } else {
                SetCombatTactic(Random::Value() > 0.5f ? CombatTactic::DodgeRight : CombatTactic::DodgeLeft);
            }
        } else {
            SetCombatTactic(CombatTactic::Charge);
        }
    } else if (distance >= 1.0f && distance <= minDodgingRange && Random::Value() >= pctChanceToCharge) {
        SetCombatTactic(Random::Value() > 0.5f ? CombatTactic::StrafeRight : CombatTactic::StrafeLeft);
    } else {
        SetCombatTactic(CombatTactic::Charge);
    }
}

void CombatGoal::FollowTactic(Vec3 targetPos, float distance) {
    const float now = Time::Now();
    switch (combatTactic) {
        case CombatTactic::StrafeRight:
        case CombatTactic::StrafeLeft:
        case CombatTactic::DodgeRight:
        case CombatTactic::DodgeLeft: {
            if (combatPoints.empty()) {
                recalcCombatTactic = true;
                bot->SetPathDestination(targetPos, false);
                return;
            }
            if (pointIdx == 0) {
                bot->SetPathDestination(combatPoints[0], false);
                pointIdx = 1;
                return;
            }
            const Ref<NavAgent> agent = bot->GetNavAgent();
            const Vec3 destination = agent ? agent->Destination() : bot->Position();
            // Arrival is within 0.25 m, whose square is 0.0625. Without an agent the distance is
            // zero and counts as arrival.
            if (SqrDistance(bot->Position(), destination) > 0.0625f) return;
            if (pointIdx < static_cast<int>(combatPoints.size()))
                bot->SetPathDestination(combatPoints[pointIdx], false);
            // Of five strafe points the last is sent as the index goes from 4 to 5, so a new
            // tactic is asked for while the bot sets off to it. A lone dodge point is reached
            // first, and then the index goes from 1 to 2.
            ++pointIdx;
            if (pointIdx >= static_cast<int>(combatPoints.size())) recalcCombatTactic = true;
            return;
        }
        case CombatTactic::Charge:
        case CombatTactic::None:
        case CombatTactic::BackTrack:
            if (now > nextPathRecalcTime) {
                const AvatarTarget& target = bot->Target();
                // A charge from 20 m aims for a spot 5 m short of a target in sight, and from 3 m
                // for the bot's own place. An unseen target is sought at its own position.
                const Vec3 destination = bot->TargetIsVisible() ? targetPos + target.DirectionTo(bot->GetObject()) *
                                                                                  std::min(distance, minClosingDistance)
                                                                : targetPos;
                bot->SetPathDestination(destination, false);
                nextPathRecalcTime = now + chargeRecalcSecs;
            }
            if (bot->TargetIsAttacking()) recalcCombatTactic = true;
            return;
    }
}

void CombatGoal::SetCombatTactic(CombatTactic tactic) {
    const AvatarTarget& target = bot->Target();
    if (!target.IsValid()) {
        combatTactic = CombatTactic::None;
        return;
    }
    lastCombatTactic = combatTactic;
    combatTactic = tactic;
    nextCombatRecalcTime = Time::Now() + combatTacticLengthSecs;
    recalcCombatTactic = false;
    switch (tactic) {
        case CombatTactic::StrafeRight:
            GeneratePointsAroundTarget(target, circleStrafeRadius, 33.85f, -35.0f, kStrafePoints);
            break;
        case CombatTactic::StrafeLeft:
            GeneratePointsAroundTarget(target, circleStrafeRadius, 100.0f, 35.0f, kStrafePoints);
            break;
        case CombatTactic::DodgeRight: GenerateDodgePoint(target, true); break;
        case CombatTactic::DodgeLeft: GenerateDodgePoint(target, false); break;
        default: break;
    }
}

CombatGoal::CombatGoal(AvatarBot& bot) : BotGoalBase(BotGoal::Combat, bot) {
    combatPoints.reserve(kStrafePoints);  // the goal is thought over all through a fight
}

void CombatGoal::GeneratePointsAroundTarget(const AvatarTarget& target, float radius, float startingAngle,
                                            float angleOffset, int numPoints) {
    combatPoints.clear();
    pointIdx = 0;
    const Vec3 targetPos = target.GetPosition();
    const Quat look = LookRotation(Normalized(targetPos - bot->Position()));
    const Quat start = AngleAxis(startingAngle, kUp);
    for (int k = 0; k < numPoints; ++k) {
        // The starting angle enters twice, through start and through the step. With bot and target
        // level the turns add up: strafing right gives 67.7, 32.7, -2.3, -37.3 and -72.3 degrees
        // from the line of sight. The radius is on both axes, so 3 puts the points about 4.24 m
        // out.
        const Quat turn = start * look * AngleAxis(startingAngle + static_cast<float>(k) * angleOffset, kUp);
        combatPoints.push_back(targetPos + turn * Vec3(radius, 0.0f, radius));
    }
}

void CombatGoal::GenerateDodgePoint(const AvatarTarget& target, bool dodgeRight) {
    combatPoints.clear();
    pointIdx = 0;
    const Vec3 forward = Normalized(target.GetPosition() - bot->Position());
    Vec3 side = Cross(kUp, forward);
    if (!dodgeRight) side = -side;
    // With bot and target level, side has length 1, so the step is 1.25 to 3 m sideways and 0.3125
    // to 0.625 m forward.
    combatPoints.push_back(bot->Position() + side * Random::Range(minStrafeDist, maxStrafeDist) +
                           forward * Random::Range(minStrafeDist / 4.0f, minStrafeDist / 2.0f));
}

}  // namespace qh
