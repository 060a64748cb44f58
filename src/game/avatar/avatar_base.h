#pragma once

#include "engine/base/unbuilt.h"
#include "game/body/ik_lock_mode.h"
#include "game/core/fast_list.h"
#include "game/core/game_types.h"
#include "game/hands/hand_types.h"
#include "game/weapons/damage/damageable.h"

namespace qh {

class AttachPoint;
class AvatarBody;
class AvatarBuilder;
class AvatarPlayer;
class SpawnPoint;
class Weapon;

class AvatarBase : public DamageableWithRoomCallbacks {
public:
    /// The avatar that shot, and its hit streak.
    static inline Event<Ref<AvatarBase>, int> OnBulletsHit;
    static inline Event<Ref<AvatarBase>, int> OnBulletsMissed;
    /// The avatar and the vector of the hit that killed it.
    static inline Event<Ref<AvatarBase>, Vec3> OnPlayerDied;
    /// The avatar, and whether it was dead.
    static inline Event<Ref<AvatarBase>, bool> OnPlayerRespawned;
    /// The local player's health has changed by damage, death or a reset.
    static inline Event<Ref<AvatarPlayer>, const DamageParams&> OnShowDamageFX;
    /// Whether the comfort vignette is on, and how strongly the local player is being moved.
    static inline Event<bool, float> OnShowVignette;
    static inline Event<Ref<AvatarBase>, bool> OnPlayerTalking;

    bool IsLocal() const;
    bool IsLocalPlayer() const;
    /// The owner's nickname, or the object's name without an owner.
    const std::string& PlayerName() const;
    Ref<SpawnPoint> GetSpawnPoint() const { return spawnPoint; }

    Team CurrentTeam() const { return team; }
    /// These two move the hit streak, on the owner's client.
    void OnBulletHit() { Unbuilt(); }
    void OnBulletMissed() { Unbuilt(); }

    /// The local player has muted this one.
    bool IsMuted() const;
    bool IsTalking() const { return isTalking && !IsMuted(); }
    void SetIsTalking(bool talking);

    bool IsBot() const {
        Unbuilt();
        return false;
    }
    bool IsAvatarInvulnerable() const {
        Unbuilt();
        return false;
    }
    void CheckResetInvulnerability() { Unbuilt(); }
    /// A spectator may have none.
    Ref<AvatarBody> Body() const { return trackedBody; }
    /// None when the model is dressed by a `CharacterBuilder`.
    Ref<AvatarBuilder> Builder() const {
        Unbuilt();
        return nullptr;
    }
    bool IsSpectator() const {
        Unbuilt();
        return false;
    }

    /// What the hands follow; the local player's are on the camera rig.
    Ref<Object> LeftHandAnchor() const { return leftHandAnchor; }
    Ref<Object> RightHandAnchor() const { return rightHandAnchor; }

    static Ref<AvatarBase> FindAvatar(int viewID);
    /// With `recache`, the avatar first looks for its points anew.
    Ref<AttachPoint> FindAttachPoint(AttachPointType type, bool recache = false);
    virtual void HolsterWeapon(Ref<Weapon> weapon, AttachPointType holsterType, bool autoReload);

    /// Holsters the weapons, and prepares the body to go.
    virtual void OnPreDespawn() { Unbuilt(); }
    /// The body has spawned or respawned and reset its proxies.
    virtual void OnPostIKRespawn() {}

    bool EnableHighFives() const {
        Unbuilt();
        return false;
    }
    void SetHandBounds(HandID /*hand*/, HandBounds /*bounds*/) { Unbuilt(); }
    void SetHandPoses(HandPose /*leftPose*/, HandPose /*rightPose*/) { Unbuilt(); }
    void LockPoseableHandToTransform(HandID /*hand*/, Ref<Object> /*target*/, float /*duration*/, IKLockMode) {
        Unbuilt();
    }
    void LockPoseableHandToProxy(HandID /*hand*/, float /*duration*/, IKLockMode, Ref<NetView> /*movingTargetView*/,
                                 Ref<Object> /*movingTarget*/) {
        Unbuilt();
    }
    void UnlockPoseableHand(HandID /*hand*/) { Unbuilt(); }

    /// The local player's avatar, where it stands, and which way it faces.
    static inline Event<Ref<AvatarBase>, Vec3, Vec3> OnLocalPlayerSpawned;
    static inline Event<Ref<AvatarBase>, Vec3, Vec3> OnLocalPlayerRespawned;
    /// Those that are enabled.
    static inline FastList<Ref<AvatarBase>> allAvatars;

    Ref<Object> leftHandModel;
    Ref<Object> rightHandModel;
    Ref<Object> weaponPrefab;  ///< a character variation may replace it

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

    virtual std::vector<Ref<AttachPoint>> GatherAttachPoints() const;

    Ref<Object> leftHandAnchor;
    Ref<Object> rightHandAnchor;
    Ref<SpawnPoint> spawnPoint;
    int spawnIndex = -1;  ///< until the first spawn
    Team team = Team::Undefined;

private:
    bool isTalking = false;
    Ref<AvatarBody> trackedBody;
    std::vector<Ref<AttachPoint>> attachPoints;
};

}  // namespace qh
