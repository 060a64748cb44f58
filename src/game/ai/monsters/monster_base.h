#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/sound.h"
#include "engine/console/console.h"
#include "engine/navigation/off_mesh_link.h"
#include "engine/net/net_stream.h"
#include "engine/render/assets/shader.h"
#include "game/ai/monsters/combat_manager.h"
#include "game/ai/monsters/monster_modifiers.h"
#include "game/avatar/anim_effect.h"
#include "game/core/lists/fast_list.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/weapons/damage/damageable.h"

namespace qh {

class Animator;
class AvatarBase;
class Collider;
class DestructibleCover;
class Material;
class MeshRenderer;
class NavAgent;
class ScenePool;
class SkinnedMeshRenderer;

/// The undead opponent of the wave modes. It walks the navigation mesh by root motion, is driven by authored state
/// records, attacks the player it is sent against, reacts to hits, dies, dissolves and goes back to its pool.
///
/// The client that owns its view decides every state change and sends it; every client plays it. Without a view it is
/// owned everywhere. Each duty has a source file: the character and its messages, the AI loop, the states, damage and
/// death, spawning and traversal.
class MonsterBase : public DamageableWithRoomCallbacks, public NetObservable {
public:
    /// The values travel in messages.
    enum class State {
        Null = -1,
        Dormant = 0,
        Spawn = 1,
        Idle = 5,
        PathTo = 6,
        Traversal = 7,
        HitReaction = 8,
        Taunting = 9,
        MeleeAttack = 10,
        RangedAttack = 11,
        Dying = 12,
        Dead = 13,
        ThrowAttack = 14,
        MovingAttack = 15,
    };
    /// A member's name is also the animator state that plays it.
    enum class SpawnAnim {
        SpawnDefault = 0,
        SpawnCrawlOut = 1,
        SpawnJumpThrough = 2,
        SpawnClimbUp = 3,
        SpawnPopup = 4,
        SpawnBarHop = 5,
        SpawnFenceJump = 6,
        SpawnStanding = 7,
        SpawnTestAnim = 99,
    };
    /// Which pool takes the monster back.
    enum class SpawnedFrom { ScenePoolInstance = 0, ModeScenePool = 1, Network = 2 };
    /// A member's name is also the animator state that plays it.
    enum class TraversalAnim {
        Undefined = 0,
        LedgeDropA = 1,
        LedgeDropSmall = 2,
        LedgeDropSmallB = 3,
        LedgeDropLong = 4,
        JumpA = 5,
        JumpShort = 6,
        JumpUp = 7,
        JumpUpHigh = 8,
        SaloonJump = 9,
        SaloonJumpLong = 10,
    };

    /// One authored state: what plays, what moves the monster, and what follows.
    struct MonsterState {
        static void Describe(Type<MonsterState>& type);

        std::string name;  ///< "HitReaction" turns on the contact test
        State state = State::Dormant;
        std::vector<std::string> animStates;  ///< animator states, one drawn when there is no override
        int animLayer = 0;
        bool usesRootMotion = false;
        bool usesPathing = false;
        bool syncTransformToAnimator = false;  ///< root motion sets the height too; leaving hands back to the agent
        bool queryTarget = false;
        bool rotateTowardsTarget = false;
        bool waitForAnimation = true;
        bool canAttack = false;
        float attackRange = 0.0f;  ///< metres; 0 for the monster's own
        bool canTakeDamage = true;
        bool checkCover = false;
        bool interruptable = true;
        Vec2 coolDownSecs{0.0f};  ///< drawn in [x, y] after the animation
        float damageMultiplier = 1.0f;
        State nextState = State::PathTo;
        std::string overrideAnimName;     ///< serves once, in place of the draw
        float lastStateStartTime = 0.0f;  ///< game seconds
    };

    /// The animations of hits on one zone.
    struct HitReaction {
        static void Describe(Type<HitReaction>& type);

        std::string name;
        std::string colliderTag;
        std::string hitAnim;      ///< additive, on the additive layer
        std::string stumbleAnim;  ///< full body, as the HitReaction state
        std::string deathAnim;
        int hashCode = -1;  ///< of `colliderTag`, set when the monster is created
    };

    /// Animator name hashes, set when the first monster is created.
    struct AnimParam {
        static inline int Speed = -1;
        static inline int Running = -1;
        static inline int InCover = -1;
        static inline int Idle = -1;  ///< a state, not a parameter
    };
    /// String hashes of the hit-zone tags, the same on every client; set when the first monster is created.
    struct HitZone {
        static inline int Head = -1;
        static inline int Body = -1;
        static inline int LeftArm = -1;
        static inline int RightArm = -1;
    };

