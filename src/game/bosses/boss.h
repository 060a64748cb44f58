/*
 * Declares one concrete character that combines a damageable target with a streamed network
 * object, and leaves what differs between bosses to authored fields, states and behaviours.
 * Authored data is copied or bound at creation, the engine's callbacks drive each life, and
 * private fields hold what must be reset before the object is reused. Being enabled and being
 * active are separate: Deactivate ends the fighting, while the object can stay enabled to finish
 * an animation, dissolve and despawn. Actions are held as raw pointers, scene objects as Ref,
 * which may become empty and is tested before use.
 */
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/math/geometry.h"
#include "engine/navigation/off_mesh_link.h"
#include "engine/net/net_stream.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/tween/tween.h"
#include "game/bosses/boss_action.h"
#include "game/bosses/boss_behavior.h"
#include "game/bosses/boss_hit_reaction.h"
#include "game/bosses/boss_state_machine.h"
#include "game/bosses/boss_types.h"
#include "game/core/lists/fast_list.h"
#include "game/core/shapes.h"
#include "game/weapons/damage/damage_definition.h"
#include "game/weapons/damage/damageable.h"

namespace qh {

// These types appear below behind Ref, shared_ptr, pointers or references, so their headers are
// not needed here and a change to them does not rebuild every user of this one.
class Animator;
class AvatarBot;
class BossAimPoser;
class BossSplineBranchNode;
class CharacterController;
class Collider;
class DamageableProjectile;
class EffectDefinitions;
class HitPhantom;
class Material;
class NavAgent;
class Projectile;
class Renderer;
class SpawnPoint;
class SplineNode;
class SplineOccupant;
class SplinePath;
class SplinePathAgent;
struct VisualState;
class VisualStates;
class WeaponPhantom;

/// The networked character of every boss and boss clone. It owns the life cycle, the network identity and its
/// messages, the position stream, damage and death, targeting, movement and the action runner; each boss's own
/// logic is a BossBehavior that it drives. Nothing derives from it.
///
/// Decisions (transitions, targets, the kill plane, stuck detection, branch choice) are made where
/// GameUtils::IsNetAuthoritative holds and sent; every client runs the same character. One source file for each
/// duty: the character, damage, targeting, movement, projectiles, animation.
class Boss : public Damageable, public NetObservable {
public:
    enum class ESetNavDestResult { Successful = 0, Error_PathInvalid = 1, Error_TooSoon = 2 };

    /// An authored projectile, found by the name in `DamageDefinition`, which also names its damage in `Damages`.
    struct ProjectileDefinition {
        static void Describe(Type<ProjectileDefinition>& type);

        std::string DamageDefinition;
        Ref<Object> Prefab;
        float Speed = 2.0f;
        float ArcHeight = 0.0f;
        float Time = 0.0f;
        bool TargetPlayerHead = false;
        Ref<Object> HardPoint;  ///< none: the impact position and the pivot's orientation
    };

    // A running correction ends here: 0.05 m, squared to spare a square root.
    static constexpr float CLIENT_CORRECION_INNER_BOUNDS_SQRD = 0.0025f;  ///< square metres
    // A correction begins only beyond this, at 1 m. The space between the two bounds keeps it from
    // switching on and off.
    static constexpr float CLIENT_CORRECION_OUTER_BOUNDS_SQRD = 1.0f;     ///< square metres
    // Squared as well, so the boss may stray 200 m from m_HomePosition before the authority ends
    // it.
    static constexpr float KILL_PLANE_DISTANCE = 40000.0f;                ///< square metres from home
    static constexpr float HACK_HEIGHT_OFFSET = 1.5f;                     ///< metres above the target's location
    // Stored as an end time, it is one that game time does not reach.
    static constexpr float kAlways = std::numeric_limits<float>::max();

    static void Describe(Type<Boss>& type);

    Boss();
    ~Boss() override;

    // The character (boss.cpp).

