#pragma once

#include "engine/audio/sound.h"
#include "engine/console/console.h"
#include "engine/physics/physics.h"
#include "engine/scene/layers.h"
#include "game/avatar/avatar_base.h"
#include "game/core/lists/fast_list.h"
#include "game/core/types/weapon_type.h"

namespace qh {

class CapsuleCollider;
class Hand;
class RigidBody;
class SceneCamera;
class TrackedRig;
enum class CameraType;

/// The avatar of a person at a headset. The local player's moves by stick and looks through the camera rig.
class AvatarPlayer : public AvatarBase {
public:
    /// One player of the room.
    struct PlayerDef {
        Ref<AvatarPlayer> avatar;
        Ref<NetPlayer> netPlayer;
        Ref<Object> go;
        int id = 0;  ///< the avatar's view
    };

    static void Describe(Type<AvatarPlayer>& type);

    // The players of the room. Each search gives the first match, or null.

    static const FastList<PlayerDef>& Get() { return players; }
    static Ref<AvatarPlayer> GetLocalAvatar() { return localAvatar; }
    static const PlayerDef* GetLocalPlayer();
    static Ref<Object> GetLocalPlayerObject();
    static bool LocalPlayerHasSpawned() { return localAvatar && localAvatar->spawnPositionIdx >= 0; }
    static Ref<AvatarPlayer> Find(int viewID);
    static Ref<AvatarPlayer> Find(Ref<NetPlayer> player);
    static Ref<AvatarPlayer> FindByActorID(int actorID);
    /// The player's nickname, else the view id in decimal.
    static std::string FindName(int viewID);
    static const PlayerDef* FindPlayer(int viewID);
    static const PlayerDef* FindPlayer(Ref<NetPlayer> player);
    static int GetNumPlayers() { return players.Count(); }
    static int GetNumPlayersSpawned();
    static int GetNumPlayersAlive();
    /// 10000 without a local avatar.
    static float GetDistanceSqrFromLocalAvatar(const Object& other);
    static void RemoveFromStaticLists(Ref<NetPlayer> player);

    // The camera rig, which the local player looks through. It is not under the avatar.

    /// The player camera's rig, when it is a DefaultCameraRig.
    Ref<TrackedRig> CameraRig() const;
    Ref<Object> CameraRigTransform() const;
    void OnPlayerDisconnect() {}
    void ResetCameraPosition();
    void MoveCameraToPlayer();
    void SwitchCameraTo(CameraType cameraType);
    void Teleport(Vec3 dest);

    /// One sample: 1.78 for the local player, else the eyes' height above the root within the range.
    void SampleAvatarHeight(float minHeight, float maxHeight);
    void CalculateAvatarHeight(bool throwOutHighestAndLowest, bool setHeight);
    /// Forgets the samples of a measurement that was broken off.
    void ClearAvatarHeightSamples() { heightSamples.clear(); }
    float CalculatedAvatarHeight() const { return calculatedAvatarHeight; }

    // What the avatar does otherwise.

    /// In the tutorial, a blast alone does no harm.
    bool OnDamaged(DamageParams& dmg) override;
    /// Also the local player's while the developer switch "invulnerable" is on; its copies elsewhere learn it from the
    /// health that it streams.
    bool IsInvulnerable() const override;
    void SetCurrentGameMode(Ref<GameMode> gameMode, bool active) override;
    /// The local player's, and those of an avatar without a body, are the eyes of the camera rig.
    Ref<Object> GetLookAtTransform() const override;
    Ref<Object> GetAimingTransform() const override;
    Ref<Object> GetVisTestTransform(bool precisionAiming) const override;
    void OnDead(Vec3 hitVector, int killerViewID, WeaponType weaponType) override;
    void SpawnAt(int spawnIdx, bool bCustomSpawnLocation) override;
    void OnPostIKRespawn() override;
    void OnRespawn(bool invulnerable, bool forced) override;
    /// The local player's from the head in the camera rig; another player's as far as its place tells, within the
    /// reach of a play area, for one that has walked away from it has no offset that anyone here can know.
    Vec3 PlayAreaOffset() const override;

    /// While set, deaths are ignored; a flow sets it when the local player leaves a match.
    bool InhibitDyingWhenLeaving() const { return inhibitDyingWhenLeaving; }
    void SetInhibitDyingWhenLeaving(bool inhibit) { inhibitDyingWhenLeaving = inhibit; }

    // Locomotion, of the last physics step.

