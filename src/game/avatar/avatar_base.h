#pragma once

#include <map>
#include <memory>

#include "engine/animation/humanoid.h"
#include "engine/audio/sound.h"
#include "engine/base/math/color.h"
#include "engine/net/net_stream.h"
#include "game/avatar/anim_effect.h"
#include "game/avatar/avatar_recorder.h"
#include "game/body/body_types.h"
#include "game/body/ik_lock_mode.h"
#include "game/core/lists/fast_list.h"
#include "game/core/types/characters.h"
#include "game/core/types/game_types.h"
#include "game/core/types/spawn_types.h"
#include "game/core/types/surface_type.h"
#include "game/core/types/weapon_type.h"
#include "game/hands/hand_types.h"
#include "game/weapons/damage/damageable.h"

namespace qh {

class AttachPoint;
class AvatarBody;
class AvatarBuilder;
class AvatarPlayer;
class CharacterBuilder;
class GameMode;
class GameModeStats;
class ModelBuilder;
class Grabbable;
class Hand;
class SpawnPoint;
class TrackedRig;
class Weapon;

/// Every player, bot and spectator in a room. The client that runs its view keeps its health, respawns and statistics;
/// every other client shows it from the view's stream. Each duty has a source file: the lifecycle and registries,
/// the network state, damage, spawning and weapons.
class AvatarBase : public DamageableWithRoomCallbacks, public NetObservable {
public:
    /// What the owner's stream says is there and going on. The values travel.
    enum class NetworkBits {
        None = 0,
        EnableIK = 1,
        LeftHandLocked = 2,
        RightHandLocked = 4,
        LeftHandTracked = 8,
        RightHandTracked = 16,
        ThumbstickMove = 32,
        HasBody = 64,
        HasBodyLocomotion = 128,
        IsTalking = 256,
    };

    static void Describe(Type<AvatarBase>& type);

    // Events that the rest of the game hears. Players are passed as the avatars that they are.

    /// The local player's avatar, where it stands, and which way it faces.
    static inline Event<Ref<AvatarBase>, Vec3, Vec3> OnLocalPlayerSpawned;
    static inline Event<Ref<AvatarBase>, Vec3, Vec3> OnLocalPlayerRespawned;
    static inline Event<Ref<AvatarBase>, int> OnLocalPlayerScoreUpdated;
    /// A moment after the local player recentred.
    static inline Event<Ref<AvatarBase>> OnRecenteredPose;
    /// The avatar that shot, and its hit streak.
    static inline Event<Ref<AvatarBase>, int> OnBulletsHit;
    static inline Event<Ref<AvatarBase>, int> OnBulletsMissed;
    /// The killer, and its team, for a kill that the mode counts.
    static inline Event<Ref<AvatarBase>, Team> OnKilledOther;
    /// Every death.
    static inline Event<> OnKilledOrDied;
    /// Whether the comfort vignette is on, and how strongly the local player is being moved.
    static inline Event<bool, float> OnShowVignette;
    /// The local player's health has changed by damage, death or a reset.
    static inline Event<Ref<AvatarPlayer>, const DamageParams&> OnShowDamageFX;
    static inline Event<Ref<AvatarBase>> OnPlayerStartRespawn;
    /// The avatar and the vector of the hit that killed it.
    static inline Event<Ref<AvatarBase>, Vec3> OnPlayerDied;
    static inline Event<Ref<AvatarBase>, Vec3> OnLocalPlayerDied;
    /// The avatar, and whether it was dead.
    static inline Event<Ref<AvatarBase>, bool> OnPlayerRespawned;
    /// The local player, and whether its guns go too.
    static inline Event<Ref<AvatarBase>, bool> OnHideLocalPlayerModels;
    /// On the attacker's client: the local player's hit killed the target.
    static inline Event<Ref<AvatarBase>, Ref<AvatarBase>> OnLocalPlayerGotKill;
    static inline Event<Ref<AvatarBase>, bool> OnPlayerTalking;

    // Registries and finders.

