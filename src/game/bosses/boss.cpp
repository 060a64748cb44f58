/*
 * Runs a boss through its pooled lives: creation caches its parts, enabling resets and activates
 * it, and disabling clears what the next life must not inherit. In between, OnFrame handles
 * timers, targets and position correction, and OnLateFrame moves the boss and then updates its
 * state machine, behaviour and actions. The current behaviour is consulted throughout: it can
 * refuse an action, hears of state changes and decides whether a parented boss still streams its
 * position. On clients without authority, OnStream only records a position, which
 * UpdateClientCorrection later steers towards.
 */
#include "game/bosses/boss.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/base/text/log.h"
#include "engine/navigation/nav_agent.h"
#include "engine/net/net_view.h"
#include "engine/net/network.h"
#include "engine/physics/character_controller.h"
#include "engine/render/components/renderer.h"
#include "engine/scene/time.h"
#include "game/ai/director/pressure_manager.h"
#include "game/ai/monsters/aiming_transform.h"
#include "game/ai/paths/spline_path_agent.h"
#include "game/bosses/boss_aim_poser.h"
#include "game/core/entity_manager.h"
#include "game/core/game_utils.h"
#include "game/core/pools/scene_pool.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/presentation/effects/effect_definitions.h"
#include "game/presentation/effects/visual_states.h"
#include "game/weapons/bullets/projectile.h"
#include "game/weapons/damage/weapon_phantom.h"