    Ref<NetView> GetView() const { return netView; }
    Vec3 GetPosition() const { return Position(); }
    virtual std::string GetDisplayName() const { return {}; }
    // The qh:: is required: inside the class the plain name Animator means the member.
    // CharacterController and MotionModifiers are qualified for the same reason.
    virtual Ref<qh::Animator> GetAnimator() const { return Animator; }
    virtual Ref<qh::CharacterController> GetCharacterController() const { return CharacterController; }
    // Empty bounds, not an error, when there is no controller. GetLocalBounds does the same
    // without a mesh.
    virtual Bounds GetBounds() const;
    // Takes the mesh's bounds in world space, so they must not be transformed by the boss's
    // position again.
    virtual Bounds GetLocalBounds() const;
    virtual Vec3 GetCenterOffset() const;

    Ref<BossBehavior> GetBehavior(EBossBehaviorType type) const;
    // Finds a behaviour by class instead of by its type value, and gives an empty Ref when none
    // fits.
    template <class T>
    Ref<T> GetBehavior() const;
    // Empty before the first behaviour is entered and after Deactivate, so callers must test it.
    Ref<BossBehavior> GetCurrentBehavior() const { return m_CurrentBehavior; }
    template <class T>
    Ref<T> GetCurrentBehavior() const {
        // Also empty when a behaviour is running but is not a T.
        return m_CurrentBehavior.As<T>();
    }
    EBossBehaviorType GetCurrentBehaviorType() const;
    bool IsCurrentBehaviorBusy() const;
    // Without a behaviour, shooting is allowed.
    bool AllowAvatarShooting() const;
    // True means that the behaviour changed. Asking for the one already running returns false, as
    // does a refusal.
    bool SetBehavior(EBossBehaviorType type);
    // An empty Ref is a valid request: it exits the current behaviour and leaves none.
    bool SetBehavior(Ref<BossBehavior> behavior);
    void OnWaveStarted(int waveIndex);

    // Needs a network view; without one it logs a warning and changes nothing.
    void EnableReplication(bool enable);
    // Has no effect on a boss that is already active, so repeated calls are harmless. It restores
    // collision, phantoms, replication and state changes together.
    void Activate();
    // Also drops the target, the path and the behaviour, which Activate does not bring back;
    // OnEnable chooses a behaviour again.
    void Deactivate();
    void EnableCharacterController(bool enable);

    // The caller keeps ownership of the action. Since a refused one may be queued as a bare
    // pointer, it must stay alive until it has run or OnDisable has emptied the queue.
    bool ExecuteAction(BossAction* action);
    virtual bool CanExecuteAction(BossAction& action);
    // Runs after the action's own Complete, and not for an action that was interrupted.
    virtual void OnActionComplete(BossAction& /*action*/) {}
    // Joins the back of the queue, then runs at once if nothing is current and nothing waits
    // ahead. A null entry is skipped when its turn comes.
    void QueueAction(BossAction* action);
    void ExecuteQueuedAction();
    void UpdateActions();
    // Does nothing when no action is current. The interruptor is only passed on to the interrupted
    // action.
    void InterruptCurrentAction(BossAction* interruptor);
    void CompleteCurrentAction();
    bool OnExecuteAction(BossAction& /*action*/) { return false; }
    void OnInterruptAction(BossAction& /*action*/, BossAction& /*interruptor*/) {}

    // Called on each side of a transition: this one stops the nav agent and resets the animator's
    // speed, OnStateChange applies the new state's values. The behaviour is told both times.
    void OnBeforeStateChange(BossState* current, BossState* next);
    void OnStateChange(BossState* current, BossState* previous);
    void OnStateInterrupted(BossState* current);

    // The rpc_ form sends the request to everyone in the room or, outside one, applies it
    // directly; SetRandomSeed is what then runs on each client.
    void rpc_SetRandomSeed(int seed);
    virtual void SetRandomSeed(int seed) { RandomSeed = seed; }
    virtual void SetInsider() {}
    virtual void SetOutsider() {}

    // Writes or reads one local position. Both sides must agree on this layout, so a value added
    // to the write needs its matching read.
    void OnStream(NetStream& stream) override;
    void OnPauseGame(bool paused) override;

