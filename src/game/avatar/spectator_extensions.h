#pragma once

#include "engine/net/net_player.h"

namespace qh::SpectatorExtensions {

inline bool IsSpectator(Ref<NetPlayer> player) {
    return player && player->Property<bool>("IsSpectator").value_or(false);
}

}  // namespace qh::SpectatorExtensions