    static constexpr int additiveAnimLayer = 1;

    /// Those that are enabled.
    static inline FastList<Ref<MonsterBase>> ActiveMonsters;
    static inline std::optional<PropertyId> dissolveId;  ///< "_Dissolve"

    static inline ConsoleVariable<bool> cmdAutoKillMonsters;
    static inline ConsoleVariable<float> cmdAutoKillMonsterRadius;
    static inline ConsoleVariable<bool> cmdInvulnerableMonsters;

    static void Describe(Type<MonsterBase>& type);

    MonsterBase();
    ~MonsterBase() override;

    // The character (monster_base.cpp).

    /// True without a view, else when this client owns it.
    bool IsMine() const;
    bool UseNavAgent() const;
    /// -1, all areas, without an agent.
    int NavAreaMask() const;
    Vec3 GetNextPosition() const;
    bool UseRootMotion() const { return useRootMotion; }
    bool SyncTransformToAnimator() const { return currentState && currentState->syncTransformToAnimator; }
    bool AllowStumbling() const { return allowStumbling; }
    void SetAllowStumbling(bool value) { allowStumbling = value; }
    bool AllowLimitedDamage() const { return allowLimitedDamage; }
    void SetAllowLimitedDamage(bool value) { allowLimitedDamage = value; }
    const std::shared_ptr<CombatManager::AttackSlot>& CurrentAttackSlot() const { return currentAttackSlot; }
    /// Frees the slot held before, and makes this monster the new slot's attacker.
    void SetCurrentAttackSlot(std::shared_ptr<CombatManager::AttackSlot> slot);
    float AttackRangeSqr() const { return attackRangeSquared; }
    bool IsSpawning() const;
    virtual bool IsOccupyingSpawnPoint() const;
    virtual bool IsRangedMonster() const { return false; }
    Ref<Object> Target() const { return target; }
    Vec3 TargetPosition() const;
    const std::shared_ptr<HordeSurvivalBase::MonsterSet>& MonsterSet() const { return monsterSet; }
    bool RotateTowardsTarget() const { return currentState && currentState->rotateTowardsTarget; }
    bool CanAttack() const { return currentState && currentState->canAttack; }
    bool WaitForAnim() const { return waitForAnimToBeFinished; }
    bool QueryForTarget() const { return currentState && currentState->queryTarget && allowRetargeting; }
    bool TargetIsAlive() const;
    bool ValidTarget() const { return target != nullptr; }
    /// Within the current attack range, inclusive.
    bool TargetInRange() const;
    bool TargetNearBy() const;
    bool DestinationInRange() const;
    bool RangedAttack() const { return attackRangeSquared > 4.0f; }
    bool Invulnerable() const { return currentState && !currentState->canTakeDamage; }
    bool Interruptable() const { return !currentState || currentState->interruptable; }
    bool IsAttacking() const;
    bool AllowHitReactions() const;
    bool IsDormant() const { return !currentState || currentState->state == State::Dormant; }
    bool UseCombatManager() const;
    bool IsFollowingPath() const;
    bool IsWalking() const;
    bool IsColliding() const;
    State GetMeleeState() const { return State::MeleeAttack; }
    void ResetCoolDown() {
        coolDownExpiresTime = 0.0f;
        waitForCoolDown = false;
    }
    /// The point that opponents aim at.
    virtual Ref<Object> GetAimingTransform() const { return cachedAimingTransform; }
    Ref<Object> GetHeadAimingTransform() const { return cachedHeadAimingTransform; }
    void SetCombatManager(Ref<CombatManager> manager, Ref<ScenePool> pool,
                          std::shared_ptr<HordeSurvivalBase::MonsterSet> set);
    bool HasState(State state) const;
    /// The first record of the state, else the first of all, with an error logged.
    MonsterState* FindState(State state);
    void ClearTarget();
    State CurrentStateId() const { return currentState ? currentState->state : State::Null; }
    const MonsterState* CurrentState() const { return currentState; }
    const MonsterModifiers& Modifiers() const { return modifiers; }
    Ref<Animator> GetAnimator() const { return animator; }
    Ref<NavAgent> GetNavAgent() const { return navAgent; }

