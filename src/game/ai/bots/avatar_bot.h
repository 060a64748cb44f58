#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/sound.h"
#include "engine/base/math/curve.h"
#include "game/ai/bots/ai_sector_grid.h"
#include "game/ai/bots/avatar_target.h"
#include "game/ai/bots/bot_goals.h"
#include "game/avatar/avatar_base.h"
#include "game/avatar/avatar_recorder.h"
#include "game/core/types/bot_aware.h"

namespace qh {

class AvatarAnimList;
class BotNode;
class ItemSpawner;
class MonsterBase;
class NavMesh;
class NavAgent;
class NetPlayer;
class Weapon;

/// An avatar that the master client drives, to fill a place in a match. Its head and hands replay recorded
/// performances bent toward its target, it walks on the navigation mesh, takes cover at its spawn point and picks up
/// better guns. Other clients only play back its view stream. Each duty has a source file: the states, cover,
/// walking, playback and aiming, weapons, and the network.
class AvatarBot : public AvatarBase {
public:
    using AvatarFrame = AvatarRecorder::AvatarFrame;
    using AvatarRecording = AvatarRecorder::AvatarRecording;
    using FrameRate = AvatarRecorder::FrameRate;
    enum class Mode { Undefined = -1, Shootout, Deathmatch, Survival, Guard, NPC };
    enum class BotState {
        Undefined = -1,
        Spectator,
        Idle,
        FollowMode,
        Roam,
        NPCMode,
        InCover,
        Reload,
        GrabWeapon,
        Attacking,
        Dead,
        Respawn,
        Combat,
    };
    /// Bits, shared with a spawn point's cover mask and with the poses of the recordings.
    enum class CoverState {
        None = 0,
        Crouched = 1,
        CrouchedLeft = 2,
        CrouchedRight = 4,
        Standing = 8,
        StandingLeft = 16,
        StandingRight = 32,
    };

    /// One change of state, for tools.
    struct StateChange {
        BotState prevState = BotState::Undefined;
        BotState nextState = BotState::Undefined;
        int frame = 0;
        float time = 0.0f;
        int deltaTime = 0;
    };

    static void Describe(Type<AvatarBot>& type);

    AvatarBot();
    ~AvatarBot() override;

    // State.

    virtual CoverState CurrentCoverState() const { return coverState; }
    virtual bool IsAttacking() const { return botState == BotState::Attacking; }
    virtual bool IsAttackPlaying() const { return isAttackPlaying; }
    virtual void SetIsAttackPlaying(bool value) { isAttackPlaying = value; }
    virtual bool IsReloadPlaying() const { return isReloadPlaying; }
    virtual void SetIsReloadPlaying(bool value) { isReloadPlaying = value; }
    /// A recording is playing.
    virtual bool IsAnimPlaying() const;
    virtual bool TargetIsVisible() const { return targetIsVisible; }
    virtual void SetTargetIsVisible(bool value) { targetIsVisible = value; }
    virtual bool TargetIsEngaged() const { return target.IsValid(); }
    virtual void SetTargetIsEngaged(bool /*value*/) {}
    virtual Vec3 LastSeenTargetPosition() const { return lastSeenTargetPosition; }
    virtual void SetLastSeenTargetPosition(Vec3 value) { lastSeenTargetPosition = value; }
    virtual BotGoals& LongTermGoals() { return longTerm; }
    virtual BotGoals& NearTermGoals() { return nearTerm; }
    /// The brains that have evaluators register them here.
    virtual void SetEvaluators(BotGoal /*goal*/, const std::function<void()>& /*ltEval*/,
                               const std::function<void()>& /*ntEval*/) {}

