/*
 * Passes the animation events of a character model on to its avatar's handlers, and drops them
 * when there is no avatar. The avatar is looked up once, at creation, unless already set.
 */
#include "game/avatar/avatar_player_events.h"

#include "game/avatar/avatar_base.h"

namespace qh {

void AvatarPlayerEvents::Describe(Type<AvatarPlayerEvents>& type) {
    QH_FIELDS(type, theAvatar);
    // The handlers with empty bodies are named here like the rest, so those events too have a
    // method to reach.
    QH_METHODS(type, AE_Footstep, AE_BodyFall, AE_PlayAnimFX, AE_RespawnFinished, AE_HolsterWeapon, AE_EnableAiming,
               AE_FireRound);
}

void AvatarPlayerEvents::OnCreate() {
    if (!theAvatar) theAvatar = GetComponentInParent<AvatarBase>();
}

void AvatarPlayerEvents::AE_Footstep() {
    if (theAvatar) theAvatar->OnFootstep();
}

void AvatarPlayerEvents::AE_BodyFall() {
    if (theAvatar) theAvatar->OnHitGround();
}

void AvatarPlayerEvents::AE_PlayAnimFX(const std::string& fxName) {
    if (theAvatar) theAvatar->OnPlayAnimEffect(fxName, nullptr);
}

void AvatarPlayerEvents::AE_RespawnFinished() {
    if (theAvatar) theAvatar->OnRespawnFinished();
}

void MenuCharacterEvents::Describe(Type<MenuCharacterEvents>& type) {
    QH_METHODS(type, AE_HolsterWeapon, AE_FireRound, AE_PlayAnimFX);
}

}  // namespace qh