namespace qh {

void Boss::ProjectileDefinition::Describe(Type<ProjectileDefinition>& type) {
    QH_FIELDS(type, DamageDefinition, Prefab, Speed, ArcHeight, Time, TargetPlayerHead, HardPoint);
}

void Boss::Describe(Type<Boss>& type) {
    // Peers may send what each client rightly decides for itself (a hit, a death, a target, a path, a projectile's
    // fate); what only the authority decides must come from the master.
    QH_FIELDS(type.Base<Damageable>(), SpawnState, DespawnState, StartBehavior, HitReactions, Pressure,
              DespawnWhenNoTargets, DeathState, DeathHardPoint, DissolveMaterials, DissolveDuration, StartDissolveState,
              DestroyDelay, LeftFootPivot, RightFootPivot, Damages, Projectiles, MovementRequiresPath, DetectStuck,
              Acceleration, MotionModifiers, MovementSpeed, TurnSpeed, FacingOffset, NavPathStopDist,
              NavPathRecalcDelay, NavMovementPriority);
    type.Remote("net_SetTarget", &Boss::net_SetTarget, Sender::Anyone)
        .Remote("net_DoDamage", &Boss::net_DoDamage, Sender::Anyone)
        .Remote("net_OnDead", &Boss::net_OnDead, Sender::Anyone)
        .Remote("net_Dissolve", &Boss::net_Dissolve, Sender::Master)
        .Remote("Despawn", &Boss::Despawn, Sender::Master)
        .Remote("DestroyCharacter", &Boss::DestroyCharacter, Sender::Master)
        .Remote("SetRandomSeed", &Boss::SetRandomSeed, Sender::Master)
        .Remote("net_SetSplinePath", &Boss::net_SetSplinePath, Sender::Anyone)
        .Remote("ExecuteSplineNodeActions", &Boss::ExecuteSplineNodeActions, Sender::Master)
        .Remote("net_OnProjectileDamaged", &Boss::net_OnProjectileDamaged, Sender::Anyone)
        .Remote("net_OnProjectileDead", &Boss::net_OnProjectileDead, Sender::Anyone);
}

// The reserved sizes only avoid early regrowth; they are not limits.
Boss::Boss() {
    m_ActionQueue.reserve(5);
    m_PotentialTargets.reserve(10);
    m_HitReactionCooldowns.reserve(5);
    m_Projectiles.reserve(5);
}

Boss::~Boss() = default;

// Life cycle.

void Boss::OnCreate() {
    Damageable::OnCreate();
    RandomSeed = 0;
    PivotType = EPivot::Root;
    Pivot = GetObject().Find("Pivot");
    // Without a child named "Pivot" the boss object stands in for it, so Pivot is set from here
    // on, and "Model" is then looked for beneath it.
    if (!Pivot) Pivot = &GetObject();
    CharacterController = GetComponent<qh::CharacterController>();
    // The second search also covers inactive children, so a controller that starts switched off is
    // still found.
    if (!CharacterController) CharacterController = GetComponentInChildren<qh::CharacterController>(Inactive::Include);
    AimPoser = GetComponent<BossAimPoser>();
    MeshPivot = Pivot->Find("Model");
    if (MeshPivot) {
        Mesh = MeshPivot->GetComponentInChildren<Renderer>(Inactive::Include);
        if (!Mesh) Log::Warning("[Character] Unable to find Skinned Mesh on '{}'!", Name());
        Animator = MeshPivot->GetComponent<qh::Animator>();
    } else {
        Log::Warning("[Character] Unable to find Mesh Pivot on '{}'; Mesh and Animator will not be cached as a result!",
                     Name());
    }
    // The hashes are shared by all bosses, and -1 marks them as not computed yet, so the first
    // boss created fills them in for the rest.
    if (AnimParams::Speed == -1) {
        AnimParams::Speed = qh::Animator::Hash("Speed");
        AnimParams::TurnSpeed = qh::Animator::Hash("TurnSpeed");
        AnimParams::TurnSpeedMag = qh::Animator::Hash("TurnSpeedMag");
        AnimParams::BehaviorType = qh::Animator::Hash("BehaviorType");
        AnimParams::OnGround = qh::Animator::Hash("OnGround");
        AnimParams::AimPitch = qh::Animator::Hash("AimPitch");
        AnimParams::AimYaw = qh::Animator::Hash("AimYaw");
    }
    m_HitPhantoms = GetComponentsInChildren<HitPhantom>(Inactive::Include);
    m_WeaponPhantoms = GetComponentsInChildren<WeaponPhantom>(Inactive::Include);
    Effects = GetComponent<EffectDefinitions>();
    Visuals = GetComponent<VisualStates>();
    if (Visuals) Visuals->evt_OnStateChanged.Subscribe(this, &Boss::OnVisualStateChanged);

    StateMachine = GetComponent<BossStateMachine>();
    // Authored references to the boss's own states name no machine.
    for (BossStateRef* ref : {&SpawnState, &DespawnState, &DeathState}) {
        // A reference that already names a machine is kept; only an ownerless one is bound to this
        // boss.
        if (!ref->Owner) ref->Owner = StateMachine;
    }
    RegisterBehaviors();
    if (StateMachine) StateMachine->Init();

    for (int i = 0; i < static_cast<int>(HitReactions.size()); ++i) {
        BossHitReaction& reaction = HitReactions[i];
        // The index becomes the reaction's ID, so its identity depends on its place in the
        // authored list. The third reaction, for example, has ID 2.
        reaction.ID = i;
        if (!reaction.Action.ForceState.Owner) reaction.Action.ForceState.Owner = StateMachine;
        for (BossStateRef& state : reaction.Condition.ValidStates) {
            if (!state.Owner) state.Owner = StateMachine;
        }
        // Entering a reaction's forced state always replays it from the start.
        if (BossState* forced = reaction.Action.ForceState.State()) {
            for (AnimData& anim : forced->Animations) anim.Restart = true;
        }
    }
    m_ChestAimingTransform = AimingTransform::FindLocation(GetObject(), AimingTransform::Location::Chest);
    m_HeadAimingTransform = AimingTransform::FindLocation(GetObject(), AimingTransform::Location::Head);
    // Taken while the fields still hold their authored values. ResetMovementState restores these
    // copies on disabling, so changes made by states do not leak into the next life.
    m_DefaultMovementSpeed = MovementSpeed;
    m_DefaultTurnSpeed = TurnSpeed;
    m_DefaultFacingOffset = FacingOffset;
    InitNavAgent();
    InitSplineAgent();
    CacheDissolveMaterials();
}

void Boss::OnEnable() {
    // While the pools are being filled an instance is not a live boss: it must not spawn, register
    // itself or enter a behaviour.
    if (ScenePool::isInitializing) return;
    // OnDisable left this at zero; starting it at the present position gives the correction no
    // false distance to close.
    m_NetPosition = Position();
    Damageable::OnEnable();
    ResetHealth(1.0f);
    SetCanBeTargeted(true);
    // Activate lets the state machine change state again after Deactivate forbade it, so it runs
    // before SpawnState is entered.
    Activate();
    ResetDissolve(StartDissolveState);
    if (StateMachine) StateMachine->OnEnabled();
    // The kill distance in OnFrame is measured from here, so each life gets its own home.
    m_HomePosition = Position();
    m_LastFacing = GetFacing();
    // A path assigned to the agent before enabling goes through SetSplinePath again, now that the
    // boss is active.
    if (m_SplinePathAgent && m_SplinePathAgent->Path) SetSplinePath(m_SplinePathAgent->Path);
    // The spawn state and the start behaviour are defaults: each is entered only if an earlier
    // step has not already put another in place.
    if (StateMachine && !StateMachine->GetCurrentState()) SpawnState.EnterLocal();
    if (!m_CurrentBehavior && StartBehavior != EBossBehaviorType::Undefined) SetBehavior(StartBehavior);
    evt_OnCharacterEnabled.Raise();
    evt_OnCharacterSpawned.Raise(this);
    EntityManager<Boss>::Add(*this);
    // This test needs the behaviour chosen just above. A character whose behaviour does not call
    // itself a boss instance is not announced to the horde mode.
    if (m_CurrentBehavior && m_CurrentBehavior->IsBossInstance()) {
        if (const Ref<HordeSurvivalBase> waves = HordeSurvivalBase::GetHordeMode()) waves->OnBossSpawned(this);
    }
    HordeSurvivalBase::evt_OnWaveStarted.Subscribe(this, &Boss::OnWaveStarted);
}

// Takes the boss out of play in roughly the reverse order of OnEnable, with the base class last.
// Deactivate returns early if the boss was already inactive, so the behaviour, replication and
// target are cleared again below for that case.
void Boss::OnDisable() {
    EntityManager<Boss>::Remove(*this);
    HordeSurvivalBase::evt_OnWaveStarted.Unsubscribe(this, &Boss::OnWaveStarted);
    Deactivate();
    evt_OnCharacterDisabled.Raise(this);
    CancelAnimWeightTweens();
    // A delayed destruction left pending would otherwise strike the next life of the pooled
    // object.
    CancelCalls(&Boss::OnDestroyCharacter);
    if (m_NavAgent) {
        CancelNavPath();
        m_IsTraversingOffMeshLink = false;
        m_CurrentOffMeshLink = {};
    }
    CancelSplinePath();
    ResetMovementState();
    SetCanBeTargeted(false);
    SetBehavior(Ref<BossBehavior>());
    EnableReplication(false);
    // The network ID is given up, so a reused object does not answer to its former identity.
    if (netView && netView->ViewId() != 0) netView->ClearId();
    if (m_NetCorrectingClient) {
        Log::Warning("[Character] Canceling client correction on '{}' due to it being disabled.", Name());
        m_NetCorrectingClient = false;
    }
    if (StateMachine) StateMachine->OnDisabled();
    SetTarget(nullptr);
    m_PotentialTargets.clear();
    m_Cooldowns.clear();
    m_ActionQueue.clear();
    m_CurrentAction = nullptr;
    m_NetPosition = kZero;
    m_NetDataReceived = false;
    m_HomePosition = kZero;
    m_LastLandingTime = 0.0f;
    m_InvulnerableDuration = 0.0f;
    m_WaitingForAnimationToFinish = false;
    m_HasDied = false;
    m_DespawnTimer = 0.0f;
    Damageable::OnDisable();
}

void Boss::OnFrame() {
    const float dt = Time::Delta();
    // While the boss waits for an animation, both the dissolve and the despawn timer are held. A
    // missing state ends the wait, or the boss would never leave.
    if (m_WaitingForAnimationToFinish) {
        const BossState* state = StateMachine ? StateMachine->GetCurrentState() : nullptr;
        if (!state || StateMachine->GetCurrentState()->HasPrimaryAnimationFinished()) {
            m_WaitingForAnimationToFinish = false;
        }
    }
    if (!m_WaitingForAnimationToFinish) {
        UpdateDissolving(dt);
        if (m_DespawnTimer > 0.0f && Time::Now() > m_DespawnTimer) Despawn(0.0f);
    }
    // Dissolving and despawning come before this test because they must go on for a boss that is
    // already deactivated.
    if (!m_IsActive) return;
    if (PivotType != EPivot::Root) SetPivot(PivotType);
    UpdateHitReactionCooldowns(dt);
    if (!IsDead()) {
        if (m_CurrentTarget) LastKnownTargetLocation = m_CurrentTarget->Position();
        if (GameUtils::IsNetAuthoritative()) {
            UpdateTarget(true);
            // m_IsActive is tested again because UpdateTarget has run since the first test. The
            // limit is a squared distance, so 40000 means 200 metres from home in any direction,
            // not only downwards.
            if (m_IsActive && SqrDistance(Position(), m_HomePosition) > KILL_PLANE_DISTANCE) {
                Log::Warning("[Character] '{}' has been detected as out of the world;  Despawning!", Name());
                Suicide();
            }
        } else {
            UpdateClientCorrection(dt);
        }
    }
    OnUpdate();
}

void Boss::UpdateClientCorrection(float dt) {
    // A parented boss is carried by its parent, and its world position cannot be compared with a
    // received local one.
    if (GetObject().Parent()) {
        m_NetCorrectingClient = false;
        return;
    }
    const float d2 = SqrDistance(Position(), m_NetPosition);
    if (!m_NetCorrectingClient) {
        // Starting needs a fresh position, and the flag is used up even if the gap turns out
        // small. A correction already running needs no further data.
        if (!m_NetDataReceived) return;
        m_NetDataReceived = false;
        if (d2 <= CLIENT_CORRECION_OUTER_BOUNDS_SQRD) return;
        m_NetCorrectingClient = true;
    }
    if (d2 <= CLIENT_CORRECION_INNER_BOUNDS_SQRD) {
        m_NetCorrectingClient = false;
        return;
    }
    // Covers a share of the remaining gap each frame, so it slows as it nears: at a dt of 0.025 s
    // the share is a tenth.
    GetObject().SetLocalPosition(Lerp(GetObject().LocalPosition(), m_NetPosition, dt * 4.0f));
}

// Movement comes first, so the state, the behaviour and the actions see this frame's position.
// m_IsActive is not tested here, so the state machine keeps updating after Deactivate.
void Boss::OnLateFrame() {
    const float dt = Time::Delta();
    OnPreLateUpdate();
    UpdateMovement(dt);
    if (StateMachine) StateMachine->UpdateState();
    if (m_CurrentBehavior) m_CurrentBehavior->OnUpdate();
    UpdateActions();
    OnPostLateUpdate();
}

void Boss::OnPauseGame(bool paused) {
    // An agent that is switched off is left alone, so resuming the game does not set it going.
    if (m_NavAgent && m_NavAgent->IsEnabled()) {
        if (paused) {
            m_NavAgent->Stop();
        } else {
            m_NavAgent->Resume();
        }
    }
    if (Animator) Animator->SetEnabled(!paused);
}

void Boss::ResetMovementState() {
    // The tween must stop before the speed is restored, or it could write over the default.
    m_MovementSpeedTween.Cancel();
    m_MovementSpeedTween = {};
    MovementSpeed = m_DefaultMovementSpeed;
    TurnSpeed = m_DefaultTurnSpeed;
    FacingOffset = m_DefaultFacingOffset;
    m_SmoothFacingOffset = m_DefaultFacingOffset;
    m_LastPosition = kZero;
    Gravity = 0.0f;
    DesiredSpeed = 0.0f;
    ActualSpeed = 0.0f;
    ActualSpeedSmoothed = 0.0f;
    ActualVelocity = kZero;
    m_DesiredVelocity = kZero;
    AirTime = 0.0f;
    IgnoreHeadingUpdate = false;
    m_TargetHeading = 0.0f;
    m_TargetFacing = 0.0f;
    m_LastFacing = 0.0f;
    FacingType = EFacingType::Heading;
    m_IsGrounded = false;
    m_GroundNormal = kZero;
    m_GroundHit = {};
    m_Impulse = 0.0f;
    m_AnimSyncSpeed = 0.0f;
    m_AnimSyncTurnSpeed = 0.0f;
    m_StuckDuration = 0.0f;
    m_NextPathRecalcTime = 0.0f;
}

// Queries.

Bounds Boss::GetBounds() const {
    return CharacterController ? CharacterController->GetBounds() : Bounds{};
}

Bounds Boss::GetLocalBounds() const {
    return Mesh ? Mesh->WorldBounds() : Bounds{};
}

Vec3 Boss::GetCenterOffset() const {
    return CharacterController ? CharacterController->Center() : kZero;
}

// Behaviours.

void Boss::RegisterBehaviors() {
    // Behaviours start disabled, and GetBehavior searches them in this order, so the first of two
    // with the same type wins.
    for (const Ref<BossBehavior>& behavior : GetComponents<BossBehavior>()) {
        m_Behaviors.push_back(behavior);
        behavior->SetEnabled(false);
    }
}

Ref<BossBehavior> Boss::GetBehavior(EBossBehaviorType type) const {
    if (type == EBossBehaviorType::Undefined) return nullptr;
    for (const Ref<BossBehavior>& behavior : m_Behaviors) {
        if (behavior && behavior->GetBehaviorType() == type) return behavior;
    }
    return nullptr;
}

EBossBehaviorType Boss::GetCurrentBehaviorType() const {
    return m_CurrentBehavior ? m_CurrentBehavior->GetBehaviorType() : EBossBehaviorType::Undefined;
}

bool Boss::IsCurrentBehaviorBusy() const {
    return m_CurrentBehavior && m_CurrentBehavior->IsBusy();
}

bool Boss::AllowAvatarShooting() const {
    return !m_CurrentBehavior || m_CurrentBehavior->AllowAvatarShooting();
}

// An unknown or Undefined type returns false and leaves the current behaviour running; clearing it
// takes an empty Ref.
bool Boss::SetBehavior(EBossBehaviorType type) {
    const Ref<BossBehavior> behavior = GetBehavior(type);
    return behavior && SetBehavior(behavior);
}

// Refusal is settled before anything changes, so a behaviour that cannot enter costs the current
// one nothing. Exit runs while the old behaviour is still current, and Enter runs once the new one
// is.
bool Boss::SetBehavior(Ref<BossBehavior> behavior) {
    if (behavior == m_CurrentBehavior) return false;
    if (behavior && !behavior->CanEnter()) return false;
    if (const Ref<BossBehavior> previous = m_CurrentBehavior) previous->Exit();
    m_CurrentBehavior = behavior;
    if (behavior) behavior->Enter();
    return true;
}

void Boss::OnWaveStarted(int waveIndex) {
    if (m_CurrentBehavior) m_CurrentBehavior->OnWaveStarted(waveIndex);
}

// Replication and activation.

void Boss::EnableReplication(bool enable) {
    if (!netView) {
        Log::Warning("[Character] '{}' has no replicated view; replication is unavailable.", Name());
        return;
    }
    if (enable && !m_Replicating) {
        netView->ClearObserved();
        netView->Observe(this);
        netView->synchronization = Synchronization::UnreliableOnChange;
    }
    m_Replicating = enable;
}

void Boss::OnStream(NetStream& stream) {
    if (stream.IsWriting()) {
        if (!m_Replicating) return;
        // A local position under a parent means little to a receiver whose boss is not parented
        // alike, so it is sent only when the behaviour asks for it.
        if (GetObject().Parent() && !(m_CurrentBehavior && m_CurrentBehavior->ReplicateMovementWhenParented())) return;
        stream.Write(GetObject().LocalPosition());
        return;
    }
    // The writer may have sent nothing, so an empty stream is normal.
    if (stream.AtEnd()) return;
    const Vec3 position = stream.Read<Vec3>();
    // A NaN would fail both distance tests in UpdateClientCorrection, start a correction and be
    // blended into the boss's own position.
    if (!IsFinite(position)) return;
    m_NetPosition = position;
    m_NetDataReceived = true;
}

void Boss::Activate() {
    if (m_IsActive) return;
    EnableReplication(true);
    EnableCharacterController(true);
    ActivateHitPhantoms(true);
    ActivateWeaponPhantoms(true);
    if (StateMachine) StateMachine->AllowStateChange = true;
    m_IsActive = true;
}

void Boss::Deactivate() {
    if (!m_IsActive) return;
    // Lowered first, so a handler that calls Deactivate again returns at once. The event follows
    // while the target and behaviour are still set for handlers to read.
    m_IsActive = false;
    evt_OnCharacterDeactivated.Raise(this);
    ClearPath();
    SetTarget(nullptr);
    PressureManager::RemoveAllAggressorTargets(Ref<Component>(this));
    // The behaviour exits while state changes are still allowed; they are forbidden only
    // afterwards.
    SetBehavior(Ref<BossBehavior>());
    m_DesiredVelocity = kZero;
    if (StateMachine) StateMachine->AllowStateChange = false;
    m_AnimSyncSpeed = 0.0f;
    m_AnimSyncTurnSpeed = 0.0f;
    m_NetPosition = Position();
    EnableReplication(false);
    EnableCharacterController(false);
    ActivateHitPhantoms(false);
    ActivateWeaponPhantoms(false);
    if (AimPoser) AimPoser->Disable();
}

void Boss::EnableCharacterController(bool enable) {
    if (!CharacterController) return;
    CharacterController->detectCollisions = enable;
    CharacterController->SetEnabled(enable);
}

// Actions.

bool Boss::ExecuteAction(BossAction* action) {
    if (!action) {
        Log::Error("[Character] Attempting to execute invalid character action; Aborting!");
        return false;
    }
    if (action->IsBlocking()) {
        if (m_CurrentAction) {
            if (action->IsQueueable()) m_ActionQueue.push_back(action);
            return false;
        }
        const BossState* state = StateMachine ? StateMachine->GetCurrentState() : nullptr;
        if (state && !state->AllowAction) return false;
    }
    if (!CanExecuteAction(*action)) return false;
    // A blocking action has already returned if another was current, so only a non-blocking
    // interruptor gets this far with something to interrupt.
    if (action->IsInterruptor() && m_CurrentAction) {
        m_CurrentAction->Interrupt(*this, action);
        m_CurrentAction = nullptr;
    }
    action->Execute(*this);
    // The behaviour is read after Execute, so if the action switched behaviours, the new one is
    // told.
    if (m_CurrentBehavior) m_CurrentBehavior->OnExecuteAction(*action);
    action->Complete(*this);
    OnActionComplete(*action);
    return true;
}

// The behaviour's veto comes first; the action's own conditions are not asked after a refusal.
bool Boss::CanExecuteAction(BossAction& action) {
    if (m_CurrentBehavior && !m_CurrentBehavior->CanExecuteAction(action)) return false;
    return action.CanExecute(*this);
}

void Boss::QueueAction(BossAction* action) {
    m_ActionQueue.push_back(action);
    ExecuteQueuedAction();
}

void Boss::ExecuteQueuedAction() {
    while (!m_CurrentAction && !m_ActionQueue.empty()) {
        BossAction* next = m_ActionQueue.front();
        // Removed before it runs, because executing it may add to the queue. An action refused at
        // this point is dropped and not tried again.
        m_ActionQueue.erase(m_ActionQueue.begin());
        if (next) ExecuteAction(next);
    }
}

void Boss::UpdateActions() {
    if (m_CurrentAction && m_CurrentAction->IsComplete(*this)) CompleteCurrentAction();
    ExecuteQueuedAction();
}

void Boss::InterruptCurrentAction(BossAction* interruptor) {
    if (!m_CurrentAction) return;
    // The slot is emptied before the callback, so Interrupt already finds no current action and
    // cannot be called twice for the same one. CompleteCurrentAction does likewise.
    BossAction* current = std::exchange(m_CurrentAction, nullptr);
    current->Interrupt(*this, interruptor);
}

void Boss::CompleteCurrentAction() {
    if (!m_CurrentAction) return;
    BossAction* current = std::exchange(m_CurrentAction, nullptr);
    current->Complete(*this);
    OnActionComplete(*current);
}

// State-machine callbacks.

void Boss::OnBeforeStateChange(BossState* current, BossState* next) {
    if (Animator) Animator->speed = 1.0f;
    if (m_CurrentBehavior) m_CurrentBehavior->OnBeforeCharacterStateChange(current, next);
    if (m_NavAgent) {
        m_NavAgent->speed = 0.0f;
        m_NavAgent->angularSpeed = 0.0f;
        m_NavAgent->updatePosition = false;
        m_NavAgent->avoidancePriority = 50;
    }
}

void Boss::OnStateChange(BossState* current, BossState* previous) {
    if (m_NavAgent) {
        m_NavAgent->speed = GetMaxSpeed();
        m_NavAgent->angularSpeed = TurnSpeed;
        // Without a current state, or with another authored priority mode, the 50 set before the
        // change stays.
        if (NavMovementPriority == EMovementPriority::StateDependent && current) {
            m_NavAgent->avoidancePriority = static_cast<int>(current->MovementPriority);
        }
    }
    if (m_SplinePathAgent) {
        m_SplinePathAgent->Speed = GetMaxSpeed();
        m_SplinePathAgent->TurnSpeed = TurnSpeed;
    }
    if (m_CurrentBehavior) m_CurrentBehavior->OnCharacterStateChange(current, previous);
}

void Boss::OnStateInterrupted(BossState* /*current*/) {
    if (m_CurrentBehavior) m_CurrentBehavior->OnStateInterrupted();
}

void Boss::rpc_SetRandomSeed(int seed) {
    // In a room the call reaches everyone, this client included, so the seed is not also set
    // directly. Outside a room nobody would deliver it.
    if (netView && Network::InRoom()) {
        netView->Call(&Boss::SetRandomSeed, To::All, seed);
    } else {
        SetRandomSeed(seed);
    }
}

}  // namespace qh