    bool IsMoving() const { return isMoving; }
    bool IsGrounded() const { return isGrounded; }
    /// The locomotion body's, for the local player.
    Vec3 Velocity() const override;
    float MoveVelocitySquared() const;
    bool IsLocomotionInitialized() const { return isLocomotionInitialized; }
    float ElapsedFallingTime() const { return elapsedFallingTime; }

    HandModel handModelType = HandModel::Undefined;
    Ref<SceneCamera> playerCamera;  ///< the Main camera, whose object carries the locomotion body
    Ref<TrackedRig> defaultCameraRig;
    Ref<TrackedRig> currentCameraRig;
    bool enableCollision = true;
    float snapTurnDelay = 1.0f;  ///< seconds between snap turns
    SoundRef stepSound;
    float defaultStepDistance = 1.3f;  ///< metres between footsteps
    Vec3 leftFootOffset{-0.15f, 0.0f, 0.0f};
    Vec3 rightFootOffset{0.15f, 0.0f, 0.0f};
    float maxEffect = 1.0f;    ///< vignette at full input
    float smoothTime = 0.15f;  ///< of the vignette, seconds
    float suspension = 0.2f;   ///< metres between the rig's origin and the bottom of its capsule

    static constexpr float fallRespawnThresholdSecs = 2.0f;
    static constexpr float moveSpeed = 5.5f;  ///< metres a second at full stick, standing
    static constexpr Layer kRigLayer = Layer::CharacterController;

    static inline ConsoleVariable<bool> cmdInvulnerable;
    static inline FastList<Ref<AvatarPlayer>> allPlayers;
    /// The body-tracking debug view, which a flow switches.
    static inline bool enableIKDebug = false;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void RemoveFromStaticLists() override;
    /// The local player's include those on the camera rig.
    std::vector<Ref<AttachPoint>> GatherAttachPoints() const override;

    static inline Ref<AvatarPlayer> localAvatar;

private:
    void OnPhysicsStep() override;
    void OnLateFrame() override;

    void RegisterPlayer();
    void AddCharacterEvents();
    void FindPlayerCamera();
    void PlayFootsteps();
    void FollowRemoteBody();

    // Locomotion.
    void MoveFirstPerson();
    void SetupLocomotion();
    void UpdateHandTransforms();
    void SubmitCollisionTraces();
    void CompleteCollisionTraces();
    void RotateCameraRig(Quat rotation);
    void updateVignette(bool enable, float strength);
    void ikDebugUpdate();
    void ReadGround(float step);
    void ReadHandLine();
    void FollowHead();

    static inline Ref<AvatarPlayer> cachedLocalPlayerAvatar;  ///< whose record GetLocalPlayer cached
    static inline bool lastEnableIKDebug = false;
    static inline FastList<PlayerDef> players;

    bool inhibitDyingWhenLeaving = false;
    std::vector<float> heightSamples;
    float calculatedAvatarHeight = 0.0f;
    bool bColocationCameraInitialized = false;
    Vec3 lastFootstepPosition = kZero;
    float snapTurnCooldown = 0.0f;
    bool leftFoot = false;
    float distanceToNextStep = 0.0f;

    bool isMoving = false;
    HandID lastHandedness = HandID::Undefined;
    bool lastSwapControllers = false;
    Ref<Hand> movementHand;
    Ref<Hand> turningHand;
    bool isGrounded = false;
    float elapsedFallingTime = 0.0f;
    float dampedVignetteStrength = 0.0f;
    float _vignetteSlew = 0.0f;
    bool isLocomotionInitialized = false;
    bool locomotionUnavailable = false;  ///< the camera rig lacks what locomotion needs
    Ref<CapsuleCollider> characterCollider;
    Ref<CapsuleCollider> headCollider;
    Ref<RigidBody> characterRigidbody;
    LayerMask groundLayers = Layer::Walkable;
    /// [0] the ground probe, [1] the line from the eye to a hand; made once and reused.
    std::array<RaycastHit, 2> traceResults{};
    std::array<Physics::CastCommand, 2> traceCommands{};
    Physics::CastCommand raycastCommand;
    Physics::CastCommand handcastCommand;
    bool traceInFlight = false;
    Ref<Hand> lastHandTested;
    BothHands<bool> handLineBlocked{};  ///< what each hand's line found when it was last tested
    bool lastFrameGrounded = true;
    Vec3 smoothVel = kZero;
    Vec3 smoothVelV = kZero;
};

}  // namespace qh
