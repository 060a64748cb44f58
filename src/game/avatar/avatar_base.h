#pragma once

#include "game/weapons/damage/damageable.h"

namespace qh {

class AvatarPlayer;
class SpawnPoint;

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

    /// The local player has muted this one.
    bool IsMuted() const;
    bool IsTalking() const { return isTalking && !IsMuted(); }
    void SetIsTalking(bool talking);

protected:
    Ref<SpawnPoint> spawnPoint;

private:
    bool isTalking = false;
};

}  // namespace qh