    /// Those that are enabled.
    static inline FastList<Ref<AvatarBase>> allAvatars;
    /// The ready avatars of each team, as the owner of the last to rebuild its lists saw them.
    static inline FastList<Ref<AvatarBase>> redTeam;
    static inline FastList<Ref<AvatarBase>> blueTeam;
    /// Seconds after a spawn before a point that frees itself is let go.
    static constexpr float spawnPointReleaseSecs = 3.0f;

    /// Null for -1, and for an id that no avatar has.
    static Ref<AvatarBase> FindAvatar(int viewID);
    static Ref<AvatarBase> FindAvatar(Ref<NetPlayer> player);
    /// The object's name, or the id as text.
    static std::string FindName(int viewID);
    /// Who runs the avatar: its owner, or the master for one that the room owns.
    static Ref<NetPlayer> FindNetPlayer(int viewID);

    // Who and what it is.

    /// The owner's nickname, or the object's name without an owner.
    virtual const std::string& PlayerName() const;
    /// Metres from the floor to the eyes.
    virtual float DefaultAvatarHeight() const;
    Vec3 Position() const { return Component::Position(); }
    /// Its owner is this client.
    bool IsLocal() const;
    /// This client runs its view: the player's own, or the master for a bot.
    bool IsMine() const;
    bool IsLocalPlayer() const;
    bool IsPlayer() const;
    bool IsBot() const;
    bool IsSpectator() const { return isSpectator; }
    bool IsInitialized() const { return isInitialized; }
    /// Who runs it; the master when it has no owner.
    Ref<NetPlayer> Owner() const;
    Ref<AvatarBuilder> Builder() const { return avatarBuilder; }
    /// A spectator may have none.
    Ref<AvatarBody> Body() const { return trackedBody; }
    CharacterVariation PrefabVariation() const { return characterVariation; }
    const std::string& PrefabName() const { return prefabName; }
    virtual Vec3 Velocity() const;
    bool IKEnabled() const;
    float IKWeight() const;

    // The match.

    Team CurrentTeam() const { return team; }
    bool IsMyTeam(Team otherTeam) const { return otherTeam == team; }
    void SetPlayerTeam(Team newTeam);
    bool IsReadyPlayer() const { return currentGameMode != nullptr; }
    Ref<GameMode> CurrentGameMode() const { return currentGameMode; }
    /// Takes a mode's new statistics on joining it, and rebuilds the team lists either way.
    virtual void SetCurrentGameMode(Ref<GameMode> gameMode, bool active);
    /// On the owner's copy: this one, its team mates and its opponents among the mode's ready avatars.
    void SetupTeamLists();
    const FastList<Ref<AvatarBase>>& MyTeam() const { return myTeam; }
    const FastList<Ref<AvatarBase>>& OtherTeam() const { return otherTeam; }

    /// Null without statistics. Ask for the active mode's type.
    template <class T>
    std::shared_ptr<T> GetProps() const {
        return std::dynamic_pointer_cast<T>(stats);
    }
    const std::shared_ptr<GameModeStats>& Stats() const { return stats; }
    int Kills() const;
    int Deaths() const;
    int Score() const;
    /// On the local player, also tells whoever shows it.
    void SetScore(int value);
    int XPEarned() const;
    void SetXPEarned(int value);

    const std::string& LastKilledBy() const { return lastKilledBy; }
    Ref<AvatarBase> LastKilledByAvatar() const { return lastKilledByAvatar; }
    /// The player or bot whose shot last hurt this avatar, as this client saw it strike; empty for none.
    const std::string& LastHurtBy() const { return lastHurtBy; }

    // Spawn points.

    Ref<SpawnPoint> GetSpawnPoint() const { return spawnPoint; }
    Ref<SpawnPoint> LastSpawnPoint() const { return lastSpawnPoint; }
    int SpawnIndex() const { return spawnPositionIdx; }
    Vec3 SpawnPosition() const { return spawnPosition; }
    Vec3 SpawnForward() const { return spawnForward; }
    Quat SpawnRotation() const;
    bool EnableHighFives() const { return enableHighFives; }
    /// Where the body stands in its play area: the horizontal offset from the area's middle, in the area's own frame.
    /// A placement carries it over, so at a point the body stands that far off the point, turned with it.
    virtual Vec3 PlayAreaOffset() const { return kZero; }
    /// Where the body stands once the avatar has come to that point.
    Vec3 BodyAt(const SpawnPoint& point) const;
    /// Given a place that it has not yet come to, so that its body stands elsewhere for now.
    bool IsOnItsWay() const { return onItsWay; }
    /// Its body now stands at the place it was given.
    void ArrivedAtPlace() { onItsWay = false; }
    /// Has a spawn point, watches no match and is not dead.
    bool IsAlive() const;
    bool IsHidden() const override;