    /// Back to the fresh, idle state.
    virtual void ResetBot();
    /// On the new master client, which takes the bot over.
    virtual void HandleMasterClientChanged(Ref<NetPlayer> newMasterClient, bool requestedRespawn);
    virtual void InitLocomotion();
    virtual void SetDefaultDifficultySettings();
    virtual void SetHordeCoopMode();
    virtual void SetNPCMode();
    virtual void SetFollowMode(Ref<AvatarBase> followAvatar);
    virtual void SetRoamingMode();
    /// Picks the first state after a spawn or respawn.
    virtual void OnBecomeActive();
    virtual float GetStandingHeight(CoverState cs) const;
    /// Only on the owner; the same state again only when forced.
    virtual void ChangeState(BotState nextState, bool forced = false);
    virtual bool StartAttack();
    virtual bool StartReload();
    virtual void StartAnim(const std::shared_ptr<const AvatarRecording>& recording);
    virtual void StopAnim() {}
    /// The exit from a state whose recording has ended.
    virtual void GotoNextState();
    virtual Vec3 GetTargetAimingOffset();
    /// Gives the destination that the agent got.
    virtual Vec3 SetPathDestination(Vec3 pos, bool force);
    virtual void UpdateFollowing();
    virtual void UpdateRoaming();
    virtual void UpdateCombat() { UpdateRoaming(); }
    virtual bool CheckPendingWeaponPickup();
    virtual bool CheckForPickupWeapons();
    virtual void UpdateGrabWeapon();
    virtual bool FindNextRoamingTarget();
    virtual void CheckEnemyVisibility();
    virtual void CheckSectorGrid();
    /// On the master client, takes the bot out of the match for everyone.
    virtual void Despawn();

    // Cover.

    void ChangeCoverState(CoverState nextState, bool immediately);
    CoverState GetValidCoverState(bool stayingInCover);
    CoverState MoveToAttackPosition();
    /// The reaction to a hit; true when the bot was free to move.
    bool MoveToDifferentCover();
    void ResetCoverChangeTime() { nextCoverChangeTime = 0.0f; }

    // Walking.

    bool CheckNavAgent();
    void ConfigurePathing(bool usesRootMotion, bool usesPathing);

    // Playback.

    std::shared_ptr<const AvatarRecording> GetDefaultRecording(AnimType animPose, CoverState state, int& lastIndex);
    std::shared_ptr<const AvatarRecording> GetCoverRecording(CoverState state);
    std::shared_ptr<const AvatarRecording> GetReloadRecording(AnimType weaponReloadType, CoverState state);
    std::shared_ptr<const AvatarRecording> GetGrabWeaponRecording();
    std::shared_ptr<const AvatarRecording> GetAttackRecording(AnimType weaponAnimType, CoverState state);
    /// Bends the frame's hands and head toward the aim point, into `reprojectedFrame`.
    void ReprojectProxyAnchors(const AvatarFrame& frame);
    /// When the next frame of a recording at that rate is due.
    float CalculateNextFrame(FrameRate frameRate) const;
    void LogRecordingHistory(const AvatarRecording& recording);

    // Weapons.

    /// To the others, or here.
    void SyncWeapons(bool others);
    /// Rebuilds the weapon list from what is attached; also the receiver of "SyncWeaponLists".
    void SyncWeaponLists();
    /// False while a reload plays; an overheated pickup is thrown away.
    bool WeaponsNeedReload(bool onlyIfEmpty) const override;
    void GrabItem(Ref<ItemSpawner> itemSpawner);
    /// Walks to the spawner to take its item.
    void SetWeaponPickup(Ref<ItemSpawner> weaponSpawner);

    // The rest.

    float DistanceSquaredFrom(const Object& other) const;
    float DistanceSquaredFrom(const AvatarBase& other) const;
    void DelayedBecameActive() { OnBecomeActive(); }