    // Damage, hit reactions and death (boss_damage.cpp).

    bool OnDamaged(DamageParams& dmg) override;
    bool IsAffectedByDamage(const DamageParams& dmg) const override;
    bool IsInvulnerable() const override;
    // Either sign is enough: a boss with 30 health is dead once m_HasDied is set, and one at 0
    // health counts as dead before the flag follows.
    bool IsDead() const override { return m_HasDied || health <= 0.0f; }
    // Replaces a timed invulnerability as well: true stores a time that never comes, false stores
    // 0, which is already past.
    void SetInvulnerable(bool invulnerable) { m_InvulnerableDuration = invulnerable ? kAlways : 0.0f; }
    void SetInvulnerable(float duration);
    // The reactions travel as IDs, which OnCreate assigns from their places in HitReactions.
    virtual void net_DoDamage(const Bytes& buffer, int hitReactionID, int deathReactionID);
    virtual void DoDamage(DamageParams& dmg, const std::optional<BossHitReaction>& hit,
                          const std::optional<BossHitReaction>& death);
    void rpc_OnDead(DamageParams& dmg, const std::optional<BossHitReaction>& reaction);
    virtual void net_OnDead(const Bytes& buffer, int reactionID);
    virtual void OnDead(const DamageParams& dmg, const std::optional<BossHitReaction>& reaction);
    std::optional<BossHitReaction> GetHitReaction(int id) const;
    // The predicate is a plain function pointer, so a lambda passed here cannot capture anything.
    bool ResolveHitReaction(const DamageParams& dmg, std::optional<BossHitReaction>& reaction,
                            bool (*predicate)(const BossHitReaction&));
    void UpdateHitReactionCooldowns(float dt);
    void DoHitFlinches(const std::optional<BossHitReaction>& reaction);
    void DoHitReaction(const std::optional<BossHitReaction>& reaction, bool isLocal);
    virtual void OnInterrupted();
    /// On the authority: the character's own killing hit. A behaviour cannot refuse or cap it; invulnerability and
    /// the round's end still do.
    void Suicide();

    void Dissolve(bool waitForAnim, float duration, EDissolveDirection dir, bool destroying);
    void rpc_Dissolve(bool waitForAnim, float duration, EDissolveDirection dir, bool destroying);
    virtual void net_Dissolve(bool waitForAnim, float duration, int dir, bool destroying);
    bool AllowDissolve(EDissolveDirection dir) const;
    void ResetDissolve(EDissolveDirection dir);
    void UpdateDissolving(float dt);
    void CacheDissolveMaterials();
    void OnVisualStateChanged(const VisualState& state);
    // While the wait is on, OnFrame holds back the dissolve and the despawn timer. It ends with
    // the state's primary animation, or when there is no state.
    bool SetWaitingForCurrentAnimation(bool waiting);

    virtual void Despawn(float delay);
    void rpc_Despawn(float delay);
    void RecoverAndDespawn() { rpc_Despawn(0.0f); }
    // Zero stands for no timer, so OnFrame will not despawn the boss afterwards.
    void ClearDespawnTimer() { m_DespawnTimer = 0.0f; }
    // Reports a pending timer only.
    bool IsDespawning() const { return m_DespawnTimer > 0.0f; }
    virtual void DestroyCharacter(float delay);
    void rpc_DestroyCharacter(float delay);
    // The target of a delayed call, which OnDisable cancels so that it cannot reach a reused boss.
    void OnDestroyCharacter();

    // Activate and Deactivate switch all of these together, so a phantom enabled by name does not
    // keep its setting across them.
    void ActivateHitPhantoms(bool active);
    void ActivateWeaponPhantoms(bool active);
    Ref<HitPhantom> GetHitPhantomFromCollider(Ref<Collider> collider) const;
    Ref<HitPhantom> GetHitPhantom(std::string_view name) const;
    Ref<HitPhantom> GetHitPhantom(int index) const;
    void EnableHitPhantom(std::string_view name, bool enabled);
    Ref<WeaponPhantom> GetWeaponPhantom(std::string_view name) const;
    void EnableWeaponPhantom(std::string_view name, bool enabled);

