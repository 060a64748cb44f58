/*
 * Finds the pause menu with its buttons, texts and flows, and keeps the list of open UI panels.
 * InitGlobalMenu has to run first, as the rest relies on the flows it looks up. A panel is
 * identified by its hide flow: registering, unregistering and the test for a visible menu all
 * compare it, and a hidden panel is shown again through the show flow on the same object. The
 * remaining methods answer network and controller events by starting one of the flows found here.
 */
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/core/game_utils.h"
#include "game/flow/optional_flow.h"
#include "game/match/game_variables_manager.h"
#include "game/net/voice/ui_voice_chat_menu.h"
#include "game/presentation/camera/scene_camera.h"
#include "game/ui/menus/ui_radial_button.h"

namespace qh {
namespace {

// A button that is already set is kept; the search by name only fills a gap.
void FindButton(Ref<UIRadialButton>& button, Ref<Object> menu, std::string_view name) {
    if (!button) button = GameUtils::FindComponentInChild<UIRadialButton>(menu, name);
    if (!button) Log::Error("[GameManager] Could not find pause menu '{}'", name);
}

// The message is logged only when there is no flow to show the trouble to the player.
void RestartOrLog(Ref<ActionFlow> flow, std::string_view trouble) {
    if (flow) return flow->RestartActions();
    Log::Error("{}", trouble);
}

/// A crowd that comes or goes together makes one sound.
void PlaySpaced(SoundRef sound, float& lastTime) {
    // The time moves on only when a sound plays, so a steady stream is thinned out and not
    // silenced: arrivals at 10.0, 10.3 and 10.6 s sound at 10.0 and 10.6.
    if (Time::Now() - lastTime < 0.5f) return;
    sound.Play();
    lastTime = Time::Now();
}

}  // namespace

// The loading camera and the headset events come before the search for the menu, so they are set
// up even when there is no menu and the method returns early.
void GameManager::InitGlobalMenu() {
    const Ref<Object> parent = GetObject().Parent();
    loadingCamera = GameUtils::FindComponentInChild<SceneCamera>(parent, "DefaultLoadingCamera");
    if (loadingCamera) {
        showLoadingCameraActions = ActionFlow::Find(loadingCamera->GetObject(), "show");
        EnableLoadingCamera(false);
    }
    SubscribeToHmdEvents(true);

    if (!pauseMenuObject && parent) pauseMenuObject = parent->Find("UI_Pause");
    if (!pauseMenuObject) return Log::Error("[GameManager] ERROR - did not load the global menu (UI_Pause)!");
    // This goes before FindOverlayTexts, which starts from the inactivity flow found here.
    FindMenuParts();
    FindOverlayTexts();
    RichPresenceActions = autoRunActions = ActionFlow::Find(Scenes::FindObject("!Actions/autorun"), "autorun");
}

void GameManager::FindMenuParts() {
    FindButton(pauseMenuYesButton, pauseMenuObject, "button_yes");
    FindButton(pauseMenuYesHomeButton, pauseMenuObject, "button_yes_home");
    if (!voiceChatMenu) {
        voiceChatMenu = GameUtils::FindComponentInChild<UIVoiceChatMenu>(pauseMenuObject, "voicechat_settings");
    }
    showMenuActions = ActionFlow::Find(pauseMenuObject, "show");
    hideMenuActions = ActionFlow::Find(pauseMenuObject, "hide");
    connectionTimeoutActions = ActionFlow::Find(pauseMenuObject, "connectionTimeout");
    connectionLostActions = ActionFlow::Find(pauseMenuObject, "connectionLost");
    playerDisconnectedActions = ActionFlow::Find(pauseMenuObject, "playerDisconnected");
    inactivityDetectedActions = ActionFlow::Find(pauseMenuObject, "inactivityDetected");
    hmdLost = ActionFlow::Find(pauseMenuObject, "hmdLost");
    hmdAcquired = ActionFlow::Find(pauseMenuObject, "hmdAcquired");
    focusLost = ActionFlow::Find(pauseMenuObject, "focusLost");
    focusAcquired = ActionFlow::Find(pauseMenuObject, "focusAcquired");
    controllersLost = ActionFlow::Find(pauseMenuObject, "controllersLost");
}

// The three lines each keep their text in a child with the same name, header_text, so each is
// reached through its own parent line.
void GameManager::FindOverlayTexts() {
    if (!inactivityDetectedActions) return;
    const Ref<Object> overlay = GameUtils::FindChild(inactivityDetectedActions->GetObject(), "parent");
    const auto find = [&](std::string_view line) {
        return GameUtils::FindComponentInChild<TextMesh>(GameUtils::FindChild(overlay, line), "header_text");
    };
    inactivityHeaderText = find("_header");
    inactivityInfoText = find("_info");
    inactivityReloadingText = find("_reloading_info");
}

// Without the null check, a record whose hide flow has gone would match a missing hideMenuActions
// and count as an open menu.
bool GameManager::IsMenuVisible() const {
    return hideMenuActions &&
           activeUI.FindIndex([&](const ActiveUI& open) { return open.hideActions == hideMenuActions; }) >= 0;
}

// With hideOthers or hidePause, open panels of equal or lower priority are hidden: a new panel of
// priority 2 hides those of 1 and 2 but not one of 3. hidePause also hides the panel named pause,
// whatever its priority. A panel that is already registered keeps its old record and is not added
// twice.
void GameManager::RegisterUI(const ActiveUI& panel, bool hideOthers, bool hidePause, bool neverReshow) {
    const auto isSame = [&](const ActiveUI& open) { return open.hideActions == panel.hideActions; };
    // A hide flow unregisters its own panel, and may register others, so this walks a copy.
    for (const ActiveUI& open : hideOthers || hidePause ? activeUI : FastList<ActiveUI>()) {
        const bool yields = open.priority <= panel.priority || (hidePause && EqualsIgnoreCase(open.name, "pause"));
        if (isSame(open) || !yields) continue;
        // There is room for one panel, so when several are hidden, the last one in the list is the
        // one that can come back.
        previousUI = neverReshow ? std::nullopt : std::optional(open);
        OptionalFlow::Start(open.hideActions);
        // Removed here too, so the record is gone at once, whether or not the hide flow has got as
        // far as removing it.
        UnregisterUI(open.hideActions);
    }
    if (activeUI.FindIndex(isSame) < 0) activeUI.Add(panel);
}

void GameManager::UnregisterUI(Ref<ActionFlow> hideActions) {
    // A panel that has gone away takes its record with it, or a later registration would hide it in place of one
    // that it could show again.
    for (int i = activeUI.size - 1; i >= 0; --i) {
        // The walk runs from the end, so that removing one record cannot make it skip another.
        if (!activeUI[i].hideActions || activeUI[i].hideActions == hideActions) activeUI.RemoveAt(i);
    }
}

// The pause menu is left out, so it does not reopen by itself when the panel that replaced it
// closes.
void GameManager::ReshowHiddenUI() {
    const Ref<ActionFlow> hide = previousUI ? previousUI->hideActions : nullptr;
    if (hide && hide != hideMenuActions) OptionalFlow::Restart(ActionFlow::Find(hide->GetObject(), "show"));
    ResetPreviousUI();
}

// Only names are sent. Each receiver looks up its own object and flow by them, so both names must
// mean the same thing on every client.
void GameManager::SendNetworkAction(const Object& target, const std::string& actionName) {
    netView->Call(&GameManager::OnNetworkAction, To::AllViaServer, target.Name(), actionName);
}

void GameManager::OnNetworkAction(const std::string& targetName, const std::string& actionName) {
    Log::Info("[GameManager] receiving network action message: {} action: {}", targetName, actionName);
    if (const Ref<ActionFlow> flow = ActionFlow::Find(Scenes::FindObject(targetName), actionName)) {
        return flow->StartActions();
    }
    Log::Error("[GameManager] could not find network action: {} action: {}", targetName, actionName);
}

void GameManager::ConnectionTimeout() {
    RestartOrLog(gameManager ? gameManager->connectionTimeoutActions : nullptr, "[GameManager] ConnectionTimeout!");
}

void GameManager::ConnectionLost(DisconnectCause cause) {
    RestartOrLog(gameManager ? gameManager->connectionLostActions : nullptr,
                 "[GameManager] ConnectionLost: " + EnumName(cause));
}

void GameManager::HandControllersLost() {
    RestartOrLog(gameManager ? gameManager->controllersLost : nullptr, "[GameManager] HandControllersLost");
}

void GameManager::OnPlayerJoinedEvent(Ref<NetPlayer> player) {
    if (player) PlaySpaced(playerJoinedSound, lastPlayerJoinedTime);
}

void GameManager::OnPlayerDisconnectedEvent(Ref<NetPlayer> player) {
    if (!player) return;
    if (playerDisconnectedActions) {
        // Set before the flow starts, so that the flow can name the player who left.
        GameVariablesManager::SetDisconnectedPlayer(player->Nickname());
        playerDisconnectedActions->StartActions();
    }
    PlaySpaced(playerLeftSound, lastPlayerLeftTime);
}

}  // namespace qh
