#pragma once

#include "engine/scene/component.h"

namespace qh {

class AvatarBase;

/// Hears the character model's animation events, and passes them to the avatar.
class AvatarPlayerEvents : public Component {
public:
    static void Describe(Type<AvatarPlayerEvents>& type);

    void AE_Footstep();
    void AE_BodyFall();
    void AE_PlayAnimFX(const std::string& fxName);
    void AE_RespawnFinished();
    void AE_HolsterWeapon(int) {}
    void AE_EnableAiming(int) {}
    void AE_FireRound() {}

    /// The avatar above, unless content names one.
    Ref<AvatarBase> theAvatar;

protected:
    void OnCreate() override;
};

/// Hears the same events for a character in a menu, and does nothing with them.
class MenuCharacterEvents : public Component {
public:
    static void Describe(Type<MenuCharacterEvents>& type);

    void AE_HolsterWeapon(int) {}
    void AE_FireRound() {}
    void AE_PlayAnimFX(const std::string&) {}
};

}  // namespace qh
