#include "game/avatar/avatar_player.h"
#include "game/body/avatar_body.h"
#include "game/registration.h"

namespace qh {

void RegisterAvatarTypes() {
    Types::Register<AvatarBase, AvatarPlayer, AvatarBody>();
}

}  // namespace qh
