#pragma once

#include "game/net/base_network_object.h"

namespace qh {

class AvatarBase : public BaseNetworkObject {
public:
    /// The avatar that shot, and its hit streak.
    static inline Event<Ref<AvatarBase>, int> OnBulletsHit;
    static inline Event<Ref<AvatarBase>, int> OnBulletsMissed;

    bool IsLocal() const;
};

}  // namespace qh