    // Where others look and aim.

    virtual Ref<Object> GetLookAtTransform() const;
    virtual Ref<Object> GetAimingTransform() const;
    /// The head when precise, else the chest.
    virtual Ref<Object> GetVisTestTransform(bool precisionAiming) const;
    virtual Vec3 GetTargetingPosition() const { return Position(); }
    /// A bone of the body's model; null without a body.
    Ref<Object> GetAvatarTransform(HumanoidBone bone) const;

    // Voice, hands and the camera rig.

    /// The local player has muted this one.
    bool IsMuted() const;
    bool IsTalking() const { return isTalking && !IsMuted(); }
    void SetIsTalking(bool talking);
    /// What the hands follow; the local player's are on the camera rig.
    Ref<Object> CenterEyeAnchor() const { return centerEyeAnchor; }
    Ref<Object> LeftHandAnchor() const { return leftHandAnchor; }
    Ref<Object> RightHandAnchor() const { return rightHandAnchor; }
    HandPose LeftHandPose() const { return leftHandPose; }
    HandPose RightHandPose() const { return rightHandPose; }
    Vec3 TargetRootPosition() const { return targetRootPosition; }
    void SetTargetRootPosition(Vec3 position) { targetRootPosition = position; }
    /// Local player only: recentres the headset, and says so a moment later.
    void RecenterPose();
    void fireOnShowVignetteEvent(bool enable, float strength) { OnShowVignette.Raise(enable, strength); }

    // Network state and the remote pose (avatar_network.cpp).

    /// With the local player's rig, takes its anchors.
    virtual void InitNetworking(bool isLocal, Ref<TrackedRig> cameraRig);
    virtual bool ShouldEnableRemoteIK() const;
    /// NetworkBits, as the owner sends them now.
    int GetNetworkBits() const;
    /// Writes on the owner, reads on the others.
    void OnStream(NetStream& stream) override;
    /// Tells the others when they change.
    void SetHandPoses(HandPose leftPose, HandPose rightPose);
    /// Gives the stored poses to the body and the face.
    void UpdateHandPoses();
    /// On the owner's copy.
    void SetHandBounds(HandID hand, HandBounds handBounds);
    HandBounds GetHandBounds(HandID hand) const { return hand == HandID::Right ? rightHandBounds : leftHandBounds; }
    /// On the owner's copy: every copy's body aims its arms so.
    void SetIKMode(IKMode mode);
    /// This client's body only.
    void LockPoseableHandToTransform(HandID hand, Ref<Object> target, float duration, IKLockMode lockMode);
    /// On the owner's copy: the other copies lock that hand to a moving thing, and the stream keeps the hand's pose on
    /// it.
    void LockPoseableHandToProxy(HandID hand, float duration, IKLockMode lockMode, Ref<NetView> movingTargetView,
                                 Ref<Object> movingTarget);
    void UnlockPoseableHand(HandID hand);
    /// The local player's gesture, which the others play. Its length in seconds.
    float PlayAnimation(Gesture gestureAnim);
    /// On the master: every avatar's models go, on every client.
    static void HideCharacters(bool destroyGuns);
    void HideModels(bool destroyGuns);
    /// Moves the root towards a target, and head and hands with it.
    void Interpolate(Vec3 targetRootPosition, Quat targetRootRotation);
    /// A frame of a recording, as bots and playback drive an avatar; null stops it driving the arms.
    virtual void SetPlaybackFrame(const AvatarRecorder::AvatarFrame* frame, bool allowShooting, bool ignoreHandPoses);
    virtual void StopPlayback();

    // Damage and death (avatar_damage.cpp).

