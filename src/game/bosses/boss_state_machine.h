#pragma once

#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/bosses/boss_action.h"
#include "game/bosses/boss_types.h"
#include "game/net/base_network_object.h"

namespace qh {

class Boss;
class BossBehavior;
class BossState;
class BossStateMachine;
struct StateTransition;

enum class EStateResult { None = 0, Ok = 1, Fail = 2 };
enum class ETargetConditionFlags { Distance = 1, Angle = 2, All = 2147483647 };

/// An authored reference to a state of a boss, by id. Content writes the state's name (or the id); the owner is the
/// machine on the same boss unless it is written.
struct BossStateRef {
    static void Describe(Type<BossStateRef>& type);
    /// A name, a number, or a record with "ID" and "Owner".
    static BossStateRef Read(const Reader& reader);

    BossState* State() const;
    bool IsValid() const { return Owner != nullptr && ID != 0; }
    /// Asks every client through the machine's message.
    bool Enter() const;
    /// On this client only.
    bool EnterLocal() const;
    bool CanEnter() const;
    bool IsCurrent() const;
    /// True when it does not resolve.
    bool HasAnimationFinished() const;

    int ID = 0;  ///< 0 for none
    Ref<BossStateMachine> Owner;
    mutable BossState* m_State = nullptr;
};

/// A state's entry condition, and the base of a transition's.
struct StateCondition {
    static void Describe(Type<StateCondition>& type);
    virtual ~StateCondition() = default;

    void Cache(Boss& boss);
    virtual EStateResult Test(const BossStateMachine& stateMachine) const;

    bool RequireOnGround = false;
    BossBehaviorRef RequiredBehavior;
    bool WaitForBehavior = false;
    float AllowedAirTime = 0.0f;  ///< seconds
    bool RequiresPath = false;
    float MinSpeed = 0.0f;  ///< metres a second
    Ref<BossBehavior> m_CachedRequiredBehavior;
};

struct StateTransitionCondition : StateCondition {
    static void Describe(Type<StateTransitionCondition>& type);

    using StateCondition::Test;
    /// Starts the named cooldown and uses a random draw once it gets that far.
    EStateResult Test(const BossStateMachine& stateMachine, const StateTransition& transition) const;

    float TimeInStateMin = 0.0f;                                    ///< seconds
    float TimeInStateMax = std::numeric_limits<float>::infinity();  ///< seconds; 0 or less: no time window
    bool WaitForAnimation = false;
    bool RequiresTarget = false;
    bool RequiresNoTarget = false;
    std::vector<std::string> RequiredTags;
    float Chance = 1.0f;
    std::string Cooldown;
    float CooldownMin = 0.0f;
    float CooldownMax = 0.0f;
    mutable std::set<int> m_RequiredTagHashes;
};

struct StateTransition {
    static void Describe(Type<StateTransition>& type);

    bool CanTransition(const BossStateMachine& stateMachine, float timeInState) const;
    void DoTransition(BossStateMachine& stateMachine) const;
    void Reset() {}

    BossStateRef Destination;
    StateTransitionCondition Condition;
    bool Disabled = false;
};

/// A condition on the boss's current target, for behaviours.
struct TargetCondition : BossCondition {
    static void Describe(Type<TargetCondition>& type);

    using BossCondition::Test;
    EBossConditionResult Test(const Boss& source, ETargetConditionFlags flags, EBossConditionFlags conditions) const;

    std::vector<std::string> TargetTags;
    float MinRange = 0.0f;
    float MaxRange = std::numeric_limits<float>::infinity();
    float Arc = 180.0f;     ///< degrees
    float RefAngle = 0.0f;  ///< degrees from the boss's facing
    mutable std::set<int> TargetTagHashes;
};

/// One authored state of a boss: what plays, what runs on entry and exit, how the boss moves, and where it may go.
class BossState {
public:
    static void Describe(Type<BossState>& type);

