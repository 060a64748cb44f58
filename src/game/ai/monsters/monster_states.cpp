/*
 * Moves a monster from state to state and ties each state's animation to its pathing. SetState and
 * TransitionToNextState send OnSetState and OnTransitionToNextState from the owner to every
 * client, or call them directly in a local game. OnSetState starts the animation; CheckWaitForAnim
 * notices its end and starts either a cooldown or the transition, which picks the next state and
 * goes back through SetState.
 */
#include "engine/animation/animator.h"
#include "engine/base/math/random.h"
#include "engine/navigation/nav_agent.h"
#include "engine/net/network.h"
#include "game/ai/monsters/monster_base.h"

namespace qh {

void MonsterBase::SetState(State state, State nextState, int tagId) {
    if (RunsLocally()) {
        OnSetState(state, nextState, tagId);
        return;
    }
    if (IsMine()) netView->Call(&MonsterBase::OnSetState, To::All, state, nextState, tagId);
}

void MonsterBase::OnSetState(State state, State nextState, int tagId) {
    if (!IsEnumMember(state) || !IsEnumMember(nextState)) return;
    MonsterState* record = FindState(state);
    if (!record) return;
    currentState = record;
    if (state == State::HitReaction) {
        bool additive = true;
        record->overrideAnimName = ResolveHitReactionAnim(tagId, additive);
    }
    alternateNextState = nextState;
    // A state's range of 0 means the monster's own attackRange.
    const float range = record->attackRange != 0.0f ? record->attackRange : attackRange;
    attackRangeSquared = range * range;
    record->lastStateStartTime = Time::Now();
    ResetCoolDown();
    if (state != State::Spawn) allowLimitedDamage = false;
    // Must come before StartAnimation, which reads the useRootMotion that this sets on the owner.
    ConfigurePathing(record->usesRootMotion, record->usesPathing);
    StartAnimation();
}

void MonsterBase::TransitionToNextState() {
    if (RunsLocally()) {
        OnTransitionToNextState();
        return;
    }
    if (IsMine()) netView->Call(&MonsterBase::OnTransitionToNextState, To::All);
}

void MonsterBase::OnTransitionToNextState() {
    ResetCoolDown();
    if (!currentState) return;
    State next = currentState->nextState;
    if (alternateNextState != State::Null) {
        // The alternate is used up here, so it replaces the record's next state just once.
        next = std::exchange(alternateNextState, State::Null);
    }
    // Looks at the state being left, so it has to run before SetState, which in a local game
    // replaces currentState at once.
    FinishAnimation();
    if (currentState->canAttack) {
        // An attacker whose target is out of range closes in instead, whatever was to come next.
        if (!TargetInRange() && HasState(State::PathTo)) next = State::PathTo;
    } else if (next == State::Dead) {
        ReturnToObjectPool(0.0f);
        return;
    }
    SetState(next, State::Null, 0);
}

void MonsterBase::StartAnimation() {
    waitForAnimToBeFinished = false;
    waitForAnimName.clear();
    if (!currentState) return;
    MonsterState& record = *currentState;
    std::string stateName;
    // A one-time override beats the random draw, which each client makes for itself.
    if (!record.overrideAnimName.empty()) {
        stateName = record.overrideAnimName;
    } else if (!record.animStates.empty()) {
        stateName = record.animStates[Random::Range(0, int(record.animStates.size()))];
    }
    if (!stateName.empty() && animator) {
        if (!animator->CurrentState(record.animLayer).IsName(stateName)) {
            if (useRootMotion) {
                animator->Play(stateName, record.animLayer, 0.0f);
            } else {
                animator->CrossFadeSecs(stateName, 0.25f, record.animLayer, 0.0f);
            }
        }
        if (record.waitForAnimation) {
            waitForAnimName = stateName;
            waitForAnimToBeFinished = true;
            // Gives the animator 0.1 seconds to enter the state; a check before that could see the
            // old one and end the wait at once.
            waitForAnimCheckTime = Time::Now() + 0.1f;
        }
    }
    record.overrideAnimName.clear();
}

void MonsterBase::CheckWaitForAnim() {
    if (!waitForAnimToBeFinished || Time::Now() < waitForAnimCheckTime) return;
    // Without an animator nothing plays, so the wait is over at once.
    if (animator) {
        if (animator->IsInTransition(0)) return;
        // The wait ends when layer 0 has left the named state and is no longer blending.
        if (animator->CurrentState(0).IsName(waitForAnimName) || animator->NextState(0).IsName(waitForAnimName)) {
            return;
        }
    }
    waitForAnimToBeFinished = false;
    waitForAnimName.clear();
    const Vec2 range = currentState ? currentState->coolDownSecs : Vec2(0.0f);
    const float coolDown = Random::Range(range.x, range.y);
    if (coolDown > 0.0f) {
        coolDownExpiresTime = Time::Now() + coolDown;
        waitForCoolDown = true;
        return;
    }
    TransitionToNextState();
}

void MonsterBase::FinishAnimation() {
    if (!currentState || !currentState->syncTransformToAnimator) return;
    lastTraversalAnim = TraversalAnim::Undefined;
    rotateToTraversalForward = false;
    if (!navAgent) return;
    // ConfigurePathing may have switched the agent off, so it is turned on before its link is
    // completed and it resumes.
    navAgent->SetEnabled(true);
    if (navAgent->IsOnOffMeshLink()) navAgent->CompleteOffMeshLink();
    navAgent->Resume();
}

void MonsterBase::ConfigurePathing(bool usesRootMotion, bool usesPathing) {
    const auto halt = [this] {
        navAgent->Stop();
        if (navAgent->HasPath()) navAgent->ResetPath();
    };
    if (!IsMine()) {
        if (!navAgent) return;
        halt();
        navAgent->autoTraverseOffMeshLink = false;
        navAgent->updatePosition = false;
        navAgent->updateRotation = false;
        navAgent->SetEnabled(false);
        return;
    }
    useRootMotion = usesRootMotion;
    if (animator) animator->applyRootMotion = usesRootMotion;
    if (!navAgent) return;
    // The agent plans the path and turns the monster but does not move it.
    navAgent->updatePosition = false;
    navAgent->updateRotation = true;
    navAgent->autoRepath = usesPathing;
    navAgent->autoTraverseOffMeshLink = false;
    if (usesPathing) {
        navAgent->SetEnabled(true);
        navAgent->autoBraking = true;
        // Drawn anew for each pathing state: a maxSpeed of 5 with a modifier of 1 gives 4 to 6.
        navAgent->speed = maxSpeed * modifiers.speedModifier * Random::Range(0.8f, 1.2f);
        navAgent->ResetPath();
        navAgent->Resume();
    } else if (navAgent->IsEnabled()) {
        halt();
        navAgent->SetEnabled(false);
    }
}

// False during a blend on layer 0, even one into or out of locomotion.
bool MonsterBase::InLocomotionState() const {
    static const int kLocomotion = Animator::Hash("Locomotion");
    return animator && !animator->IsInTransition(0) && animator->CurrentState(0).tagHash == kLocomotion;
}

}  // namespace qh