    // Targeting (boss_targeting.cpp).

    Ref<Damageable> GetTarget() const { return m_CurrentTarget; }
    // Empty when there is no target, and also when the target is not a T.
    template <class T>
    Ref<T> GetTarget() const {
        return m_CurrentTarget.As<T>();
    }
    // OnFrame calls this each frame, but only on the authority and only while the boss is active
    // and alive.
    void UpdateTarget(bool refreshPotentialTargets);
    Ref<Damageable> FindBestTarget(bool refresh);
    void RefreshPotentialTargets();
    void ReevaluateTarget();
    virtual bool CanChangeTargets() const;
    virtual bool IsTargetValid(Ref<Damageable> target) const;
    virtual float GetTargetWeight(Ref<Damageable> target) const;
    void rpc_SetTarget(Ref<Damageable> target);
    virtual void net_SetTarget(int targetViewID);
    void SetTarget(Ref<Damageable> target);
    virtual void OnTargetAcquired(Ref<Damageable> /*target*/) {}
    virtual void OnTargetLost(Ref<Damageable> /*target*/) {}
    virtual void OnTargetChanged(Ref<Damageable> /*previous*/, Ref<Damageable> /*next*/) {}
    /// Whether the current behaviour takes over the bot's target.
    virtual bool SetOverrideTarget(Ref<AvatarBot> bot);
    /// The chest, where opponents aim.
    virtual Ref<Object> GetAimingTransform() const { return m_ChestAimingTransform; }
    void RefreshPotentialSplineTargets(int startNodeIdx);
    /// Appends the occupants of the network ahead; each path is visited once, so a looped network ends.
    static void GetSplineTargets(Ref<SplinePath> path, std::vector<Ref<SplineOccupant>>& list, int startNodeIdx);
    // This is the live list, not a copy; OnDisable empties it, so do not walk it while calling
    // something that may disable the boss.
    const std::vector<Ref<Damageable>>& PotentialTargets() const { return m_PotentialTargets; }

    // Movement, navigation and spline paths (boss_movement.cpp).

    virtual void UpdateMovement(float dt);
    // This and CanMove allow everything by default; they are hooks for refusing.
    virtual bool AllowImpulse() { return true; }
    virtual bool CanMove(Vec3 /*step*/) { return true; }
    virtual bool MovementAllowed() const;
    virtual void OnUpdateMovement(float /*dt*/) {}
    virtual void OnUpdateGravity(float /*dt*/) {}
    virtual void OnUpdateVelocity(float /*dt*/) {}
    bool RequiresPathForMovement() const;
    bool UsingAnimMovement() const;
    // OnStateChange hands this to both the nav agent and the spline agent, so it must already
    // reflect the state just entered.
    virtual float GetMaxSpeed() const;
    void Impulse(float value);
    void SetDesiredVelocity(Vec3 velocity, bool inheritExisting = true);
    Vec3 GetDesiredVelocity() const { return m_DesiredVelocity; }
    void SetMovementSpeed(float speed, float duration);
    void Move(Vec3 delta, bool updateGrounded = true);
    float GetHeading() const;
    float GetFacing() const;
    void SetHeading(Vec3 dir, bool immediate = false);
    void SetHeadingTowards(Vec3 target, bool immediate = false);
    void SetFacing(Vec3 dir, bool immediate = false);
    void SetFacingTowardsTarget(Vec3 target, bool immediate = false);
    float GetDesiredHeading() const;
    virtual float GetDesiredFacing(EFacingType type) const;
    float GetRadius() const;
    /// The controller's upright capsule in the world, scaled; none without a controller.
    std::optional<Capsule> GetCharacterCapsule(float radiusScalar = 1.0f, float heightScalar = 1.0f) const;
    void SnapToGround();
    Vec3 FindSnapToGroundPosition() const;
    void UpdateGrounded(float dt);
    virtual bool CheckBelow(std::optional<std::vector<RaycastHit>>& hits, int layerMask, float offset = 0.01f,
                            float radius = 0.1f, float radiusScalar = 1.01f);
    virtual bool CheckGround(float extraTraceDistance = 0.0f);