    bool OnDamaged(DamageParams& dmg) override;
    bool IsDead() const override { return isDead; }
    void ResetHealth(float modifier = 1.0f) override;
    /// On the master: kills it off as a blast would, blaming the networked object `killerViewID` (0 for nobody).
    void KillOffPlayer(int killerViewID = 0);
    /// Every client's copy.
    void SetInvulnerable(bool invulnerable);
    bool IsAvatarInvulnerable() const { return isInvulnerable; }
    void ResetInvulnerability();
    /// Firing ends a spawn's protection, unless the point itself protects.
    void CheckResetInvulnerability();
    /// These two move the hit streak, on the owner's client.
    void OnBulletHit();
    void OnBulletMissed();
    float RealHealth() const { return realHealth; }

    // Spawning, respawning and statistics (avatar_spawn.cpp).

    static bool IsDelayedRespawning();
    bool IsRespawnQueued() const { return respawnQueued; }
    bool IsQueuedForRespawn() const { return respawnQueued; }
    virtual void RequestInitialSpawn(bool bCustomSpawnLocation);
    /// Places the avatar where its owner says it stands.
    virtual void SendSpawnPosition(int spawnIdx, Vec3 position, Quat rotation);
    virtual void SpawnAt(int spawnIdx, bool bCustomSpawnLocation);
    /// Takes the point; OnRespawn moves there.
    virtual void RespawnAt(int spawnIdx, bool bCustomSpawnLocation);
    /// The game time at which a respawn is due.
    virtual float GetRespawnTime() const;
    /// On the owner's copy, once the mode has a point for it.
    void StartRespawn();
    /// Makes a queued respawn due at the next frame.
    void RespawnNow();
    virtual void DoRespawn();
    void OnForcedRespawn(bool invulnerable, float delay);
    virtual void OnRespawn(bool invulnerable, bool forced);
    /// On the master, or for the local player's own reasons.
    void ForceRespawnPlayer(float delaySecs, bool forcedByLocalPlayer, bool respawnInPlace, SpawnGroup spawnGroup);
    void AdvanceToSpawnPoint(SpawnDirection direction, float delaySecs, bool forcedByLocalPlayer, bool zoneChange);
    void RespawnAfterFallingOutOfWorld();
    void StartDissolveFX(Color dissolveColor);
    virtual void OnRoundStarted(Ref<GameMode> gameMode);
    virtual void OnStartRound(bool respawnPlayers, bool assignTeams, Team nextTeam, float delaySecs);
    virtual void OnEndRound(bool respawnPlayers, float delaySecs);
    /// Has the owner send every statistic.
    void ForceStatUpdate();
    /// The next frame sends what has changed.
    void ResetSyncTime() { lastSyncTime = 0.0f; }
    /// Reads a received statistics event.
    void OnUpdateGameModeStats(NetStream& stream);
    /// The class's receiver of the room's events, which listens while there are avatars.
    static void OnNetEvent(uint8_t code, const Value& content, const CallInfo& info);

    // Weapons and attach points (avatar_weapons.cpp).

    /// With `recache`, the avatar first looks for its points anew.
    Ref<AttachPoint> FindAttachPoint(AttachPointType type, bool recache = false);
    /// The local player's first-person holster on that side, else the body's.
    AttachPointType GetHolsterAttachPointTypeForHandedness(HandID handedness) const;
    virtual void InitWeapons();
    /// Destroys its weapons on the owner's copy, or gives them back to their pools when it goes.
    virtual void ReleaseWeapons(bool fromOnDestroy);
    virtual bool WeaponsNeedReload(bool onlyIfEmpty) const;
    virtual void AutoHolsterWeapons();
    virtual void HolsterWeapon(Ref<Weapon> weapon, AttachPointType holsterType, bool autoReload);
    /// Holsters the weapons, and prepares the body to go.
    virtual void OnPreDespawn();
    Ref<Grabbable> GetItem(AttachPointType pointType) const;
    Ref<Weapon> GetWeapon(AttachPointType pointType) const;
    int GetWeaponCount() const;
    bool HasWeapons() const;
    /// Null when the point holds something already, or the item cannot be made.
    Ref<Object> GiveItem(Ref<Object> itemPrefab, AttachPointType pointType);
    Ref<Object> GiveItem(Ref<Object> itemPrefab, Hand& hand);
    /// Not on the local player.
    void HideHolsteredWeapons(bool hideWeapons);
    /// Null for the default.
    void SetProjectileSpeed(Ref<Weapon> weapon);
    float ProjectileSpeed() const { return currentProjectileSpeed; }
    const FastList<Ref<Weapon>>& Weapons() const { return weapons; }

