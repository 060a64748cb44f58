#pragma once

#include "engine/audio/sound.h"
#include "game/weapons/damage/damageable.h"

namespace qh {

class AvatarBase;

/// A gun fixed in a level, which shoots at this client's own player at random intervals and with a random aim,
/// while the client is in a room. Each client's copy shoots at its own player; nothing of it travels.
class AutoFire : public Damageable {
public:
    static void Describe(Type<AutoFire>& type);

    Ref<Object> target;  ///< aimed at in place of the player, with no random offset
    float damage = 10.0f;
    Ref<Object> bulletPrefab;
    Vec2 fireRatePerSec{0.2f, 0.5f};  ///< the least and most seconds between shots
    Vec2 minRandomOffset{-0.2f, -0.2f};
    Vec2 maxRandomOffset{0.2f, 0.2f};  ///< metres sideways and up
    SoundRef shotSounds;

    float NextFireTime() const { return nextFireTime; }

protected:
    void OnFrame() override;

private:
    void Fire();
    float NextInterval() const;

    Ref<AvatarBase> player;
    float nextFireTime = 0.0f;
};

}  // namespace qh
