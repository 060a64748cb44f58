#include "game/avatar/avatar_base.h"

#include "engine/net/network.h"
#include "game/avatar/avatar_player.h"

namespace qh {

bool AvatarBase::IsLocal() const {
    return OwnerPlayer() == &Network::LocalPlayer();
}

bool AvatarBase::IsLocalPlayer() const {
    return AvatarPlayer::GetLocalAvatar() == this && netView && netView->IsMine();
}

}  // namespace qh