    // Hooks for what derives.

    virtual void OnFootstep() {}
    virtual void OnHitGround() {}
    virtual void OnRespawnFinished() {}
    virtual void OnPostIKRespawn() {}
    /// An animation event of the model: plays the effect of that name.
    virtual void OnPlayAnimEffect(const std::string& fxName, Ref<AttachPoint> attachPoint);
    virtual void OnDead(Vec3 hitVector, int killerViewID, WeaponType weaponType);

    // What content sets.

    Ref<Object> weaponPrefab;
    int weaponCount = 2;
    float healthRegenPerSecond = 10.0f;
    float delayBeforeRegenSecs = 1.0f;
    float painSoundDelaySecs = 1.5f;
    float headShotDamageMultiplier = 2.0f;
    SurfaceType defaultSurfaceType = SurfaceType::Flesh;  ///< the body's layer, unless invulnerable
    std::vector<AnimEffect> animEffects;
    SoundRef deathSounds, painSounds, deathModeSounds, headShotSound;
    float defaultProjectileSpeed = 90.0f;  ///< metres a second

    // What other parts of the game write.

    float cachedRunningWeight = 0.0f;  ///< streamed; the locomotion writes it
    Ref<Object> leftHandModel;
    Ref<Object> rightHandModel;
    /// A two-handed gun's hand poses, sent in the next update only.
    bool overrideLeftHand = false;
    bool overrideRightHand = false;
    Vec3 leftHandOverridePosition = kZero;
    Vec3 rightHandOverridePosition = kZero;
    Quat leftHandOverrideRotation = kIdentity;
    Quat rightHandOverrideRotation = kIdentity;

protected:
    static inline DamageParams defaultDamage{nullptr, WeaponType::Undefined, 0.0f, kZero, Vec3(1.0f)};

    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnPlayerEnteredRoom(NetPlayer& newPlayer) override;
    void OnMasterClientSwitched(NetPlayer& newMasterClient) override;

    /// Leaves every list of avatars and teams.
    virtual void RemoveFromStaticLists();
    virtual void UpdateLocomotion();
    virtual std::vector<Ref<AttachPoint>> GatherAttachPoints() const;

    // Remote calls.
    void OnUpdateHandPoses(HandPose leftPose, HandPose rightPose);
    void OnSetIKMode(uint8_t mode);
    void OnLockPoseableHandToProxy(HandID hand, float duration, uint8_t lockMode, int movingTargetViewID,
                                   const std::string& movingTargetName, Vec3 localPosition, Quat localRotation);
    void OnUnlockPoseableHand(HandID hand);
    void PlayGesture(Gesture gestureAnim);
    void HideCharacterModels(bool destroyGuns);
    void OnDamageDealt(float damage);
    void OnKillPlayer(Vec3 hitVector, int killerViewID, WeaponType weaponType);
    void OnSetInvulnerable(bool invulnerable);
    void net_SendSpawnPosition(int spawnIdx, Vec3 position, Quat rotation);
    void OnRespawnPlayer(int spawnIdx, bool invulnerable, bool forced, float delay);
    void OnUpdateStats();

    // Steps of the frame.
    void UpdateRegeneration();
    void UpdateRespawnQueue();
    void UpdateStatsSync();
    void UpdateLookAtTarget();
    void ReadStream(NetStream& stream);
    void WriteStream(NetStream& stream);
    void SetBodyLayer(bool invulnerable);
    /// The AvatarBuilder, else the CharacterBuilder.
    Ref<ModelBuilder> ActiveBuilder() const;
    void PlayVoice(const SoundRef& sound) const;
    void DelayedReleaseSpawnPoint();
    /// Where the current point puts the avatar, and what a remote copy's eyes forget.
    void TakeSpawnPose(bool bCustomSpawnLocation);
    /// The point's own hooks, as this client sees the avatar.
    void ArriveAtSpawnPoint();
    void DelayedInitWeapons() { InitWeapons(); }
    void RaiseRecenteredPose();
    void StopDelayedRespawn();
    Routine DelayedRespawn(float delay, bool invulnerable, bool forced);
    void OnReadyPlayersChanged(Ref<GameMode> gameMode);
    static void SubscribeToNetEvents();
    static void UnsubscribeFromNetEvents();