    BotState CurrentState() const { return botState; }
    Vec3 TargetCoverPosition() const { return targetCoverPosition; }
    bool IsStanding() const;
    bool InCover() const { return botState == BotState::InCover; }
    AvatarTarget& Target() { return target; }
    const AvatarTarget& Target() const { return target; }
    AvatarTarget& FollowTarget() { return followTarget; }
    AvatarTarget& RoamingTarget() { return roamingTarget; }
    Ref<NavAgent> GetNavAgent() const { return navAgent; }
    std::shared_ptr<const AvatarRecording> CurrentRecording() const { return currentRecording; }
    /// "name (frame/frames)", or "n/a".
    std::string CurrentRecordingInfo() const;
    Ref<Weapon> CurrentPickupWeapon() const { return currentPickupWeapon; }
    /// The hit the bot within the last 2 s.
    bool TargetIsAttacking() const { return targetIsAttacking; }
    /// At most 30 % of its health.
    bool HealthIsLow() const;
    const FastList<Ref<IBotAware>>* CurrentSectorItems() const { return currentSectorItems; }
    bool PendingWeaponPickup() const { return nearbyItemSpawner != nullptr; }
    ItemRating CurrentWeaponRating() const { return currentWeaponRating; }
    FastList<Ref<AvatarBase>>& PotentialTargets() { return potentialTargets; }
    const std::vector<StateChange>& StateHistory() const { return stateHistory; }
    /// The last recordings started, oldest first, as "frames:\tname".
    std::vector<std::string> RecordingHistory() const;
    const std::vector<std::string>& TargetHistory() const { return targetHistory; }

    const std::string& PlayerName() const override;
    float DefaultAvatarHeight() const override { return 1.78f; }
    Ref<Object> GetAimingTransform() const override;
    bool ShouldEnableRemoteIK() const override { return true; }
    void OnStream(NetStream& stream) override;
    void InitNetworking(bool isLocal, Ref<TrackedRig> cameraRig) override;
    void RequestInitialSpawn(bool bCustomSpawnLocation) override;
    /// Not waiting for its first place in the level. A bot whose owner has asked for one, and whose body has none
    /// yet, is hidden and neither moves nor fights: with more players than free spawn points, the master may have
    /// given it none, and the owner asks again every few seconds.
    bool IsPlaced() const { return !awaitingPlace; }
    void SendSpawnPosition(int spawnIdx, Vec3 position, Quat rotation) override;
    float GetRespawnTime() const override;
    void OnRespawn(bool invulnerable, bool forced) override;
    void OnEndRound(bool respawnPlayers, float delaySecs) override;
    void OnDead(Vec3 hitVector, int killerViewID, WeaponType weaponType) override;
    void OnPreDespawn() override;
    void InitWeapons() override;
    void ReleaseWeapons(bool fromOnDestroy) override;
    void HolsterWeapon(Ref<Weapon> weapon, AttachPointType holsterType, bool autoReload) override;

    /// The object's name while no id is set; setting one also names the object.
    const std::string& BotID() const { return botID.empty() ? Name() : botID; }
    void SetBotID(std::string id);
    void SetPlayerName(std::string name) { cachedPlayerName = std::move(name); }

    /// The first enabled bot whose id is `id`, ignoring case.
    static Ref<AvatarBot> Find(std::string_view id);
    /// A display name that does not come again until all have been handed out.
    static std::string GetRandomName();
    static void ResetNamePool();

    // Behaviour settings.

    Mode mode = Mode::Shootout;
    float pctChanceToKeepAttacking = 0.5f;
    float pctChanceToStayInCover = 0.15f;
    float pctChanceToGrabWeapon = 0.5f;
    float delayBeforeNextGrabWeaponSecs = 4.0f;
    float defaultSmoothingFactor = 0.1f;
    float smoothingFactor = 0.1f;  ///< back to the default whenever a recording starts
    float smoothingRampSecs = 1.0f;
    Vec3 aimingOffset{0.0f, -0.2f, 0.0f};  ///< the range of the offset from the aim point, drawn anew with the error

    // Cover settings.

    float standingHeight = 1.78f;  ///< metres, of the head
    float crouchingHeight = 1.0f;
    float lateralDistance = 0.75f;  ///< metres that a pose steps aside
    float coverBlendSpeed = 0.5f;
    float moveCoverCooldown = 2.5f;  ///< seconds between changes of pose