    /// Turns the view's stream on or off, observing only this monster.
    virtual void EnableSync(bool enable);
    virtual void ResetMonster();
    /// Sends the wave's factors from the owner; nothing elsewhere.
    virtual void SetModifiers(const MonsterModifiers& mods);
    virtual void OnSetModifiers(float healthModifier, float damageModifier, float accuracyModifier,
                                float speedModifier);
    /// The owner sends its health after each hit that its copy took.
    virtual void SyncState();
    virtual void OnSyncState(float syncedHealth);
    virtual void OnSyncInitialLocation(Vec3 position, Quat rotation);
    void OnStream(NetStream& stream) override;

    // The AI loop (monster_ai.cpp).

    virtual void SetTarget(Ref<Object> newTarget);
    virtual void SetTarget(Ref<Damageable> newTarget);
    void SetTargetOverride(Ref<AvatarBase> avatar);
    void SetTargetOverride(Ref<Object> transform);
    virtual void CheckCover() {}
    virtual void CheckTarget();
    void CheckCoverTarget();
    virtual void CheckHeading(bool force = false);
    virtual void UpdateAnimator();
    virtual void UpdateAnimatorVariables(bool running, float animSpeed);
    virtual void UpdatePathing();
    /// True when a traversal started.
    bool CheckForOffMeshLinks();
    void CheckAttack();
    /// Animation events before a hit, and of the hit.
    virtual void OnPreAttack() {}
    virtual void OnAttack();

    // States (monster_states.cpp).

    void SetState(State state, State nextState = State::Null, int tagId = 0);
    virtual void OnSetState(State state, State nextState, int tagId);
    virtual void TransitionToNextState();
    void OnTransitionToNextState();
    void StartAnimation();
    void CheckWaitForAnim();
    void FinishAnimation();
    void ConfigurePathing(bool usesRootMotion, bool usesPathing);
    virtual bool InLocomotionState() const;

    // Damage and death (monster_damage.cpp).

    bool OnDamaged(DamageParams& dmg) override;
    void CheckHitReaction(int tagId, bool additiveOnly = false);
    std::string ResolveHitReactionAnim(int tagId, bool& isAdditive) const;
    virtual std::string GetHitAnimOverride(const std::string& hitAnim, bool /*additive*/) const { return hitAnim; }
    virtual std::string CheckDeathAnim(int tagId);
    virtual void OnDead(DamageParams& dmg);
    void rpc_OnDying(int killerViewID, WeaponType weaponType, bool bIsHeadShot, Vec3 localHitLoc, int animTagID,
                     int scoreMultiplier);
    virtual void OnDying(bool bIsHeadShot, Vec3 localHitLoc);
    /// Removes the monster without a kill.
    void KillMonster(bool dissolve = true, bool randomDelay = false);
    /// Kills every active monster; the list may change while they go.
    static void KillAllMonsters(bool dissolve, bool randomDelay);
    void ReturnToObjectPool(float delaySecs = 0.0f);
    virtual void OnNetworkDestroy(float delaySecs);
    /// Out when true, in when false.
    void OnDissolve(bool dissolve);
    void DelayedDissolve() { OnDissolve(true); }
    /// The ranged monsters fade 0.2 s after their death begins, however often it is announced.
    void DissolveAfterDeath() {
        CancelCalls(&MonsterBase::DelayedDissolve);
        CallAfter(0.2f, &MonsterBase::DelayedDissolve);
    }
    /// Whether this client has handled the death message.
    bool IsDying() const { return bIsDying_HACK; }

    // Spawning and traversal (monster_spawning.cpp).

    void InitSpawn(SpawnedFrom from, SpawnAnim spawnAnim, float delaySecs, bool dissolveIn, bool enableStumbling,
                   bool enableLimitedDamage);
    virtual void OnInitSpawn(SpawnedFrom from, SpawnAnim spawnAnim, float delaySecs, bool dissolveIn,
                             bool enableStumbling, bool enableLimitedDamage);
    void DelayedSpawnInit();
    void InitTraversal(TraversalAnim anim);
    void OnInitTraversal(TraversalAnim anim);
    /// Arms the traversal of the next off-mesh link.
    void SetTraversalAnim(TraversalAnim anim, Vec3 forward, bool rotateToForward);
    TraversalAnim ArmedTraversal() const { return traversalAnim; }

    // What the animation events reach (monster_animator.cpp forwards them).

    void OnFootstep();
    void OnBodyFall();
    void OnTraversalFinished();
    virtual void OnPlayAnimEffect(const std::string& fxName);
    void EnableAiming(bool enable);
    virtual void OnEnableAiming(bool /*enable*/) {}
    bool Colliding() const { return bColliding; }
    Vec3 PathOffset() const { return pathOffset; }
    float AnimSyncSpeed() const { return animSyncSpeed; }