    void InitNavAgent();
    void EnableNavAgent(bool enable);
    bool NavAgentEnabled() const;
    bool UsingNavAgent() const { return NavAgentEnabled(); }
    bool UsingNavAgentMovement() const;
    bool IsNavAgentPathing() const;
    bool IsNavPathingComplete() const;
    ESetNavDestResult SetNavDestination(Vec3 pos, float stopdist = -1.0f, bool force = false);
    void ResetNavPathRecalcTime();
    bool FindRandomNavPath(float minRange, float maxRange, bool fromSpawn = true, Vec3 dir = kZero);
    // Called by OnDisable only when there is a nav agent, unlike CancelSplinePath, which it calls
    // in any case.
    void CancelNavPath();
    virtual bool CheckForOffMeshLinks();
    float GetNavAgentSpeed() const;

    void InitSplineAgent();
    bool SplineAgentEnabled() const;
    bool UsingSplineAgent() const;
    bool UsingSplineAgentMovement() const;
    bool IsSplineAgentPathing() const;
    bool IsSplinePathingComplete() const;
    bool IsNearlyAtSplineEnd() const;
    Ref<SplinePath> GetSplinePath() const;
    Vec3 GetSplinePathVelocity() const;
    float GetSplinePathSpeed() const;
    void CancelSplinePath();
    void rpc_SetSplinePath(Ref<SplinePath> path);
    virtual void net_SetSplinePath(int pathID);
    // OnEnable passes the agent's existing path back in, so the path given may be the one already
    // set.
    void SetSplinePath(Ref<SplinePath> path);
    virtual void ExecuteSplineNodeActions(int nodeID);
    /// The agent's node event: on the authority, runs a boss node's actions everywhere or weighs a branch.
    bool OnSplineNode(Ref<SplineNode> node, int nodeIdx);
    void EvaluateSplineBranchNode(Ref<BossSplineBranchNode> node, int nodeIdx);
    /// The least pressure on an occupied player spawn ahead, or the largest int.
    static int GetLowestFuturePressure(Ref<SplinePath> path, int startNodeIdx, int maxPressure, int& branchCount);
    virtual void OnSplinePathComplete();
    virtual void OnSplinePathNearlyComplete(float remainingDistance);
    virtual void OnSplineBranchTaken(Ref<BossSplineBranchNode> /*node*/) {}
    bool IsPathing() const;
    void CancelPath();
    void ClearPath();
    /// A path asked for and not applied yet.
    Ref<SplinePath> PendingSplinePath() const { return m_NextSplinePath; }

    // Projectiles (boss_projectiles.cpp).

    Ref<Projectile> LaunchProjectile(std::string_view projectileName, Ref<Projectile> projectile = nullptr,
                                     std::optional<Vec3> overrideTargetPos = std::nullopt);
    const ProjectileDefinition* GetProjectileDefinition(std::string_view projectileName) const;
    Ref<Object> GetProjectilePrefab(std::string_view projectileName) const;
    DamageDefinition GetDamageDefinition(std::string_view def) const;
    Vec3 GetImpactPosition() const;
    int GetAvailableProjectileSlot();
    bool IsTrackingProjectile(int projectileID) const;
    void StopTrackingProjectiles();
    void OnProjectileImpact(Ref<Projectile> projectile);
    void OnProjectileDisabled(Ref<Projectile> projectile);
    void rpc_OnProjectileDamaged(Ref<DamageableProjectile> projectile, DamageParams& dmg);
    virtual void net_OnProjectileDamaged(int projectileID, const Bytes& buffer);
    void OnProjectileDamaged(Ref<DamageableProjectile> projectile, DamageParams& dmg);
    void rpc_OnProjectileDead(Ref<DamageableProjectile> projectile);
    virtual void net_OnProjectileDead(int projectileID);
    void OnProjectileDead(Ref<DamageableProjectile> projectile);

