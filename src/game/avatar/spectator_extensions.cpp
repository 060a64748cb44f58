#include "game/avatar/spectator_extensions.h"

#include "engine/base/text/log.h"
#include "engine/net/network.h"

namespace qh::SpectatorExtensions {

bool IsSpectator(Ref<NetPlayer> player) {
    if (!player) return false;
    const auto found = player->GetProperties().find(IsSpectatorKey);
    if (found == player->GetProperties().end()) return false;
    // The property is a byte; a flag written as a boolean counts too, and a value of any other type does not.
    if (const uint8_t* byte = found->second.If<uint8_t>()) return *byte != 0;
    const bool* flag = found->second.If<bool>();
    return flag && *flag;
}

void SetSpectator(Ref<NetPlayer> player, bool isSpectator) {
    // A client can write only its own player's properties; the owner of each spectator marks itself.
    if (!player || !player->IsLocal()) return;
    if (!Network::Client().IsConnectedAndReady()) {
        Log::Warning("SetSpectator was called in state: {}. Not IsConnectedAndReady.",
                     EnumName(Network::Client().State()));
    }
    Network::Client().SetPlayerProperties({{std::string(IsSpectatorKey), uint8_t(isSpectator ? 1 : 0)}});
}

}  // namespace qh::SpectatorExtensions