    // Authored.
    bool usesNavMesh = true;
    float walkSpeed = 1.13f;         ///< metres a second that count as full walking speed
    float maxSpeed = 2.75f;          ///< metres a second; also full running speed
    float maxAnimatorSpeed = 2.75f;  ///< metres a second above which the animator plays faster
    float turnRate = 20.0f;
    Vec3 pathOffset{0.0f, 0.225f, 0.0f};  ///< metres
    float headShotDamageMultiplier = 2.0f;
    float attackRange = 1.75f;  ///< metres
    float attackDamage = 10.0f;
    std::shared_ptr<Shader> defaultShader;
    std::shared_ptr<Shader> dissolveShader;
    float dissolveTimeSecs = 0.25f;
    std::vector<MonsterState> monsterStates;
    Ref<Object> headSplatFX;
    Ref<Object> landingFXPrefab;
    Ref<Object> deathDissolveFXPrefab;
    std::vector<HitReaction> hitReactions;
    std::vector<AnimEffect> animEffects;
    float painSoundDelaySecs = 1.5f;
    SoundRef alertSounds;
    SoundRef bodyFallSounds;
    SoundRef spawnSounds;
    SoundRef deathSounds;
    SoundRef dissolveSounds;
    SoundRef footstepSounds;
    SoundRef headSplatSounds;
    SoundRef landingSounds;
    SoundRef painSounds;

    Vec3 voSoundOffset{0.0f, 1.5f, 0.0f};  ///< from the position, where voices play
    bool shouldDissolveOnSpawn = true;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPlayerEnteredRoom(NetPlayer& newPlayer) override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    /// Without a view, outside a room or offline, a message is handled here at once instead of being sent.
    bool RunsLocally() const;
    void EnableColliders(bool enable);
    void ShowGlowSurfaces(bool show);
    void OnSetDissolve(float value);
    void OnDissolveFinished();
    void OnUnDissolveFinished();
    Routine OnDespawnMonster(bool dissolve, bool randomDelay);
    Routine RotateTowardsTraversal();
    void OnFrame() override;
    void OnLateFrame() override;
    void AutoKill();
    void StartFX(Ref<Object> prefab, Vec3 position, float secs, Ref<Object> parent = nullptr) const;

    Ref<Animator> animator;
    Ref<NavAgent> navAgent;
    std::vector<Ref<Collider>> colliders;
    SpawnedFrom spawnedFrom = SpawnedFrom::ScenePoolInstance;
    Ref<Object> modelRoot;
    bool useRootMotion = false;
    MonsterModifiers modifiers;
    Ref<Object> target;
    Ref<AvatarBase> targetAvatar;
    Ref<Damageable> targetDamageable;
    Ref<Object> targetOverride;
    Ref<DestructibleCover> targetCover;
    bool allowRetargeting = true;
    std::shared_ptr<CombatManager::AttackSlot> currentAttackSlot;
    float attackRangeSquared = 0.0f;
    DamageParams attackDamageParams;
    std::string waitForAnimName;
    bool waitForAnimToBeFinished = false;
    float waitForAnimCheckTime = 0.0f;  ///< game seconds
    bool allowStumbling = false;
    bool allowLimitedDamage = false;
    std::vector<Ref<MeshRenderer>> glowSurfaces;
    Ref<Object> cachedAimingTransform;
    Ref<Object> cachedHeadAimingTransform;
    Ref<CombatManager> combatManager;
    Ref<ScenePool> scenePool;
    float nextPainSoundTime = 0.0f;  ///< game seconds
    float animSyncSpeed = 0.0f;
    bool isRunning = false;
    bool receivedData = false;
    bool firstSync = true;
    Vec3 desiredPos = kZero;
    Quat desiredRot = kIdentity;
    std::shared_ptr<Material> material;
    Ref<SkinnedMeshRenderer> modelRenderer;
    std::shared_ptr<HordeSurvivalBase::MonsterSet> monsterSet;
    bool bColliding = false;
    bool bIsDying_HACK = false;
    MonsterState* currentState = nullptr;  ///< into `monsterStates`, which does not change after creation
    State alternateNextState = State::Null;
    bool waitForCoolDown = false;
    float coolDownExpiresTime = 0.0f;  ///< game seconds
    TraversalAnim traversalAnim = TraversalAnim::Undefined;
    TraversalAnim lastTraversalAnim = TraversalAnim::Undefined;
    Vec3 traversalForward = kZero;
    bool rotateToTraversalForward = false;
    OffMeshLinkData currentOffMeshLink;
};

}  // namespace qh
