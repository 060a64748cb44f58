#include "game/avatar/avatar_player_events.h"

#include "game/avatar/avatar_base.h"

namespace qh {

void AvatarPlayerEvents::Describe(Type<AvatarPlayerEvents>& type) {
    type.Field("theAvatar", &AvatarPlayerEvents::theAvatar)
        .Method("AE_Footstep", &AvatarPlayerEvents::AE_Footstep)
        .Method("AE_BodyFall", &AvatarPlayerEvents::AE_BodyFall)
        .Method("AE_PlayAnimFX", &AvatarPlayerEvents::AE_PlayAnimFX)
        .Method("AE_RespawnFinished", &AvatarPlayerEvents::AE_RespawnFinished)
        .Method("AE_HolsterWeapon", &AvatarPlayerEvents::AE_HolsterWeapon)
        .Method("AE_EnableAiming", &AvatarPlayerEvents::AE_EnableAiming)
        .Method("AE_FireRound", &AvatarPlayerEvents::AE_FireRound);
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

void AvatarPlayerEvents::AE_PlayAnimFX(std::string fxName) {
    if (theAvatar) theAvatar->OnPlayAnimEffect(fxName, nullptr);
}

void AvatarPlayerEvents::AE_RespawnFinished() {
    if (theAvatar) theAvatar->OnRespawnFinished();
}

void MenuCharacterEvents::Describe(Type<MenuCharacterEvents>& type) {
    type.Method("AE_HolsterWeapon", &MenuCharacterEvents::AE_HolsterWeapon)
        .Method("AE_FireRound", &MenuCharacterEvents::AE_FireRound)
        .Method("AE_PlayAnimFX", &MenuCharacterEvents::AE_PlayAnimFX);
}

}  // namespace qh
