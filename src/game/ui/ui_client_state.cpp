/*
 * A stateless three-way comparison whose checks run in order, so empty entries are settled before
 * either player is dereferenced.
 */
#include "game/ui/ui_client_state.h"

#include "engine/base/text.h"
#include "game/avatar/avatar_base.h"

namespace qh {

int UIClientState::SortPlayersByLocalPlayerAlwaysFirst(Ref<AvatarBase> a, Ref<AvatarBase> b) {
    if (!a || !b) return a ? -1 : b ? 1 : 0;
    if (a->IsLocalPlayer()) return -1;
    if (b->IsLocalPlayer()) return 1;
    return std::clamp(ToLower(a->PlayerName()).compare(ToLower(b->PlayerName())), -1, 1);
}

}  // namespace qh