    // Animation, pivots, cooldowns and ground effects (boss_animation.cpp).

    void PlayAnimation(const AnimData& anim);
    void PlayAnimation(std::string_view name, float ease = 0.1f, bool restart = false, int layer = 0,
                       float layerWeight = 1.0f, float normalizedTime = 0.0f);
    void SetAnimationLayerWeight(int layerIdx, float weight);
    bool CheckAnimState(std::string_view animState) const;
    bool CheckAnimState(int animStateHashId) const;
    bool CurrentAnimationHasFinished() const;
    /// True when it has run out, or was never started.
    bool CheckCooldown(std::string_view cooldown) const;
    void StartCooldown(std::string_view cooldown, float min, float max);
    // For any type but Root, OnFrame applies this again on each frame that the boss is active.
    void SetPivot(EPivot pivot);
    void SetPivot(Vec3 offset);
    virtual void OnFootstep();
    virtual void OnHitGround();
    virtual void OnUpdateTargetFacing() {}

    // Accessors.

    Ref<BossStateMachine> GetStateMachine() const { return StateMachine; }
    Ref<BossAimPoser> GetAimPoser() const { return AimPoser; }
    // Tells whether the boss takes part in the fight, not whether its object is enabled; after
    // Deactivate it is false although the object may still be dissolving.
    bool IsActive() const { return m_IsActive; }
    bool IsGrounded() const { return m_IsGrounded; }
    EDissolveDirection GetDissolveDir() const { return DissolveDir; }
    bool HasCurrentAction() const { return m_CurrentAction != nullptr; }
    bool IsWaitingForAnimation() const { return m_WaitingForAnimationToFinish; }
    float DespawnTime() const { return m_DespawnTimer; }
    // The moment at which invulnerability ends, in game time, not the seconds left; kAlways means
    // that it has no end.
    float InvulnerableUntil() const { return m_InvulnerableDuration; }
    const std::vector<BossHitReactionCooldown>& HitReactionCooldowns() const { return m_HitReactionCooldowns; }
    int ActiveProjectileSlots() const { return static_cast<int>(m_Projectiles.size()); }

    // Authored.
    BossStateRef SpawnState;
    BossStateRef DespawnState;
    // Undefined leaves the boss without a behaviour until something sets one.
    BossBehaviorRef StartBehavior;
    // Reordering this list changes the IDs of the reactions, and those IDs are sent over the
    // network.
    std::vector<BossHitReaction> HitReactions;
    int Pressure = 0;  ///< on player spawn points; 1 or more also makes target choice respect the limit
    bool DespawnWhenNoTargets = false;
    BossStateRef DeathState;
    Ref<Object> DeathHardPoint;  ///< read by nothing
    std::vector<std::shared_ptr<Material>> DissolveMaterials;
    float DissolveDuration = 1.0f;  ///< seconds
    // Applied by ResetDissolve at every enabling, so a boss that dissolved away in its last life
    // starts afresh.
    EDissolveDirection StartDissolveState = EDissolveDirection::In;
    float DestroyDelay = 0.0f;  ///< seconds
    Ref<Object> LeftFootPivot;
    Ref<Object> RightFootPivot;
    std::vector<NamedDamageDefinition> Damages;
    std::vector<ProjectileDefinition> Projectiles;
    bool MovementRequiresPath = false;
    bool DetectStuck = false;
    float Acceleration = 5.0f;
    qh::MotionModifiers MotionModifiers;
    // The authored value is remembered at creation and put back on disabling, like TurnSpeed and
    // FacingOffset.
    float MovementSpeed = 1.0f;       ///< metres a second; each state sets it on entry
    float TurnSpeed = 360.0f;         ///< degrees a second; each state sets it on entry
    float FacingOffset = 0.0f;        ///< degrees
    float NavPathStopDist = 0.1f;     ///< metres
    float NavPathRecalcDelay = 0.1f;  ///< seconds, randomised by a fifth either way
    // Only StateDependent lets a newly entered state choose the agent's avoidance priority.
    EMovementPriority NavMovementPriority = EMovementPriority::StateDependent;

