#pragma once

#include "game/weapons/damage/damageable.h"

namespace qh {

class AvatarBase : public DamageableWithRoomCallbacks {
public:
    /// The avatar that shot, and its hit streak.
    static inline Event<Ref<AvatarBase>, int> OnBulletsHit;
    static inline Event<Ref<AvatarBase>, int> OnBulletsMissed;

    bool IsLocal() const;
};

}  // namespace qh
