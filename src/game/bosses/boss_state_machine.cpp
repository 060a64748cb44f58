/*
 * Runs a boss's states: which one is current, when it gives way to another, and how the change
 * reaches the other clients. Init must come first, as it sets the IDs, owners and cached
 * behaviours that the rest relies on. UpdateState then updates the current state, which on the
 * authority tests its transitions; a chosen one goes through rpc_SetStateByID to SetStateByID,
 * which exits the old state and enters the new. m_NetworkStateID holds the requested ID until that
 * call arrives.
 */
#include "game/bosses/boss_state_machine.h"

#include "engine/animation/animator.h"
#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/net/net_view.h"
#include "engine/net/network.h"
#include "engine/scene/time.h"
#include "engine/scene/types/reader.h"
#include "game/bosses/boss.h"
#include "game/core/game_utils.h"
#include "game/core/name_id.h"

namespace qh {

// References.

void BossStateRef::Describe(Type<BossStateRef>& type) {
    // Read takes a name where content gives one; these fields make copies.
    QH_FIELDS(type, ID, Owner);
}

// A bare name is accepted in place of a map. The owner may be left out; the machine's Init and the
// state's Init fill it in for the default state and the transitions.
BossStateRef BossStateRef::Read(const Reader& reader) {
    BossStateRef ref;
    if (reader.IsMap()) {
        reader.AllowOnly({"ID", "Owner"});
        if (const std::optional<Reader> id = reader.Find("ID")) ref.ID = ReadNameId(*id);
        if (const std::optional<Reader> owner = reader.Find("Owner")) owner->Into(ref.Owner);
    } else if (!reader.IsNull()) {
        ref.ID = ReadNameId(reader);
    }
    return ref;
}

// A found state is cached, so later changes to ID or Owner go unnoticed, and the owner's States
// must not be rearranged afterwards. A failed lookup is not cached and is tried again.
BossState* BossStateRef::State() const {
    if (m_State) return m_State;
    if (IsValid()) m_State = Owner->GetStateByID(ID);
    return m_State;
}

// True means that the reference was valid and the request was made, not that the state was
// entered: the machine may still refuse it.
bool BossStateRef::Enter() const {
    if (!IsValid()) return false;
    Owner->rpc_SetStateByID(ID);
    return true;
}

// Changes the state on this client alone, without a network call.
bool BossStateRef::EnterLocal() const {
    if (!IsValid()) return false;
    Owner->SetStateByID(ID);
    return true;
}

bool BossStateRef::CanEnter() const {
    const BossState* state = State();
    return state && state->CanEnter();
}

bool BossStateRef::IsCurrent() const {
    const BossState* state = State();
    return state && state->IsCurrent();
}

// A missing state counts as finished, so that nobody waits for an animation that cannot play.
bool BossStateRef::HasAnimationFinished() const {
    BossState* state = State();
    return !state || state->HasPrimaryAnimationFinished(0.0f);
}

// Conditions.

void StateCondition::Describe(Type<StateCondition>& type) {
    QH_FIELDS(type, RequireOnGround, RequiredBehavior, WaitForBehavior, AllowedAirTime, RequiresPath, MinSpeed);
}

// If no behaviour is found for the required type, the cache stays null and Test does not check the
// behaviour at all.
void StateCondition::Cache(Boss& boss) {
    m_CachedRequiredBehavior = boss.GetBehavior(RequiredBehavior);
}

EStateResult StateCondition::Test(const BossStateMachine& stateMachine) const {
    const Boss& boss = stateMachine.GetOwner();
    if (m_CachedRequiredBehavior && m_CachedRequiredBehavior != boss.GetCurrentBehavior()) return EStateResult::Fail;
    if (boss.ActualSpeedSmoothed < MinSpeed) return EStateResult::Fail;
    // AllowedAirTime forgives short hops: at 0.2, a boss in the air for 0.1 passes and one at 0.3
    // fails. At zero, being off the ground fails at once.
    if (RequireOnGround && !boss.IsGrounded() && (AllowedAirTime <= 0.0f || boss.AirTime > AllowedAirTime)) {
        return EStateResult::Fail;
    }
    if (WaitForBehavior && boss.IsCurrentBehaviorBusy()) return EStateResult::Fail;
    if (RequiresPath && !boss.IsPathing()) return EStateResult::Fail;
    return EStateResult::Ok;
}

void StateTransitionCondition::Describe(Type<StateTransitionCondition>& type) {
    QH_FIELDS(type.Base<StateCondition>(), TimeInStateMin, TimeInStateMax, WaitForAnimation, RequiresTarget,
              RequiresNoTarget, RequiredTags, Chance, Cooldown, CooldownMin, CooldownMax);
}

// This is not a pure query, since passing the earlier checks starts the cooldown. The cooldown and
// the roll therefore come last, and a transition that fails on time, target, tags or animation
// does not use up its cooldown.
EStateResult StateTransitionCondition::Test(const BossStateMachine& stateMachine,
                                            const StateTransition& transition) const {
    const EStateResult result = StateCondition::Test(stateMachine);
    if (result != EStateResult::Ok) return result;
    Boss& boss = stateMachine.GetOwner();
    // The window, minimum included, is tested only when the maximum is above zero.
    if (TimeInStateMax > 0.0f) {
        // With both bounds at 2.0, a previous time of 1.99 and a time of 2.01 pass; one frame
        // later the previous time is 2.01 and the test fails.
        const float t = stateMachine.GetTimeInCurrentState();
        const float tp = stateMachine.GetPrevTimeInCurrentState();
        if (t < TimeInStateMin) return EStateResult::Fail;
        // Equal bounds pass only in the frame in which the time reaches them.
        if (TimeInStateMin == TimeInStateMax ? tp > TimeInStateMax : t > TimeInStateMax) return EStateResult::Fail;
    }
    if (RequiresTarget && !boss.GetTarget()) return EStateResult::Fail;
    if (RequiresNoTarget && boss.GetTarget()) return EStateResult::Fail;
    if (!RequiredTags.empty()) {
        // The hashes are built on the first test and kept, so tags added to RequiredTags after
        // that have no effect.
        if (m_RequiredTagHashes.empty()) {
            for (const std::string& tag : RequiredTags) m_RequiredTagHashes.insert(NameId(tag));
        }
        if (!boss.HasAnyTag(m_RequiredTagHashes)) return EStateResult::Fail;
    }
    if (WaitForAnimation) {
        const BossState* destination = transition.Destination.State();
        // The wait ends early by the destination's ease time, so that the blend can overlap the
        // end of the current animation.
        const float blend = destination && destination->PrimaryAnimation ? destination->PrimaryAnimation->Ease : 0.0f;
        BossState* current = stateMachine.GetCurrentState();
        if (current && !current->HasPrimaryAnimationFinished(blend)) return EStateResult::Fail;
    }
    if (!boss.CheckCooldown(Cooldown)) return EStateResult::Fail;
    // A failed roll has still started the cooldown.
    boss.StartCooldown(Cooldown, CooldownMin, CooldownMax);
    // A Chance of 0.25 fails on a roll of 0.4, while a Chance of 1 passes on every roll.
    if (Random::Range(0.0f, 1.0f) > Chance) return EStateResult::Fail;
    return EStateResult::Ok;
}

void TargetCondition::Describe(Type<TargetCondition>& type) {
    QH_FIELDS(type.Base<BossCondition>(), TargetTags, MinRange, MaxRange, Arc, RefAngle);
}

// The checks run from the general condition to the target, its tags, its distance and its angle,
// and the first failure gives the result. The flags choose whether distance and angle are tested.
EBossConditionResult TargetCondition::Test(const Boss& source, ETargetConditionFlags flags,
                                           EBossConditionFlags conditions) const {
    const EBossConditionResult result = BossCondition::Test(source, conditions);
    if (result != EBossConditionResult::Success) return result;
    const Ref<Damageable> target = source.GetTarget();
    if (!target || target->IsDead()) return EBossConditionResult::Failed_Target;
    if (!TargetTags.empty()) {
        if (TargetTagHashes.empty()) {
            for (const std::string& tag : TargetTags) TargetTagHashes.insert(NameId(tag));
        }
        if (!target->HasAnyTag(TargetTagHashes)) return EBossConditionResult::Failed_Tags;
    }
    const int bits = static_cast<int>(flags);
    // Equal or reversed bounds switch the distance test off.
    if ((bits & static_cast<int>(ETargetConditionFlags::Distance)) && MinRange < MaxRange) {
        const float d = Distance(target->Position(), source.Position());
        if (d < MinRange || d > MaxRange) return EBossConditionResult::Failed_TargetDistance;
    }
    if (bits & static_cast<int>(ETargetConditionFlags::Angle)) {
        const float heading = GameUtils::GetHeading(target->Position() - source.Position());
        // Arc is the full width, centred on the facing plus RefAngle. With an Arc of 90, a facing
        // of 10 and a RefAngle of 0, a heading of 50 is 40 off and passes, while 60 is 50 off and
        // fails.
        if (std::abs(DeltaAngle(source.GetFacing() + RefAngle, heading)) > Arc / 2.0f) {
            return EBossConditionResult::Failed_TargetAngle;
        }
    }
    return EBossConditionResult::Success;
}

// Transitions.

void StateTransition::Describe(Type<StateTransition>& type) {
    QH_FIELDS(type, Destination, Condition, Disabled);
}

// The destination is asked before the condition, because testing the condition can start a
// cooldown, which a state that cannot be entered should not cost.
bool StateTransition::CanTransition(const BossStateMachine& stateMachine, float /*timeInState*/) const {
    if (Disabled) return false;
    const BossState* destination = Destination.State();
    return destination && destination->CanEnter() && Condition.Test(stateMachine, *this) == EStateResult::Ok;
}

void StateTransition::DoTransition(BossStateMachine& /*stateMachine*/) const {
    Destination.Enter();
}

// States.

void BossState::Describe(Type<BossState>& type) {
    QH_FIELDS(type, Name, Animations, EnterActions, ExitActions, Condition, Transitions, InheritVelocity,
              InheritGravity, VerticalImpulse, Impulse, AllowAction, Interruptable, EnterBehavior, ExitBehavior,
              MovementType, MovementPriority, MovementRequiresPath, InAir, IgnoreGravity, Facing, FacingType,
              InheritFacingOffset, FacingOffset, m_MaxSpeed, m_TurnSpeed, Disabled);
}

// The ID is derived from the name, so clients with the same content agree on it without exchanging
// names. Destinations without an owner are taken to be states of this same machine.
void BossState::Init(BossStateMachine& stateMachine) {
    m_StateMachine = &stateMachine;
    ID = BossStateMachine::GetStateID(Name);
    Boss& boss = stateMachine.GetOwner();
    Condition.Cache(boss);
    m_CachedEnterBehavior = boss.GetBehavior(EnterBehavior);
    m_CachedExitBehavior = boss.GetBehavior(ExitBehavior);
    for (StateTransition& transition : Transitions) {
        if (!transition.Destination.Owner) transition.Destination.Owner = &stateMachine;
        transition.Condition.Cache(boss);
    }
}

bool BossState::IsCurrent() const {
    return m_StateMachine && m_StateMachine->GetCurrentState() == this;
}

// Before Init there is no machine to test against, so the state cannot be entered.
bool BossState::CanEnter() const {
    if (Disabled) return false;
    if (m_CachedEnterBehavior && !m_CachedEnterBehavior->CanEnter()) return false;
    return m_StateMachine && Condition.Test(*m_StateMachine) == EStateResult::Ok;
}

// SetStateByID makes the state current before calling this, and the IsCurrent checks below depend
// on that. Animations, behaviour and movement settings apply on each client, but velocity, gravity
// and impulse only on the authority.
void BossState::Enter() {
    Boss& boss = m_StateMachine->GetOwner();
    PlayAnimations();
    m_PendingTransition = nullptr;
    m_ExitActionsExecuted = false;
    TimeInState = PrevTimeInState = 0.0f;
    for (StateTransition& transition : Transitions) transition.Reset();
    if (EnterBehavior != EBossBehaviorType::Undefined) boss.SetBehavior(m_CachedEnterBehavior);
    boss.MovementSpeed = m_MaxSpeed;
    boss.TurnSpeed = m_TurnSpeed;
    boss.FacingType = Facing;
    if (!InheritFacingOffset) boss.FacingOffset = FacingOffset;
    // An action may change the state or release the boss; the list is walked by index and stops when this state
    // stops being current.
    for (size_t i = 0; i < EnterActions.size() && IsCurrent(); ++i) boss.ExecuteAction(&EnterActions[i]);
    if (!IsCurrent() || !GameUtils::IsNetAuthoritative()) return;
    // For a desired velocity of (2, 0, 1) and a VerticalImpulse of 5, inheriting gives (2, 5, 1)
    // and not inheriting gives (0, 5, 0).
    Vec3 velocity = InheritVelocity ? boss.GetDesiredVelocity() : kZero;
    if (VerticalImpulse != 0.0f) velocity.y += VerticalImpulse;
    boss.SetDesiredVelocity(velocity, InheritVelocity);
    if (!InheritGravity) boss.Gravity = 0.0f;
    boss.Impulse(Impulse);
}

// Runs once per entry, either early from Update or from Exit. The flag is set before the actions,
// since an action that changes the state leads to Exit and so back here.
void BossState::RunExitActions() {
    if (m_ExitActionsExecuted) return;
    m_ExitActionsExecuted = true;
    Boss& boss = m_StateMachine->GetOwner();
    for (size_t i = 0; i < ExitActions.size(); ++i) boss.ExecuteAction(&ExitActions[i]);
}

// The state is still the current one while its exit actions run; the machine moves on only after
// this returns.
void BossState::Exit() {
    Boss& boss = m_StateMachine->GetOwner();
    RunExitActions();
    for (const AnimData& anim : Animations) boss.SetAnimationLayerWeight(anim.Layer, 0.0f);
    if (ExitBehavior != EBossBehaviorType::Undefined) boss.SetBehavior(m_CachedExitBehavior);
}

void BossState::Update(float dt) {
    // The time in the state stands still while a requested change is on its way.
    if (m_PendingTransition) {
        // A request that was refused or never arrived would hold the state here for ever: the transition is
        // dropped once the machine has no change of its own on the way, and chosen afresh.
        if (m_StateMachine->NetworkStateID() != 0) return;
        m_PendingTransition = nullptr;
    }
    Boss& boss = m_StateMachine->GetOwner();
    const Ref<qh::Animator> animator = boss.GetAnimator();
    // Until the animator reports the primary animation as current, only the time advances and no
    // transition is tested.
    if (!m_InPrimaryAnimation && PrimaryAnimation) {
        const AnimatorId primary(PrimaryAnimation->Animation);
        const int layer = PrimaryAnimation->Layer;
        if (animator && animator->CurrentState(layer).IsName(primary)) {
            m_InPrimaryAnimation = true;
        } else {
            // The blend gets its ease time before the entry counts as failed. With an Ease of 0.2,
            // a layer that is not in transition at 0.25 and shows another animation is told to
            // play again.
            if ((!animator || !animator->IsInTransition(layer)) && TimeInState > PrimaryAnimation->Ease) {
                Log::Error("[CharacterState] Failed to enter animation '{}'; Retrying", PrimaryAnimation->Animation);
                PlayAnimations();
            }
            PrevTimeInState = TimeInState;
            TimeInState += dt;
            return;
        }
    }
    // A state without transitions stays current until something else changes it, so its exit
    // actions run as soon as its animation ends.
    if (Transitions.empty()) {
        if (HasPrimaryAnimationFinished(0.0f)) RunExitActions();
    } else if (GameUtils::IsNetAuthoritative()) {
        m_PendingTransition = CheckTransitions();
        if (m_PendingTransition) {
            // A local copy is kept because entering a state clears m_PendingTransition during the
            // call, and the comparison below must tell that case apart.
            const StateTransition* chosen = m_PendingTransition;
            chosen->DoTransition(*m_StateMachine);
            // Entering the state (here at once on the sender) clears the pending transition; a request that was
            // refused at once leaves nothing on the way, so it is not kept.
            if (IsCurrent() && m_PendingTransition == chosen && m_StateMachine->NetworkStateID() == 0) {
                m_PendingTransition = nullptr;
            }
            if (!IsCurrent()) return;
        }
    }
    PrevTimeInState = TimeInState;
    TimeInState += dt;
}

// List order is priority. Transitions after the first that passes are not tested, so their
// cooldowns do not start.
const StateTransition* BossState::CheckTransitions() const {
    for (const StateTransition& transition : Transitions) {
        if (transition.CanTransition(*m_StateMachine, TimeInState)) return &transition;
    }
    return nullptr;
}

// The first animation with a name becomes the primary one and is kept on later entries.
void BossState::PlayAnimations() {
    Boss& boss = m_StateMachine->GetOwner();
    if (boss.GetAnimator()) {
        for (const AnimData& anim : Animations) {
            boss.PlayAnimation(anim);
            if (!PrimaryAnimation && !anim.Animation.empty()) PrimaryAnimation = anim;
        }
    }
    // Without an animation to wait for, the state counts as having played it.
    m_InPrimaryAnimation = !PrimaryAnimation;
    m_PrimaryAnimationFinished = !PrimaryAnimation;
}

// The answer sticks once true, even if it was reached with a blend time and is asked again without
// one. A layer in transition counts as finished. For a length of 2 and a blend time of 0.5, the
// animation is done from a normalized time of 0.75; a length of zero is accepted before the
// division.
bool BossState::HasPrimaryAnimationFinished(float blendTime) {
    if (!m_InPrimaryAnimation) return m_PrimaryAnimationFinished;
    if (m_PrimaryAnimationFinished) return true;
    bool finished = true;
    const Ref<qh::Animator> animator = m_StateMachine->GetOwner().GetAnimator();
    if (animator && PrimaryAnimation && !animator->IsInTransition(PrimaryAnimation->Layer)) {
        const AnimatorStateInfo info = animator->CurrentState(PrimaryAnimation->Layer);
        finished = info.length <= 0.0f || info.normalizedTime >= 1.0f - blendTime / info.length;
    }
    m_PrimaryAnimationFinished = finished;
    return finished;
}

// The machine.

void BossStateMachine::Describe(Type<BossStateMachine>& type) {
    QH_FIELDS(type.Base<BaseNetworkObject>(), DefaultState, States, AllowStateChange);
    type.Remote("SetStateByID", &BossStateMachine::SetStateByID, Sender::Anyone);
}

void BossStateMachine::OnCreate() {
    BaseNetworkObject::OnCreate();
    m_Owner = GetComponent<Boss>();
}

int BossStateMachine::GetStateID(std::string_view name) {
    return NameId(name);
}

// The owner is fetched here too, in case this runs before OnCreate, because the states ask for it
// in their own Init. An empty list gets one default state first, so there is something to
// initialise.
void BossStateMachine::Init() {
    if (m_IsInitialized) return;
    if (!m_Owner) m_Owner = GetComponent<Boss>();
    if (States.empty()) States.emplace_back();
    if (!DefaultState.Owner) DefaultState.Owner = this;
    for (BossState& state : States) state.Init(*this);
    m_IsInitialized = true;
}

BossState* BossStateMachine::GetState(std::string_view name) {
    return GetStateByID(GetStateID(name));
}

// IDs are set in Init, so a search before that finds nothing useful. Of two states with the same
// name, the first is found.
BossState* BossStateMachine::GetStateByID(int id) {
    for (BossState& state : States) {
        if (state.ID == id) return &state;
    }
    return nullptr;
}

// The start is put off until the next UpdateState. The current state is cleared because
// SetStateByID ignores a request for the state that is already current.
void BossStateMachine::OnEnabled() {
    m_StartState = m_CurrentState ? m_CurrentState : DefaultState.State();
    m_CurrentState = nullptr;
    AllowStateChange = true;
}

// The current state is dropped without its Exit. Clearing the requested ID keeps an unanswered
// request from blocking the same one after the machine is enabled again.
void BossStateMachine::OnDisabled() {
    AllowStateChange = false;
    m_CurrentState = nullptr;
    m_NetworkStateID = 0;
}

// Requests for the current state or for the one already on its way are dropped, so repeated calls
// do not flood the network. Outside a room the change is made directly.
void BossStateMachine::rpc_SetStateByID(int id) {
    if (!AllowStateChange) return;
    const BossState* state = GetStateByID(id);
    if (!state) {
        Log::Error("[CharacterStateMachine] Unable to find state with ID {}; Aborting!", id);
        return;
    }
    if (state == m_CurrentState || id == m_NetworkStateID) return;
    // This must be set before the call, since a change made at once resets it to zero, and setting
    // it afterwards would leave a request that never ends.
    m_NetworkStateID = id;
    if (netView && Network::InRoom()) {
        netView->Call(&BossStateMachine::SetStateByID, To::All, id);
    } else {
        SetStateByID(id);
    }
}

void BossStateMachine::rpc_SetState(std::string_view name) {
    if (States.empty()) return;
    rpc_SetStateByID(GetStateID(name));
}

void BossStateMachine::rpc_SetState(const BossState* state) {
    if (state) rpc_SetStateByID(state->ID);
}

void BossStateMachine::rpc_SetState(const BossStateRef& state) {
    if (state.ID != 0) rpc_SetStateByID(state.ID);
}

// The requested ID is cleared even when the change is then refused, which frees a state that waits
// in Update.
void BossStateMachine::SetStateByID(int id) {
    m_NetworkStateID = 0;
    if (!AllowStateChange) return;
    BossState* next = GetStateByID(id);
    if (!next) {
        Log::Error("[CharacterStateMachine] Unable to find state with id {}.  Are your clients of the same version?",
                   id);
        return;
    }
    if (next == m_CurrentState) return;
    BossState* previous = m_CurrentState;
    m_Owner->OnBeforeStateChange(previous, next);
    // The owner may have changed the state in its callback; that newer change stands and this one
    // is given up.
    if (m_CurrentState != previous) return;
    if (previous) previous->Exit();
    // The exit may have changed the state or released the boss.
    if (m_CurrentState != previous || !AllowStateChange) return;
    m_CurrentState = next;
    next->Enter();
    // Enter actions may already have moved to another state, which reported its own change, so
    // reporting this one now would arrive late and name the wrong state.
    if (m_CurrentState != next) return;
    m_Owner->OnStateChange(next, previous);
}

// The start state is taken out before it is entered, so it is tried once, and it is skipped if
// another state was set in the meantime. It is entered locally, without a network call.
void BossStateMachine::UpdateState() {
    if (m_StartState) {
        BossState* start = m_StartState;
        m_StartState = nullptr;
        if (!m_CurrentState) SetStateByID(start->ID);
    }
    if (m_CurrentState) m_CurrentState->Update(Time::Delta());
}

void BossStateMachine::OnInterrupted() {
    m_Owner->OnStateInterrupted(m_CurrentState);
}

}  // namespace qh
