#include "game/avatar/avatar_base.h"

#include "engine/net/network.h"
#include "game/avatar/avatar_player.h"
#include "game/net/voice/voip_manager.h"

namespace qh {

bool AvatarBase::IsLocal() const {
    return OwnerPlayer() == &Network::LocalPlayer();
}

bool AvatarBase::IsLocalPlayer() const {
    return AvatarPlayer::GetLocalAvatar() == this && netView && netView->IsMine();
}

const std::string& AvatarBase::PlayerName() const {
    return OwnerPlayer() ? OwnerPlayer()->Nickname() : Name();
}

bool AvatarBase::IsMuted() const {
    return VoipManager::Instance() && VoipManager::Instance()->IsPlayerMuted(OwnerPlayer());
}

void AvatarBase::SetIsTalking(bool talking) {
    if (std::exchange(isTalking, talking) == talking) return;
    if (!talking || !IsMuted()) OnPlayerTalking.Raise(this, talking);
}

}  // namespace qh