    // Set up at creation, and by the states.
    EPivot PivotType = EPivot::Root;
    // The child named "Pivot", or the boss object itself when there is none.
    Ref<Object> Pivot;
    // The child of Pivot named "Model". Without it Mesh and Animator stay empty, and code that
    // uses them has to allow for that.
    Ref<Object> MeshPivot;
    Ref<qh::CharacterController> CharacterController;
    Ref<qh::Animator> Animator;
    // The first renderer found under the model, inactive ones included.
    Ref<Renderer> Mesh;
    Ref<BossStateMachine> StateMachine;
    Ref<BossAimPoser> AimPoser;
    Ref<EffectDefinitions> Effects;
    Ref<VisualStates> Visuals;
    int RandomSeed = 0;  ///< applied before a projectile launch when not 0
    // Taken at each enabling and set to zero on disabling. Moving a live boss far from it, past
    // 200 m, makes the authority kill it.
    Vec3 m_HomePosition = kZero;
    // Follows the target while there is one and then keeps the last position, so it outlives the
    // loss of the target. OnDisable does not clear it.
    Vec3 LastKnownTargetLocation = kZero;
    float Gravity = 0.0f;  ///< metres a second, vertical
    float DesiredSpeed = 0.0f;
    float ActualSpeed = 0.0f;
    float ActualSpeedSmoothed = 0.0f;
    Vec3 ActualVelocity = kZero;
    float AirTime = 0.0f;
    bool IgnoreHeadingUpdate = false;
    EFacingType FacingType = EFacingType::Heading;

    // Raised at every enabling outside pool filling, just before evt_OnCharacterSpawned. By then
    // health, state and start behaviour are in place, but the boss is not yet in the EntityManager
    // list.
    Event<> evt_OnCharacterEnabled;
    // Comes after evt_OnCharacterDeactivated when a boss is disabled while active; handlers then
    // find the behaviour and target already cleared.
    Event<Ref<Boss>> evt_OnCharacterDisabled;
    Event<Ref<Boss>> evt_OnCharacterSpawned;
    Event<Ref<Boss>> evt_OnCharacterDead;
    // Raised once per activation, while the target and the behaviour can still be read.
    Event<Ref<Boss>> evt_OnCharacterDeactivated;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void OnLateFrame() override;
    void OnPhysicsStep() override { OnFixedUpdate(); }

    // Reached only while the boss is active, at the end of OnFrame. The two late hooks below run
    // regardless of that.
    virtual void OnUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnPreLateUpdate() {}
    virtual void OnPostLateUpdate() {}

private:
    void RegisterBehaviors();
    void OnSplineNodeReached(Ref<SplineNode> node, int nodeIdx, bool& handled);
    void Projectile_OnImpact(Projectile& projectile);
    void Projectile_OnDisabled(Projectile& projectile);
    void Projectile_OnDamaged(DamageableProjectile& projectile, DamageParams& dmg);
    void Projectile_OnDead(DamageableProjectile& projectile);
    // For clients without authority: moves the boss towards m_NetPosition when the two have
    // drifted too far apart.
    void UpdateClientCorrection(float dt);
    void ResetMovementState();
    void OnUpdateMovementSpeed(float value);
    void ReleaseToPool();
    void CancelAnimWeightTweens();
    bool RunsHitOnThisClient(const DamageParams& dmg) const;
    void SendDamage(DamageParams& dmg, const std::optional<BossHitReaction>& hit,
                    const std::optional<BossHitReaction>& death);

