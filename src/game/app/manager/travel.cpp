/*
 * Moves the player between rooms for three reasons: inactivity, a requested reload of the hub, and
 * a destination from rich presence. A request is only recorded when it arrives; the watching and
 * continuing methods, meant to be called repeatedly, carry it out once the player is present and
 * no menu action runs. All three share one overlay and its texts, so IsOverlayBusy and the
 * inactivity flags keep them apart. A destination first goes through the hub reload, then launches
 * from a hub station once a room is joined.
 */
#include "engine/base/hash.h"
#include "engine/net/network.h"
#include "engine/render/text/text_mesh.h"
#include "engine/xr/headset.h"
#include "game/app/game_manager.h"
#include "game/app/localization.h"
#include "game/flow/optional_flow.h"
#include "game/match/game_mode.h"
#include "game/net/net_manager.h"
#include "game/presentation/screen/screen_fader.h"

namespace qh {
namespace {

constexpr float kNoDestinationFadeSecs = 1.0f;

bool IsUserHere() {
    return Headset::HasInputFocus() && Headset::IsUserPresent();
}

bool IsIdleInHub() {
    return GameManager::IsTownLoaded() && GameMode::CurrentGameType() == GameModeType::Undefined;
}

bool IsInRoom(std::string_view name) {
    return Network::InRoom() && Network::Client().Room().name == name;
}

void LeaveAtOnce() {
    // The handoff needs the connection, so it comes before the disconnect.
    if (Network::IsMasterClient()) NetManager::HandoffMasterClient();
    Network::Client().Disconnect();
    Network::Client().Flush();
}

bool CanBeDestination(GameModeType mode) {
    using enum GameModeType;
    return std::ranges::count(std::array{Undefined, Shootout, QuickDraw, Horde, Deathmatch, Survival}, mode) > 0;
}

/// The hub's station of a destination, under its "__UI_Events__": a station of the street, or, out of sight, the hub's
/// own rooms and the levels that no station leads to. Most are named after their level as it stands; the names compare
/// exactly.
std::string_view StationFor(std::string_view sceneName, GameModeType gameMode) {
    if (sceneName == "alpine") return "alpine_shootout";
    if (sceneName == "Courthouse_Horde") return "courthouse_horde";
    if (sceneName == "traindepot") return "traindepot_shootout";
    // For other levels the mode is ignored and the result views the caller's own string, so that
    // string must outlive it. In the hub the mode decides: QuickDraw gives "quickdraw", and modes
    // not listed here give "townhub".
    if (sceneName != "townhub") return sceneName;
    if (gameMode == GameModeType::Deathmatch) return "townhub_dm";
    if (gameMode == GameModeType::QuickDraw) return "quickdraw";
    return "townhub";
}

std::string NewRoomName() {
    // Sixteen random bytes make 32 hex digits, cut into groups of 8, 4, 4, 4 and 12.
    const std::string hex = ToHex(SecureRandomBytes(16));
    return fmt::format("{}-{}-{}-{}-{}", hex.substr(0, 8), hex.substr(8, 4), hex.substr(12, 4), hex.substr(16, 4),
                       hex.substr(20));
}

}  // namespace

// Works in two stages. While the user is away, passing the limit leaves the room and sets
// inactivityDetectedCalled; when the user is back and still disconnected, the overlay starts and
// sets inactivityActionTriggered. A later call with no menu action running clears both, ready for
// the next absence.
void GameManager::WatchInactivity() {
    const auto clear = [this] { inactivityDetectedCalled = inactivityActionTriggered = false; };
    if (!IsUserHere()) {
        // Unscaled time keeps the count going while the game is paused.
        inactivityTimer += Time::UnscaledDelta();
        if (inactivityTimer <= inactivitySeconds) return;
        // InactivityDetected may decline, for example during a menu action, and is then tried
        // again on the next call.
        if (!inactivityDetectedCalled) return InactivityDetected();
        if (inactivityActionTriggered && !IsMenuActionRunning()) clear();
        return;
    }

    inactivityTimer = 0.0f;
    if (!inactivityDetectedCalled || IsMenuActionRunning()) return;
    // A client that is connected again needs no overlay, so the flags are cleared without showing
    // it.
    if (inactivityActionTriggered || Network::Client().IsConnected()) return clear();
    inactivityActionTriggered = true;
    OptionalFlow::Restart(inactivityDetectedActions);
    SetOverlayTexts({Localization::GetLocalizedText("ui/warning/inactivity"),
                     Localization::GetLocalizedText("ui/warning/disconnected_inactivity"),
                     Localization::GetLocalizedText("ui/header/returning_to_town")});
}

void GameManager::InactivityDetected() {
    if (!gameManager || gameManager->inactivityDetectedCalled) return;
    if (gameManager->IsMenuActionRunning() || !Network::InRoom()) return;
    Log::Error("[GameManager] Inactivity detected");
    gameManager->inactivityDetectedCalled = true;
    // A waiting hub reload would leave the room a second time, so it is dropped.
    gameManager->customReloadTown.reset();
    LeaveAtOnce();
}

void GameManager::CustomReloadTown(const std::string& headerStr, const std::string& infoStr,
                                   const std::string& reloadingStr) {
    if (!IsIdleInHub() || !Network::InRoom() || !gameManager || gameManager->inactivityDetectedCalled) return;
    const Ref<ActionFlow> overlay = gameManager->inactivityDetectedActions;
    // Just stores the texts; ContinueTownReload does the leaving. With no overlay, or one already
    // running, the request is dropped.
    if (overlay && !overlay->IsRunning()) gameManager->customReloadTown = {headerStr, infoStr, reloadingStr};
}

void GameManager::ContinueTownReload() {
    if (!customReloadTown) return;
    // Busy includes a missing overlay, which is what lets the last line use the pointer unchecked.
    if (IsOverlayBusy()) return customReloadTown.reset();
    // Keeps the request, so the reload waits for the user rather than being lost.
    if (!IsUserHere() || IsMenuActionRunning()) return;
    SetOverlayTexts(*std::exchange(customReloadTown, std::nullopt));
    LeaveAtOnce();
    inactivityDetectedActions->RestartActions();
}

void GameManager::RichPresenceLoadInstance(const std::string& sceneName, GameModeType gameMode, std::string roomName,
                                           const std::string& releaseChannel) {
    if (RichPresenceLoadInstanceCalled || !gameManager || gameManager->customReloadTown) return;
    if (sceneName.empty() || roomName.empty()) return;
    // An empty channel is refused even if this build's own channel is empty.
    if (releaseChannel.empty() || releaseChannel != NetManager::ReleaseChannel()) {
        return Log::Error("[GameManager] - Incompatible Rich Presence release channel");
    }
    if (!CanBeDestination(gameMode)) return Log::Error("[GameManager] - Unsupported Rich Presence game mode");
    if (IsInRoom(roomName)) return;
    // The name "0" asks for a new room. It is ignored when the same level and mode are already
    // active; otherwise a random name replaces it.
    if (roomName == "0") {
        if (Scenes::ActiveName() == sceneName && gameMode == GameMode::CurrentGameType()) return;
        roomName = NewRoomName();
    }

    // Reached after every check has passed, so a refused request leaves no trace. These texts make
    // ContinueTownReload leave the present room first.
    gameManager->customReloadTown = {"NEW DESTINATION", "Attempting to load new destination ...", "Loading ..."};
    RichPresenceLoadInstanceCalled = true;
    RichPresenceSceneName = sceneName;
    RichPresenceGameMode = gameMode;
    RichPresenceRoomName = std::move(roomName);
    ScreenFader::disableFadeIn = true;
}

void GameManager::ContinueDestinationTravel() {
    if (!RichPresenceLoadInstanceCalled || !Network::InRoom()) return;
    // Being in the named room means the trip is over; a busy overlay cancels it.
    if (IsOverlayBusy() || IsInRoom(RichPresenceRoomName)) return RichPresenceClearData();
    if (!IsUserHere() || IsMenuActionRunning() || !IsIdleInHub()) return;

    const std::string path =
        fmt::format("/__UI_Events__/UI_TownEvent_{}/!launch", StationFor(RichPresenceSceneName, RichPresenceGameMode));
    // The lookup takes the path without its leading slash, while the messages show it whole. For
    // alpine it finds "__UI_Events__/UI_TownEvent_alpine_shootout/!launch".
    const Ref<Object> station = Scenes::FindObject(path.substr(1));
    RichPresenceActions = ActionFlow::Find(station, "launch_event");
    // The destination data stays set after the launch and is cleared on arrival in the room.
    if (RichPresenceActions) return RichPresenceActions->RestartActions();

    if (station) {
        Log::Error("[GameManager] Could not find {} 'launch_event' action", path);
    } else {
        Log::Error("[GameManager] Could not find Rich Presence Destination '{}'", path);
    }
    // Has to come before the fade, as it sets disableFadeIn back to false.
    RichPresenceClearData();
    // The trip kept the hub dark for a load that will not come: the player stays here, and is told why.
    ScreenFader::StartFade(Fade::In, kBlack, kNoDestinationFadeSecs);
    OptionalFlow::Restart(ActionFlow::Find(pauseMenuObject, "noDestination"));
}

void GameManager::RichPresenceClearData() {
    RichPresenceLoadInstanceCalled = false;
    RichPresenceSceneName.clear();
    RichPresenceRoomName.clear();
    RichPresenceGameMode = GameModeType::Undefined;
    RichPresenceActions = nullptr;
    ScreenFader::disableFadeIn = false;
}

bool GameManager::IsOverlayBusy() const {
    // A missing overlay counts as busy, so nothing tries to start it.
    return inactivityDetectedCalled || inactivityActionTriggered || !inactivityDetectedActions ||
           inactivityDetectedActions->IsRunning();
}

void GameManager::SetOverlayTexts(const OverlayTexts& texts) {
    if (inactivityHeaderText) inactivityHeaderText->SetText(texts.header);
    if (inactivityInfoText) inactivityInfoText->SetText(texts.info);
    if (inactivityReloadingText) inactivityReloadingText->SetText(texts.reloading);
}

}  // namespace qh
