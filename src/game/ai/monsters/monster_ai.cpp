/*
 * Runs the owning client's decisions for one frame: choose a target, walk to it, turn towards it
 * and start an attack. OnFrame fixes that order because pathing, the attack test and the heading
 * all read the target chosen first. The target is held as three linked references, object,
 * damageable and avatar, which are changed together through ClearTarget. At the end the agent's
 * velocity becomes the two animator values that the stream also sends to the other clients.
 */
#include "engine/animation/animator.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "game/ai/monsters/monster_base.h"
#include "game/ai/monsters/monster_traversal.h"
#include "game/avatar/avatar_player.h"
#include "game/core/entity_manager.h"
#include "game/core/game_utils.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_point.h"
#include "game/weapons/props/destructible_cover.h"

namespace qh {

void MonsterBase::OnFrame() {
    if (IsMine()) {
        bool think = true;
        if (waitForCoolDown) {
            // An expired cool-down moves the state on and the frame goes on thinking. An attacker
            // whose target has left its range drops the wait early. Otherwise the frame ends at
            // the return below, before AutoKill as well.
            if (Time::Now() >= coolDownExpiresTime) {
                TransitionToNextState();
            } else if (currentState && IsAttacking() && !TargetInRange()) {
                waitForCoolDown = false;
            } else {
                think = false;
            }
        }
        if (!think) return;
        CheckTarget();
        CheckCover();
        if (waitForAnimToBeFinished) {
            CheckWaitForAnim();
        } else if (UseNavAgent()) {
            if (!CheckForOffMeshLinks()) UpdatePathing();
            CheckAttack();
        } else if (currentState && currentState->state != State::Dormant) {
            TransitionToNextState();
        }
        CheckHeading(false);
        UpdateAnimator();
    }
    AutoKill();
}

void MonsterBase::AutoKill() {
    if (!cmdAutoKillMonsters.Get() || IsDead()) return;
    if (!IsAttacking()) {
        const float radius = cmdAutoKillMonsterRadius.Get();
        if (!target || SqrDistance(Position(), target->Position()) >= radius * radius) return;
    }
    health = 0.0f;
    KillMonster(true, false);
}

void MonsterBase::CheckTarget() {
    CheckCoverTarget();
    if (targetOverride) {
        SetTarget(targetOverride);
        return;
    }
    if (targetCover) {
        SetTarget(Ref<Damageable>(targetCover));
        return;
    }
    if (!QueryForTarget()) return;
    const Ref<AvatarBase> candidate =
        combatManager ? CombatManager::GetAvatarToTarget(this, false) : Ref<AvatarBase>(AvatarPlayer::GetLocalAvatar());
    // In Horde a living candidate that cannot be targeted leaves the monster without a target,
    // while a dead one is still accepted.
    if (!candidate || (GameMode::IsType(GameModeType::Horde) && !candidate->CanBeTargeted() && !candidate->IsDead())) {
        ClearTarget();
        return;
    }
    SetTarget(Ref<Damageable>(candidate));
}

void MonsterBase::CheckCoverTarget() {
    const Ref<GameMode> mode = GameMode::Get();
    const bool anyAlive = mode && mode->AreAnyAvatarsAlive();
    Ref<DestructibleCover> nearest;
    float best = 1.5f * 1.5f;
    for (const Ref<DestructibleCover>& cover : EntityManager<DestructibleCover>::GetEntries()) {
        if (!cover || !cover->IsActiveAndEnabled()) continue;
        const float distance = SqrDistance(cover->Position(), Position());
        // The limit starts at 1.5 m squared and shrinks with each qualifying cover, so the nearest
        // wins and a tie goes to the later entry.
        if (distance > best) continue;
        // While an avatar lives, cover that guards spawn points needs health left and a living
        // avatar at one of them.
        bool qualifies = !anyAlive || cover->protectedSpawnPoints.empty();
        if (!qualifies && cover->healthPercent() > 0.0f) {
            for (const Ref<SpawnPoint>& point : cover->protectedSpawnPoints) {
                if (point && point->avatar && !point->avatar->IsDead()) qualifies = true;
            }
        }
        if (!qualifies) continue;
        nearest = cover;
        best = distance;
    }
    targetCover = nearest;
}

// The argument has to be a copy: CheckTarget passes targetOverride, which ClearTarget empties
// before the new target is stored.
void MonsterBase::SetTarget(Ref<Object> newTarget) {
    if (newTarget == target) return;
    // The override and the cover are forgotten too; the next frame's look-up finds them again.
    ClearTarget();
    target = newTarget;
    if (!newTarget) return;
    targetDamageable = newTarget->GetComponent<Damageable>();
    targetAvatar = newTarget->GetComponent<AvatarBase>();
}

void MonsterBase::SetTarget(Ref<Damageable> newTarget) {
    if (newTarget == targetDamageable) return;
    ClearTarget();
    target = newTarget ? Ref<Object>(&newTarget->GetObject()) : nullptr;
    targetDamageable = newTarget;
    targetAvatar = newTarget.As<AvatarBase>();
}

void MonsterBase::SetTargetOverride(Ref<AvatarBase> avatar) {
    SetTargetOverride(avatar ? Ref<Object>(&avatar->GetObject()) : nullptr);
}

void MonsterBase::SetTargetOverride(Ref<Object> transform) {
    targetOverride = transform;
    // A set override also stops the avatar query in CheckTarget; passing null, or ResetMonster,
    // allows it again.
    allowRetargeting = !transform;
}

void MonsterBase::UpdatePathing() {
    if (!navAgent || !currentState || currentState->state == State::Dormant || GameMode::RoundOver()) return;
    if (!ValidTarget()) {
        if (navAgent->HasPath()) {
            navAgent->Stop();
            navAgent->ResetPath();
        }
        return;
    }
    Vec3 destination;
    if (UseCombatManager()) {
        destination = combatManager->GetAttackSlotPosition(targetAvatar, this);
    } else {
        const Vec3 towardsMe = Normalized(Position() - TargetPosition());
        // Stops short on the monster's own side, inside its reach: with a range of 1.75 m, a
        // target at x = 0 and the monster at x = 10, it heads for x = 1.4.
        destination = TargetPosition() + towardsMe * (0.8f * attackRange);
    }
    navAgent->SetDestination(destination);
}

bool MonsterBase::CheckForOffMeshLinks() {
    if (!navAgent || CurrentStateId() != State::PathTo || !navAgent->IsOnOffMeshLink()) return false;
    currentOffMeshLink = navAgent->CurrentOffMeshLink();
    // A traversal that is already armed wins; the link's own component is asked when none is.
    if (traversalAnim == TraversalAnim::Undefined && currentOffMeshLink.link) {
        if (const Ref<MonsterTraversal> traversal = currentOffMeshLink.link->GetComponent<MonsterTraversal>()) {
            traversalAnim = traversal->traversalAnim;
            rotateToTraversalForward = traversal->rotateToTriggerForward;
        }
    }
    // No animation is known for this link, so the agent completes it by itself, and false lets
    // OnFrame carry on with pathing.
    if (traversalAnim == TraversalAnim::Undefined) {
        navAgent->CompleteOffMeshLink();
        navAgent->Resume();
        return false;
    }
    if (rotateToTraversalForward) {
        Vec3 flat = currentOffMeshLink.end - Position();
        flat.y = 0.0f;
        traversalForward = Normalized(flat);
    }
    InitTraversal(traversalAnim);
    lastTraversalAnim = traversalAnim;
    // Disarmed after use, or the next link would play this animation instead of its own.
    traversalAnim = TraversalAnim::Undefined;
    return true;
}

void MonsterBase::CheckAttack() {
    if (!currentState || !currentState->canAttack || !TargetIsAlive() || !DestinationInRange() || IsFollowingPath()) {
        return;
    }
    if (navAgent) navAgent->ResetPath();
    if (animator && !animator->CurrentState(0).IsName("Idle") && !animator->NextState(0).IsName("Idle")) {
        animator->CrossFadeSecs("Idle", 0.5f, 0, 0.0f);
    }
    if (!GameUtils::IsFacing2D(Position(), TargetPosition(), Forward(), 0.6f)) CheckHeading(true);
    if (TargetInRange()) {
        // Over 2 m counts as ranged: 1.75 m squares to 3.0625 and gives melee, 3 m squares to 9
        // and gives ranged.
        SetState(attackRangeSquared > 4.0f ? State::RangedAttack : State::MeleeAttack, State::Null, 0);
    } else {
        waitForCoolDown = false;
    }
}

void MonsterBase::CheckHeading(bool force) {
    if (!ValidTarget() || (!RotateTowardsTarget() && !force)) return;
    const float distance = Distance(TargetPosition(), Position());
    const bool steering = IsFollowingPath() && navAgent && distance > navAgent->radius;
    const Vec3 point = steering ? navAgent->SteeringTarget() : TargetPosition();
    // How far the monster faces away from the point: the cosine between its facing and the way to it.
    const float facing = GameUtils::FacingDot2D(point, Position(), Forward());
    // The turn is faster the lower the cosine: 0.7 gives 1, 0 gives about 1.41 and -1 gives 2,
    // with no jump at the threshold.
    const float k = facing > 0.70000005f ? 1.0f : (1.7f - (facing + 1.0f)) / 1.7f + 1.0f;
    GameUtils::RotateTowardsPosition(GetObject(), point, Time::Delta() * turnRate * k, false, true);
}

void MonsterBase::UpdateAnimator() {
    if (!navAgent || (modelRenderer && !modelRenderer->IsEnabled()) || !GetObject().IsActive()) return;
    if (animator && !animator->GetObject().IsActive()) return;
    const float velocity = Length(navAgent->Velocity());
    float animSpeed = 0.0f;
    bool running = false;
    if (velocity > 0.0f) {
        const float reference = isRunning ? maxSpeed : walkSpeed;
        // Any movement plays at 0.51 or more: 0.3 m/s against a walk speed of 1.13 is about 0.27
        // and is raised to 0.51. The reference depends on isRunning from the previous update.
        animSpeed = Clamp(Clamp01(reference > 0.0f ? velocity / reference : 1.0f), 0.51f, 1.0f);
        running = navAgent->speed >= 0.5f * maxSpeed;
    }
    UpdateAnimatorVariables(running, animSpeed);
}

void MonsterBase::UpdateAnimatorVariables(bool running, float animSpeed) {
    isRunning = running;
    // A stop takes effect at once, while other speeds are eased in: at 60 frames a second each
    // call closes about half the gap.
    animSyncSpeed = animSpeed == 0.0f ? 0.0f : Lerp(animSyncSpeed, animSpeed, 30.0f * Time::SmoothDelta());
    if (!animator || !animator->GetObject().IsActive()) return;
    animator->SetBool(AnimParam::Running, isRunning);
    animator->SetFloat(AnimParam::Speed, animSyncSpeed);
}

void MonsterBase::OnAttack() {
    // The animation event fires on every client, so the owner test keeps one swing from hurting
    // several times. Range is tested again because the target may have stepped back since the
    // attack began.
    if (IsDead() || !IsMine() || !targetDamageable || !TargetInRange()) return;
    targetDamageable->OnDamaged(attackDamageParams);
}

}  // namespace qh