    void Init(BossStateMachine& stateMachine);
    bool IsCurrent() const;
    bool CanEnter() const;
    void Enter();
    void Exit();
    void Update(float dt);
    /// On the authority: the first transition that can be taken.
    const StateTransition* CheckTransitions() const;
    void PlayAnimations();
    bool HasPrimaryAnimationFinished(float blendTime = 0.0f);
    float GetTimeInState() const { return TimeInState; }
    float GetPrevTimeInState() const { return PrevTimeInState; }
    void OnInterrupted() {}
    /// A transition chosen in this visit whose destination has not been entered yet.
    bool HasPendingTransition() const { return m_PendingTransition != nullptr; }

    int ID = 0;
    std::string Name = "Default";
    std::vector<AnimData> Animations;
    std::vector<BasicCharacterAction> EnterActions;
    std::vector<BasicCharacterAction> ExitActions;
    StateCondition Condition;
    std::vector<StateTransition> Transitions;
    bool InheritVelocity = true;
    bool InheritGravity = true;
    float VerticalImpulse = 0.0f;  ///< metres a second
    float Impulse = 0.0f;          ///< metres a second
    bool AllowAction = true;
    bool Interruptable = true;
    BossBehaviorRef EnterBehavior;
    BossBehaviorRef ExitBehavior;
    EMotionType MovementType = EMotionType::Constant;
    EMovementPriority MovementPriority = EMovementPriority::Medium;
    EStateBoolean MovementRequiresPath = EStateBoolean::Inherit;
    bool InAir = false;
    bool IgnoreGravity = false;
    EFacingType Facing = EFacingType::Heading;
    EMotionType FacingType = EMotionType::Constant;
    bool InheritFacingOffset = false;
    float FacingOffset = 0.0f;   ///< degrees
    float m_MaxSpeed = 1.0f;     ///< metres a second
    float m_TurnSpeed = 720.0f;  ///< degrees a second
    bool Disabled = false;

    std::optional<AnimData> PrimaryAnimation;
    float TimeInState = 0.0f;
    float PrevTimeInState = 0.0f;

private:
    void RunExitActions();

    bool m_InPrimaryAnimation = false;
    bool m_PrimaryAnimationFinished = false;
    bool m_ExitActionsExecuted = false;
    BossStateMachine* m_StateMachine = nullptr;
    Ref<BossBehavior> m_CachedEnterBehavior;
    Ref<BossBehavior> m_CachedExitBehavior;
    const StateTransition* m_PendingTransition = nullptr;
};

/// The authored states of a boss. The authority alone chooses transitions and sends the state's id; every client
/// applies it.
class BossStateMachine : public BaseNetworkObject {
public:
    static void Describe(Type<BossStateMachine>& type);

    /// Once, by the boss when it is created, after its behaviours are registered.
    void Init();
    void OnEnabled();
    void OnDisabled();

    /// The 32-bit id of a name, whatever its letter case. Ids travel and are stored.
    static int GetStateID(std::string_view name);
    BossState* GetState(std::string_view name);
    BossState* GetStateByID(int id);
    BossState* GetCurrentState() const { return m_CurrentState; }
    float GetTimeInCurrentState() const { return m_CurrentState ? m_CurrentState->TimeInState : 0.0f; }
    float GetPrevTimeInCurrentState() const { return m_CurrentState ? m_CurrentState->PrevTimeInState : 0.0f; }

    void rpc_SetStateByID(int id);
    void rpc_SetState(std::string_view name);
    void rpc_SetState(const BossState* state);
    void rpc_SetState(const BossStateRef& state);
    /// The message's receiver; also a change on this client only.
    void SetStateByID(int id);
    /// Late in each frame, from the boss.
    void UpdateState();
    bool CanInterrupt() const { return !m_CurrentState || m_CurrentState->Interruptable; }
    void OnInterrupted();

    Boss& GetOwner() const { return *m_Owner; }
    /// The id of a state asked for through the network and not applied yet; 0 for none.
    int NetworkStateID() const { return m_NetworkStateID; }
    bool IsInitialized() const { return m_IsInitialized; }

    BossStateRef DefaultState;
    std::vector<BossState> States;
    bool AllowStateChange = true;

protected:
    void OnCreate() override;

private:
    BossState* m_CurrentState = nullptr;
    BossState* m_StartState = nullptr;
    int m_NetworkStateID = 0;
    bool m_IsInitialized = false;
    Ref<Boss> m_Owner;
};

}  // namespace qh