    // Filled once at creation; a behaviour component added later is not found by GetBehavior.
    std::vector<Ref<BossBehavior>> m_Behaviors;
    Ref<BossBehavior> m_CurrentBehavior;
    // First in, first out, and not owned. Entries wait while m_CurrentAction is set.
    std::vector<BossAction*> m_ActionQueue;
    BossAction* m_CurrentAction = nullptr;
    // The last position received, in local space. It is comparable with the world position only
    // while the boss has no parent.
    Vec3 m_NetPosition = kZero;
    // Raised by OnStream for each usable position and lowered when UpdateClientCorrection
    // considers it.
    bool m_NetDataReceived = false;
    bool m_NetCorrectingClient = false;
    bool m_Replicating = false;
    float m_LastLandingTime = 0.0f;
    std::vector<Ref<HitPhantom>> m_HitPhantoms;
    std::vector<Ref<WeaponPhantom>> m_WeaponPhantoms;
    std::vector<BossHitReactionCooldown> m_HitReactionCooldowns;
    float m_InvulnerableDuration = 0.0f;  ///< game time; the largest float means always
    bool m_WaitingForAnimationToFinish = false;
    float m_DissolveDuration = 0.0f;
    float m_DissolveTime = 0.0f;
    EDissolveDirection DissolveDir = EDissolveDirection::In;
    // Cleared on disabling so that the pooled boss can live again; health is reset separately on
    // enabling.
    bool m_HasDied = false;
    bool m_IsActive = false;
    float m_DespawnTimer = 0.0f;  ///< game time; 0 for none
    Ref<Damageable> m_CurrentTarget;
    std::vector<Ref<Damageable>> m_PotentialTargets;
    Ref<Object> m_ChestAimingTransform;
    Ref<Object> m_HeadAimingTransform;
    // The std::less<> comparison lets a string_view be looked up without building a std::string.
    std::map<std::string, float, std::less<>> m_Cooldowns;  ///< name to the game time it ends
    std::map<int, Tween> m_AnimWeightTweens;
    std::vector<std::shared_ptr<Material>> m_CachedDissolveMaterialInstances;
    std::vector<Ref<Projectile>> m_Projectiles;
    Vec3 m_LastPosition = kZero;
    Vec3 m_DesiredVelocity = kZero;
    float m_TargetHeading = 0.0f;
    float m_TargetFacing = 0.0f;
    float m_LastFacing = 0.0f;
    float m_SmoothFacingOffset = 0.0f;
    bool m_IsGrounded = false;
    Vec3 m_GroundNormal = kZero;
    RaycastHit m_GroundHit;
    Vec3 m_GroundTraceOffset = kUp;
    float m_Impulse = 0.0f;
    float m_AnimSyncSpeed = 0.0f;
    float m_AnimSyncTurnSpeed = 0.0f;
    // Must be cancelled before MovementSpeed is set back to its default.
    Tween m_MovementSpeedTween;
    // This and the two below hold the authored values, captured in OnCreate before any state is
    // entered.
    float m_DefaultMovementSpeed = 0.0f;
    float m_DefaultTurnSpeed = 0.0f;
    float m_DefaultFacingOffset = 0.0f;
    float m_StuckDuration = 0.0f;
    float m_NextPathRecalcTime = 0.0f;
    bool m_IsTraversingOffMeshLink = false;
    OffMeshLinkData m_CurrentOffMeshLink;
    Ref<NavAgent> m_NavAgent;
    Ref<SplinePathAgent> m_SplinePathAgent;
    Ref<SplinePath> m_NextSplinePath;
    std::vector<Ref<SplineOccupant>> m_RelevantSplineOccupants;
};

// Defined in the header because a template's body must be visible wherever it is used.
template <class T>
Ref<T> Boss::GetBehavior() const {
    for (const Ref<BossBehavior>& behavior : m_Behaviors) {
        // The first behaviour in registration order that converts to T wins, so asking for a
        // common base class returns whichever was registered first.
        if (const Ref<T> typed = behavior.As<T>()) return typed;
    }
    return nullptr;
}

// Placed here because Boss is complete by this point, whereas boss_behavior.h is included before
// the class. An owner that is not a T gives an empty Ref.
template <class T>
Ref<T> BossBehavior::GetOwner() const {
    return m_Owner.As<T>();
}

}  // namespace qh
