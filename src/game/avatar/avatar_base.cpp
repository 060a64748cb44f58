#include "game/avatar/avatar_base.h"

#include "engine/net/network.h"

namespace qh {

bool AvatarBase::IsLocal() const {
    return OwnerPlayer() == &Network::LocalPlayer();
}

}  // namespace qh
