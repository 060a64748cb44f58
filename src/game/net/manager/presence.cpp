/*
 * Describes the current room as a rich presence link and turns such a link back into a game to
 * join. SetRichPresence writes scene, mode, room and release channel, and ParseDeeplinkMessage
 * reads them in the same order, so the two have to change together. A link coming from the
 * platform is parsed, dropped if a platform party calls for a private room, and otherwise handed
 * to GameManager.
 */
#include "engine/net/network.h"
#include "game/app/game_manager.h"
#include "game/match/game_mode.h"
#include "game/match/game_variables_manager.h"
#include "game/net/net_manager.h"
#include "game/platform/platform.h"
#include "game/ui/hud/ui_invite_notification.h"

namespace qh {
namespace {

/// Takes the text up to the next separator off the front, and the separators after it.
std::string_view TakeField(std::string_view& text) {
    // With ; as the separator, "Town;;Horde" gives "Town" and leaves "Horde". Text without a
    // separator is taken whole and leaves nothing, so further calls return empty fields. The field
    // is a view into the caller's text and lives no longer than that.
    const std::string_view field = text.substr(0, text.find(NetManager::DEEPLINK_SEPARATOR));
    text.remove_prefix(std::min(text.find_first_not_of(NetManager::DEEPLINK_SEPARATOR, field.size()), text.size()));
    return field;
}

std::optional<GameModeType> ParseDestinationMode(std::string_view name) {
    using enum GameModeType;
    // Only the modes listed here can be named by a link, and the name must match exactly, case
    // included.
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
    // A leading separator would make the first field empty; this drops it, so that the scene comes
    // next.
    if (rest.front() == DEEPLINK_SEPARATOR) TakeField(rest);
    const std::string_view scene = TakeField(rest);
    const std::string_view modeName = TakeField(rest);
    const std::string_view room = TakeField(rest);
    // Exhausted text gives empty fields, so testing the room also catches a link with no scene or
    // mode.
    if (room.empty()) {
        LogVerbose(Log::Level::Error, "[NetManager] ParseDeeplinkMessage: Unexpected deeplinkMessage format");
        return std::nullopt;
    }
    const std::optional<GameModeType> mode = ParseDestinationMode(modeName);
    if (!mode) {
        Log::Error("[NetManager] ParseDeeplinkMessage: Unexpected game mode");
        return std::nullopt;
    }
    // The channel may be left out, and then this build's own is used. Otherwise it is all that
    // remains, with any further separators in it.
    const std::string channel = rest.empty() ? ReleaseChannel() : std::string(rest);
    LogVerbose("[NetManager] ParseDeeplinkMessage: sceneName = {}, gameMode = {}, roomName = {}, releaseChannel = {}",
               scene, modeName, room, channel);
    return Destination{std::string(scene), *mode, std::string(room), channel};
}

void NetManager::SetRichPresence() {
    if (!Platform::IsRichPresenceInitialized) {
        // First, because the link that the game was started with arrives inside the next call.
        Platform::OnRichPresenceLaunchIntentChanged.Subscribe(this,
                                                              &NetManager::OnPlatformRichPresenceLaunchIntentChanged);
        Platform::InitRichPresence();
    }
    // If the set-up failed, the subscription is taken back, since the next call subscribes again.
    if (!Platform::IsRichPresenceInitialized) {
        LogVerbose("[NetManager] - SetRichPresence: Not initialized");
        return Platform::OnRichPresenceLaunchIntentChanged.Unsubscribe(this);
    }
    if (!Network::InRoom()) return Log::Error("[NetManager] SetRichPresence: Invalid room");

    const NetRoom& room = Network::Client().Room();
    const std::string& level = Scenes::ActiveName();
    const std::string mode = EnumName(GameMode::CurrentGameType());
    // A private room is shown under a fixed destination with an empty link, so neither its name
    // nor its channel is given out.
    if (!room.visible || ShouldJoinPrivatePlatformPartyRoom(level, mode)) {
        LogVerbose("[NetManager] - SetRichPresence: Private instance");
        return Platform::SetRichPresence("zqv_dest_private", "", false);
    }
    const std::string destination = fmt::format("zqv_dest_{}_{}", level, mode);
    // Gives, for example, "Town;Horde;r1;ZQV_12". The semicolons have to agree with
    // DEEPLINK_SEPARATOR, by which the parser splits.
    const std::string link = fmt::format("{};{};{};{}", level, mode, room.name, ReleaseChannel());
    LogVerbose("[NetManager] - SetRichPresence: {}, {}", destination, link);
    Platform::SetRichPresence(destination, link, true);
}

void NetManager::ClearRichPresence() {
    // A SetRichPresence call still waiting to run would otherwise bring the presence back after it
    // was cleared.
    CancelCalls(&NetManager::SetRichPresence);
    if (!Platform::IsRichPresenceInitialized) return LogVerbose("[NetManager] - ClearRichPresence: Not initialized");
    LogVerbose("[NetManager] - ClearRichPresence");
    Platform::ClearRichPresence();
}

void NetManager::OnPlatformRichPresenceLaunchIntentChanged(const std::string& deeplinkMessage) {
    constexpr std::string_view kPrefix = "[NetManager] OnPlatformRichPresenceLaunchIntentChanged:";
    LogVerbose("{} DeeplinkMessage = {}", kPrefix, deeplinkMessage);
    const std::optional<Destination> to = ParseDeeplinkMessage(deeplinkMessage);
    if (!to) {
        Log::Error("{} Failed to parse deeplinkMessage", kPrefix);
        // Said where the player is, who stays there.
        GameVariablesManager::SetRoomJoinError("The link names no game.\n\nAsk your friend for another!");
        return UIInviteNotification::ShowJoinError();
    }
    // Judged by the link's scene and mode, not by where the player is now. The link is then
    // dropped with no more than a log entry.
    if (ShouldJoinPrivatePlatformPartyRoom(to->sceneName, to->gameMode)) {
        return LogVerbose("{} Cannot join rich presence town instance while in platform party", kPrefix);
    }
    GameManager::RichPresenceLoadInstance(to->sceneName, to->gameMode, to->roomName, to->releaseChannel);
}

}  // namespace qh
