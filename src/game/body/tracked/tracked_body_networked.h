#pragma once

#include <array>
#include <vector>

#include "engine/base/event.h"
#include "game/body/proxy_transform.h"
#include "game/body/tracked/tracked_body_hits.h"

namespace qh {

class AvatarBase;
class Flex;
class SpawnPoint;
class TrackedRig;

/// Adds the spawn, kill and respawn flags, remote proxy smoothing, hand locks, body scale and model visibility.
///
/// One body serves the local player (no IK, the model hidden until death), remote players and bots (IK as their
/// driver asks). Requests only queue flags; the next frame carries out one of them, spawn before kill before respawn.
class TrackedBodyNetworked : public TrackedBodyHits {
public:
    using OnAfterBodySpawned = Event<>;

    /// Raised after any body's spawn has been carried out.
    static inline OnAfterBodySpawned OnAfterSpawned;
    /// Metres of the cloth's ground planes above the ground, alive and dead.
    static constexpr float clothGroundHeightNormal = 0.1f;
    static constexpr float clothGroundHeightDead = 0.05f;

    static void Describe(Type<TrackedBodyNetworked>& type);

    /// Once only; afterwards Respawn. Avatars pass 1.78 m.
    void Spawn(Ref<SpawnPoint> spawnPoint, float cameraHeight, bool bCustomSpawnLocation);
    /// `hitVector` is the killing hit's direction and strength.
    void Kill(Vec3 hitVector);
    void Respawn(Ref<SpawnPoint> spawnPoint);
    /// Spawned, or to spawn at the next frame: until then the body is hidden, and a respawn waits.
    bool IsPlaced() const { return spawned || spawnFlag; }
    /// Ignored when it would turn IK on for the local body.
    void SetUserIKEnabled(bool to);
    /// For developers: the same, also for the local body.
    void SetUserIKEnabledDebug(bool to);
    void SetIKMode(IKMode mode);
    /// Scales a remote body to the player's eye height in metres.
    void SetCameraHeight(float cameraHeight);

    /// A world pose for one proxy, from the stream, recorded frames or a bot.
    void SetProxyAnchor(Anchor anchor, Vec3 position, Quat rotation);

    /// A duration of 0 holds until unlocked.
    void LockLeftHandToTransform(Ref<Object> t, float duration, IKLockMode lockMode);
    void LockRightHandToTransform(Ref<Object> t, float duration, IKLockMode lockMode);
    /// Locks onto the hand's lock point, carried by `movingTarget` at the local pose when one is given.
    void LockLeftHandToProxy(float duration, IKLockMode lockMode, Ref<Object> movingTarget, Vec3 localPosition,
                             Quat localRotation);
    void LockRightHandToProxy(float duration, IKLockMode lockMode, Ref<Object> movingTarget, Vec3 localPosition,
                              Quat localRotation);
    /// Moves a lock point within what carries it.
    void UpdateLeftHandLock(Vec3 localPosition, Quat localRotation);
    void UpdateRightHandLock(Vec3 localPosition, Quat localRotation);
    void UnlockLeftHand();
    void UnlockRightHand();
    bool leftHandLocked() const { return ikControllerLeftHand.isLocked(); }
    bool rightHandLocked() const { return ikControllerRightHand.isLocked(); }

    /// The local player's own body; not a bot's.
    bool IsLocal() const;
    bool isLocal() const { return IsLocal(); }
    /// Where a spawn effect goes: the spawn moved sideways by where the player's eye stands in the rig.
    Vec3 GetSpawnFXPosition(Vec3 spawnPosition, Quat spawnRotation, Ref<TrackedRig> rig) const;
    Vec3 GetSpawnFXPosition(Vec3 spawnPosition, Quat spawnRotation, Ref<Object> centerEye) const;
    /// The eye's position at the body's height.
    Vec3 GetSpawnFXPosition(Ref<Object> centerEyeTransform) const;

    /// What the legs move and the avatar follows.
    virtual Ref<Object> currentModel() const;
    /// Shows or hides the model, and makes the ragdoll kinematic.
    virtual void SetModelVisibility(bool to);
    /// Takes a fallen model back under the body, so that a pooled avatar keeps it.
    virtual void OnPreDespawn();
    virtual void ReattachModelToParent();

    bool interpolate = true;  ///< ease toward received poses
    bool enableGhost = true;  ///< remote bodies feed the ghost
    std::vector<Ref<Flex>> flexes;
    bool spawned = false;
    float ModelShowDelay = 0.0f;  ///< game seconds at which the model shows; 0 for none

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    virtual void OnKillFlag();
    virtual void OnSpawnFlag();
    virtual void OnRespawnFlag();

    Ref<AvatarBase> Avatar() const;
    void InterpolateProxyAnchors();
    void CheckFlags();
    void ResetProxyTransforms();
    void SetRagdollKinematic(bool kinematic);
    void SetFlexGroundHeight(float height);
    /// The eyes look about from a fresh point, or rest.
    void LookAround(bool on);

    Ref<AvatarBase> avatarBase;  ///< found at first use
    bool spawnFlag = false;
    bool respawnFlag = false;
    bool killFlag = false;
    Ref<SpawnPoint> spawnPoint;
    bool customSpawnLocation = false;
    Vec3 hitVector = kZero;
    bool userEnableIK = true;
    std::vector<ProxyTransform> proxyTransforms;  ///< in Anchor order, once started

private:
    void LockHandToProxy(IKControllerHand& controller, Ref<Object> lock, float duration, IKLockMode lockMode,
                         Ref<Object> movingTarget, Vec3 localPosition, Quat localRotation);
    void UpdateHandLock(Ref<Object> lock, Vec3 localPosition, Quat localRotation) const;
};

}  // namespace qh
