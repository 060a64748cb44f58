#pragma once

#include "engine/net/net_player.h"

/// Who watches rather than plays: the player property "IsSpectator", a byte that is 1 for a spectator.
namespace qh::SpectatorExtensions {

inline constexpr std::string_view IsSpectatorKey = "IsSpectator";

/// False for no player, and for one without the property.
bool IsSpectator(Ref<NetPlayer> player);
/// Sets it also while not connected, after a warning.
void SetSpectator(Ref<NetPlayer> player, bool isSpectator);

}  // namespace qh::SpectatorExtensions
