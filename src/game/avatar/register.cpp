#include "game/avatar/avatar_player.h"
#include "game/registration.h"

namespace qh {

void RegisterAvatarTypes() {
    Types::Register<AvatarBase, AvatarPlayer>();
}

}  // namespace qh