    // Walking settings.

    bool usesLocomotion = true;
    float walkSpeed = 1.13f;  ///< metres a second
    float maxSpeed = 5.5f;
    float speedModifier = 1.0f;
    float followRange = 2.0f;

    // Aiming settings.

    /// Scales the aiming error by the distance to the target, as a fraction of the improvement distance.
    Curve aimAdjustModifier{{{0.0f, 0.1f}, {0.3f, 0.15f}, {1.0f, 1.0f}}};
    bool useTargetOverride = false;
    Ref<Object> targetOverride;  ///< aimed at in place of the target

    bool canChangeCover = true;
    bool showStateChanges = false;  ///< logs cover and attack choices
    bool isRecorderBot = false;     ///< the recorder's puppet, which takes no state of its own

    /// An exact aim point, which boss behaviours and the target assignment set.
    Ref<Object> unmodifiedTargetOverride;
    Ref<MonsterBase> lastMonsterAttacker;

    Vec3 followOffset{0.0f, 2.0f, -2.0f};
    Vec3 sideOffset{1.5f, 1.5f, 0.0f};

    // Footsteps.

    SoundRef stepSound;
    float defaultStepDistance = 1.1f;  ///< metres
    Vec3 leftFootOffset{-0.15f, 0.0f, 0.0f};
    Vec3 rightFootOffset{0.15f, 0.0f, 0.0f};

    // Aiming.

    float frameInterpolationSpeed = 15.0f;
    float blendAttackTime = 0.2f;           ///< seconds to blend the aim in and out
    float targetRandomAimingAmount = 1.0f;  ///< metres, the radius of the aiming error
    float targetRandomSpeed = 3.0f;
    float aimSmoothSpeed = 15.0f;
    float detargetSmoothSpeed = 5.0f;
    float improveAimingSpeed = 0.1f;  ///< how much of the error goes in a second on one target
    float minAimingImprovementDistSquared = 56.25f;
    float animFrameTimeScale = 1.0f;  ///< above 1 plays recordings slower

    /// Every enabled bot.
    static inline FastList<Ref<AvatarBot>> allBots;
    static inline bool pauseBots = false;
    static inline bool trackingFollowMode = true;
    static inline bool showBotGizmos = false;
    static inline Ref<AvatarBot> botToTrack;
    static const std::array<std::string_view, 25> botNames;
    static inline std::vector<std::string> availableNames;
    static inline float lastDamageTrackingSecs = 0.0f;

    static constexpr CoverState validCoverStates[] = {CoverState::Crouched,      CoverState::CrouchedLeft,
                                                      CoverState::CrouchedRight, CoverState::Standing,
                                                      CoverState::StandingLeft,  CoverState::StandingRight};
    static constexpr CoverState validCrouchedStates[] = {CoverState::Crouched, CoverState::CrouchedLeft,
                                                         CoverState::CrouchedRight};

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnLateFrame() override {}
    void OnMasterClientSwitched(NetPlayer& newMaster) override;
    bool OnDamaged(DamageParams& dmg) override;
    void RemoveFromStaticLists() override;
    void UpdateLocomotion() override;

    /// The reaction to a hit that was taken, on the owner.
    virtual void ReactToDamage(const DamageParams& dmg);
    /// The camera-rig proxy's local position for the cover position, which is in metres: the body is scaled to fit
    /// its model, and the head's height must not grow with it.
    Vec3 CoverRigPosition() const;
    bool IsOwner() const { return IsMine(); }
    void StopWalking();
    void WriteBotStream(NetStream& stream, AvatarBody& body);
    void ReadBotStream(NetStream& stream, AvatarBody& body);
    void UpdateBotFrame();
    void UpdateGathering();
    void UpdatePlayback();
    void UpdateFootsteps();
    void EnterState(BotState previous);
    void PlayRecording(const std::shared_ptr<const AvatarRecording>& recording);
    void StayStill();
    void MissingRecording();
    void SetBotIK(bool enabled);