    Ref<AvatarBody> trackedBody;
    int spawnPositionIdx = -1;  ///< in the spawn manager's list, until the first spawn
    bool onItsWay = false;      ///< from the giving of a place until the body stands there
    Ref<SpawnPoint> spawnPoint;
    bool lookAtTarget = false;  ///< remote copies' eyes follow a player
    bool enableHighFives = false;
    std::string lastKilledBy;  ///< whoever or whatever last killed the local player
    Ref<AvatarBase> lastKilledByAvatar;
    std::string lastHurtBy;
    std::shared_ptr<GameModeStats> stats;
    Team team = Team::Undefined;
    Ref<SpawnPoint> lastSpawnPoint;
    Vec3 defaultCameraPos = kZero;
    Vec3 spawnPosition = kZero;
    Vec3 spawnForward = kForward;
    Vec3 voSoundOffset = kZero;  ///< where pain and death voices play, from the root
    Ref<AvatarBuilder> avatarBuilder;
    Ref<CharacterBuilder> characterBuilder;
    Ref<Object> cachedHeadTransform;
    Ref<Object> cachedChestTransform;
    bool isInitialized = false;
    bool firstSpawnIsCustom = false;  ///< the place where the avatar was made is its first
    bool isSpectator = false;
    Ref<GameMode> currentGameMode;
    FastList<Ref<AvatarBase>> myTeam;
    FastList<Ref<AvatarBase>> otherTeam;
    FastList<Ref<Weapon>> weapons;
    CharacterVariation characterVariation = CharacterVariation::Outlaw_01;
    float nextRegenTime = 0.0f;  ///< game seconds
    float realHealth = 100.0f;   ///< the owner's exact health; `health` is its floor
    bool isDead = false;
    /// This copy was emptied by a hit that another client decides, and whose kill it announces; until the owner's
    /// health arrives again, no hit decided here announces one of its own.
    bool deathAnnouncedElsewhere = false;
    bool isInvulnerable = false;
    float dissolveDeadBodyTime = 0.0f;  ///< game seconds
    bool dissolved = false;
    float respawnTime = 0.0f;  ///< game seconds
    bool respawnQueued = false;
    Ref<Object> trackingSpace;
    Ref<Object> centerEyeAnchor;
    Ref<Object> leftHandAnchor;
    Ref<Object> rightHandAnchor;
    bool receivedData = false;  ///< an update or a recorded frame has been applied
    float lastSyncTime = 0.0f;  ///< game seconds
    std::vector<Ref<AttachPoint>> attachPoints;
    std::map<AttachPointType, Ref<AttachPoint>> apLookup;
    std::string prefabName;
    float nextPainSoundTime = 0.0f;  ///< game seconds
    HandBounds leftHandBounds = HandBounds::None;
    HandBounds rightHandBounds = HandBounds::None;
    HandPose leftHandPose = HandPose::Open;
    HandPose rightHandPose = HandPose::Open;
    bool enableRemoteIK = false;
    Ref<Object> leftHandProxyParent;
    Ref<Object> rightHandProxyParent;
    RoutineHandle delayedRespawnRoutine;
    float currentProjectileSpeed = 90.0f;
    bool isTalking = false;
    Vec3 targetRootPosition = kZero;
    float networkCharacterY = 0.0f;
    Vec3 networkCenterEyePos = kZero;
    Vec3 networkLeftHandPos = kZero;
    Vec3 networkRightHandPos = kZero;
    Quat networkCenterEyeRot = kIdentity;
    Quat networkLeftHandRot = kIdentity;
    Quat networkRightHandRot = kIdentity;

    static inline bool subscribedToNetEvents = false;
    static inline NetStream evWriteStream;
    static inline NetStream evReadStream{Value::List{}};
};

}  // namespace qh
