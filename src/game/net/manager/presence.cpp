#include "engine/base/unbuilt.h"
#include "game/net/net_manager.h"

namespace qh {
namespace {

/// Takes the text up to the next separator off the front, and the separators after it.
std::string_view TakeField(std::string_view& text) {
    const std::string_view field = text.substr(0, text.find(NetManager::DEEPLINK_SEPARATOR));
    text.remove_prefix(std::min(text.find_first_not_of(NetManager::DEEPLINK_SEPARATOR, field.size()), text.size()));
    return field;
}

std::optional<GameModeType> ParseDestinationMode(std::string_view name) {
    using enum GameModeType;
    for (const GameModeType mode : {Undefined, Shootout, Deathmatch, Horde, Survival, QuickDraw}) {
        if (EnumName(mode) == name) return mode;
    }
    return std::nullopt;
}

}  // namespace

std::optional<NetManager::Destination> NetManager::ParseDeeplinkMessage(std::string_view deeplinkMessage) {
    if (deeplinkMessage.empty()) {
        LogVerbose(Log::Level::Error, "[NetManager] ParseDeeplinkMessage: deeplinkMessage is empty");
        return std::nullopt;
    }
    std::string_view rest = deeplinkMessage;
    if (rest.front() == DEEPLINK_SEPARATOR) TakeField(rest);
    const std::string_view scene = TakeField(rest);
    const std::string_view modeName = TakeField(rest);
    const std::string_view room = TakeField(rest);
    if (room.empty()) {
        LogVerbose(Log::Level::Error, "[NetManager] ParseDeeplinkMessage: Unexpected deeplinkMessage format");
        return std::nullopt;
    }
    const std::optional<GameModeType> mode = ParseDestinationMode(modeName);
    if (!mode) {
        Log::Error("[NetManager] ParseDeeplinkMessage: Unexpected game mode");
        return std::nullopt;
    }
    const std::string channel = rest.empty() ? ReleaseChannel() : std::string(rest);
    LogVerbose("[NetManager] ParseDeeplinkMessage: sceneName = {}, gameMode = {}, roomName = {}, releaseChannel = {}",
               scene, modeName, room, channel);
    return Destination{std::string(scene), *mode, std::string(room), channel};
}

void NetManager::SetRichPresence() {
    Unbuilt();
}
void NetManager::ClearRichPresence() {
    Unbuilt();
}
void NetManager::RefreshPlatformParty() {
    Unbuilt();
}
void NetManager::EnableFriendsRoomsQuery(bool, float) {
    Unbuilt();
}
void NetManager::LogPartyStatus(std::string&) {
    Unbuilt();
}
void NetManager::OnPause(bool) {
    Unbuilt();
}
void NetManager::OnFocus(bool) {
    Unbuilt();
}

}  // namespace qh