    // Targets, created with the bot and never replaced.
    AvatarTarget target;
    AvatarTarget followTarget;
    AvatarTarget roamingTarget;
    Ref<Object> gatherPoint;  ///< the rally point that a co-op bot walks to while it follows nobody

    Vec3 targetCoverPosition = kZero;
    BotState botState = BotState::Undefined;
    CoverState coverState = CoverState::None;
    std::vector<CoverState> validOtherCoverStates;
    float nextCoverChangeTime = 0.0f;
    float nextWeaponPickupTime = 0.0f;
    Ref<Weapon> currentPickupWeapon;
    AnimType currentWeaponAttackType = AnimType::Attack;
    AnimType currentWeaponReloadType = AnimType::Reload;
    bool grabWeapon = false;
    float grabWeaponTime = 0.0f;
    Ref<ItemSpawner> nearbyItemSpawner;
    SectorCoords currentSector{-999, -999, -999};
    const FastList<Ref<IBotAware>>* currentSectorItems = nullptr;
    std::shared_ptr<const AvatarAnimList> cachedAnims;
    int lastCoverIdx = -1;
    int lastAttackIdx = -1;
    int lastReloadIdx = -1;
    int lastGrabIdx = -1;
    Ref<AvatarBase> lastAttacker;
    float lastDamageTime = 0.0f;

    Ref<NavAgent> navAgent;
    Vec3 lastDestinationPos = kZero;
    // Where the last destination was put onto the mesh, and which mesh that was.
    Vec3 sampledDestination = kZero;
    std::weak_ptr<NavMesh> sampledOn;

    // Received by the other clients.
    Vec3 networkRootPosition = kZero;
    Quat networkRootRotation = kIdentity;
    Quat networkCameraRigLocalRotation = kIdentity;
    bool firstSync = false;

    float distanceToNextStep = 0.0f;
    Vec3 lastFootstepPosition = kZero;
    bool leftFoot = false;

    std::shared_ptr<const AvatarRecording> currentRecording = nullptr;
    float recordingStartTime = 0.0f;

    std::string botID;
    mutable std::string cachedPlayerName;

    BotGoals longTerm;
    BotGoals nearTerm;
    FastList<Ref<AvatarBase>> potentialTargets{16};

    static constexpr size_t kStateHistoryLength = 32;
    static constexpr size_t kRecordingHistoryLength = 10;
    std::vector<StateChange> stateHistory;  ///< room for all of it comes with the bot
    /// A ring whose texts keep their storage, so that a bot that starts recordings all through a fight asks for no
    /// memory.
    std::array<std::string, kRecordingHistoryLength> recordingHistory;
    size_t recordingsLogged = 0;
    std::vector<std::string> targetHistory;

    bool isAttackPlaying = false;
    bool isReloadPlaying = false;
    bool targetIsAttacking = false;
    bool targetIsVisible = false;
    Vec3 lastSeenTargetPosition = kZero;
    ItemRating currentWeaponRating = ItemRating::Default;

    bool loggedNavAgentException = false;
    float nextFrameTime = 0.0f;
    bool awaitingPlace = false;
    float nextSpawnRequestTime = 0.0f;  ///< game seconds at which the owner of a bot with no place asks again
    int frameIdx = 0;
    Vec3 targetAimingOffset = kZero;
    AvatarFrame reprojectedFrame;
    AvatarFrame lastFrame;
    float reprojectBlendWeight = 0.0f;
    float blendV = 0.0f;
    Vec3 smoothAimPos = kZero;
    Vec3 aimRandomOffset = kZero;
    Vec3 aimRandomTarget = kZero;
    float nextAimRandomTime = 0.0f;
    Ref<Object> lastAimAt;
    float lastAimAquisitionTime = 0.0f;
    Vec3 lastAimPosition = kZero;

    // Roaming.
    Ref<Object> lastWaypoint;
    bool displayedWaypointError = false;
};

}  // namespace qh
