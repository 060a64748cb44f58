/*
 * Sets up the one network manager and carries its connection from start to loss. ConnectToServer
 * fills in the dialing data and connects; on arrival, OnConnectedToMaster brings up voice chat and
 * may start the routine that joins the scene's default room. Reconnect dials at once if the link
 * is down, and otherwise leaves a flag that OnDisconnected picks up. GoOnline calls
 * ConnectToServer itself and then polls the client's state each frame until it is ready or time
 * runs out.
 */
#include "engine/base/math/random.h"
#include "engine/base/text/format.h"
#include "engine/base/text/text.h"
#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "engine/xr/headset.h"
#include "game/app/game_manager.h"
#include "game/app/game_settings.h"
#include "game/app/game_versions.h"
#include "game/app/startup.h"
#include "game/avatar/avatar_player.h"
#include "game/match/modes/survival.h"
#include "game/net/net_manager.h"
#include "game/net/voice/voip_manager.h"
#include "game/platform/platform.h"

namespace qh {
namespace {

// A client that is ready on another kind of server does not pass.
bool IsReadyOnMaster() {
    return Network::Client().Server() == ServerKind::MasterServer && Network::Client().IsConnectedAndReady();
}

std::string OfflineFlag() {
    return ToText(Network::IsOffline());
}

// The model name is lowercased first, so its case does not matter. "standalone" is tested before
// "gen1" and wins if a name has both; a name with neither gives "Tethered 2".
const char* HeadsetKind() {
    const std::string model = ToLower(Headset::ModelName());
    if (Contains(model, "standalone")) return "Standalone";
    return Contains(model, "gen1") ? "Tethered" : "Tethered 2";
}

// An empty result means that no local server is wanted; ConnectToServer passes it on and also
// picks the game version by it. The port is narrowed to 16 bits, so the setting has to stay within
// 0 to 65535.
std::optional<protocol::Address> LocalServerAddress() {
    if (!GameSettings::GetBool(GameSettings::net_local_server)) return std::nullopt;
    return protocol::Address{GameSettings::GetString(GameSettings::net_server_host),
                             uint16_t(GameSettings::GetInt(GameSettings::net_server_port))};
}

}  // namespace

void NetManager::Describe(Type<NetManager>& type) {
    QH_FIELDS(type, connectOnStartUp, autoDropInPlayers, autoJoinDefaultRoom, enableAuthentication,
              backgroundTimeoutSecs, offlineMode, defaultPlayerPrefabName, defaultSpectatorPrefabName,
              defaultVoipPlayerPrefabName, verboseLogging, releaseChannelOverride, remoteAvatarFollowsLocalAnchors);
}

// The first manager created becomes theNetManager. A later one disables itself and returns before
// it subscribes or registers anything, so handlers and network types are set up by the first
// alone.
void NetManager::OnCreate() {
    if (theNetManager) return SetEnabled(false);
    theNetManager = this;
    if (!GetObject().Parent()) GetObject().MakePersistent();
    EnablePingUpdates = false;
    Network::Client().dialing.backgroundTimeoutSecs = backgroundTimeoutSecs;
    Platform::OnUserLoggedIn.Subscribe(this, &NetManager::OnPlatformUserLoggedIn);
    Scenes::OnLoaded.Subscribe(this, &NetManager::OnLevelLoaded);
    Scenes::OnLoaded.Subscribe(this, &NetManager::OnSceneLoaded);
    // Each type needs a number of its own; 65 to 67 are taken here.
    NetworkTypes::RegisterNetworkType<GameMode::GameModeData>(65, "GameMode.GameModeData");
    NetworkTypes::RegisterNetworkType<HordeSurvivalBase::GameModeData>(66, "HordeSurvivalBase.GameModeData");
    NetworkTypes::RegisterNetworkType<Survival::GameModeData>(67, "Survival.GameModeData");
}

void NetManager::OnEnable() {
    Network::Client().AddListener(this);
}

void NetManager::OnDisable() {
    Network::Client().RemoveListener(this);
}

void NetManager::OnStart() {
    if (Network::LocalPlayer().Nickname().empty()) NamePlayer(Platform::CurrentUser().get());
    // The setting can only switch verbose logging on; when it is off, the component's own value
    // stands.
    if (GameSettings::GetBool(GameSettings::log_verbose)) verboseLogging = true;
    Network::SetRates(networkRpcUpdateHz, networkUpdateHz);
    Log::Info("[NetManager] Send rates set to {}hz (sync) | {}hz (RPCs)", networkUpdateHz, networkRpcUpdateHz);
    if (offlineMode) {
        Log::Warning("[NetManager] Offline network mode!");
        Network::Client().SetOffline(true);
    }
    // Dials only from a client still in its first state, and only without a platform. With one,
    // nothing connects at this point, even if connectOnStartUp is set.
    if (connectOnStartUp && Network::Client().State() == ClientState::PeerCreated && !Platform::Instance())
        ConnectToServer();
    Online::OnPartyUpdate.Subscribe(this, &NetManager::OnPlatformPartyUpdateNotification);
}

void NetManager::OnFrame() {
    const ClientState state = Network::Client().State();
    // exchange stores the new state and returns the old one, so each change seen is logged once. A
    // state that comes and goes between two frames goes unlogged.
    if (std::exchange(lastState, state) != state) {
        LogVerbose("[NetManager] Connection State: {} | Offline = {} Time: {}", EnumName(state), OfflineFlag(),
                   Time::Now());
    }
    UpdatePingIfDue();
    WatchHandoff();
}

void NetManager::OnDestroy() {
    Scenes::OnLoaded.Unsubscribe(this);
    // A disabled second manager can be destroyed without cutting the connection of the first.
    if (theNetManager == this) Network::Client().Disconnect();
}

// Worked out on the first call and kept for the rest of the run: later changes to the override or
// the setting have no effect, and the override counts only if the manager exists by then. The
// override is used as it is, while the setting gets the build number appended, so "beta_" with
// build 12 gives "beta_12".
const std::string& NetManager::ReleaseChannel() {
    static const std::string releaseChannel = [] {
        if (theNetManager && !theNetManager->releaseChannelOverride.empty())
            return theNetManager->releaseChannelOverride;
        const std::string setting = GameSettings::GetString(GameSettings::release_channel);
        return (setting.empty() ? "ZQV_" : setting) + GameVersions::GetBuildNumber();
    }();
    return releaseChannel;
}

// A name in the settings beats the argument and gets a random number, so "Scout" may become
// "Scout_417". Without one, an empty argument turns into "Player_" and a number, and any other is
// used unchanged.
void NetManager::SetPlayerName(std::string name) {
    if (const std::string setting = GameSettings::GetString(GameSettings::player_name); !setting.empty()) {
        name = fmt::format("{}_{}", setting, Random::Range(0, 1000));
    } else if (name.empty()) {
        name = fmt::format("Player_{}", Random::Range(0, 10000));
    }
    Network::Client().SetNickname(name);
    Log::Info("[NetManager] player name = {}", name);
}

// The id is published as text, which PlatformIdOf turns back into a number when a profile image is
// looked up.
void NetManager::SetPlayerPlatformID(const std::string& id) {
    Network::Client().SetPlayerProperties(
        {{std::string(PLATFORM_ID_KEY), id}, {std::string(DEVICE_KEY), HeadsetKind()}});
    CachePlayerProfileImage(Network::LocalPlayer());
}

void NetManager::ConnectToServer() {
    Log::Info("[NetManager] Connecting on release channel: {}", ReleaseChannel());
    ExceptionOnConnect = false;
    RoomClient& net = Network::Client();
    if (const Platform::UserPtr user = Platform::CurrentUser(); user && enableAuthentication) {
        LogVerbose("[NetManager] Setting authentication UserID = {}", user->id);
        net.dialing.claimedUser = std::to_string(user->id);
    }
    net.dialing.address = LocalServerAddress();
    // The condition is the address or offline mode taken together: either one gives the fixed
    // version, and only a normal online connection carries the release channel. The version has to
    // be set before Connect.
    net.gameVersion = net.dialing.address || offlineMode ? "Quillhaven2" : ReleaseChannel();
    if (!offlineMode) net.Connect();
}

void NetManager::Connect() {
    ConnectIfDisconnected("");
}

void NetManager::Reconnect() {
    Network::Client().Disconnect();
    Network::Client().Flush();
    // A live connection ends a little later, and the new one starts once it has.
    reconnectWhenDisconnected = Network::Client().IsConnected();
    // Dials now if the link is already down. If it is still up, this only logs, and OnDisconnected
    // makes the attempt.
    ConnectIfDisconnected("Reconnecting: ");
}

void NetManager::ConnectIfDisconnected(std::string_view logPrefix) {
    const RoomClient& net = Network::Client();
    Log::Info("[NetManager] {}Connected = {} NetworkClientState = {}", logPrefix, ToText(net.IsConnected()),
              EnumName(net.State()));
    if (!theNetManager) return Log::Error("[NetManager] NetManager instance doesn't exist!");
    if (!net.IsConnected()) theNetManager->ConnectToServer();
}

void NetManager::PauseNetworking(bool paused) {
    Network::Client().SetPaused(paused);
}

// Everything happens within the call, so onCompleted hears true before this returns, unlike
// TakeOnline, whose answer can come many frames later.
void NetManager::TakeOffline(const Callback<bool>& onCompleted) {
    LogVerbose("[NetManager] Going OFFLINE: Offline = {}", OfflineFlag());
    Network::Client().Disconnect();
    if (VoipManager::Instance()) VoipManager::Instance()->Disconnect();
    Network::Client().SetOffline(true);
    onCompleted(true);
}

void NetManager::TakeOnline(float timeOutSecs, Callback<bool> onCompleted) {
    LogVerbose("[NetManager] Going ONLINE: Offline = {}", OfflineFlag());
    if (!Network::IsOffline() && IsReadyOnMaster() && onCompleted) return onCompleted(true);
    if (!theNetManager) return onCompleted(false);
    theNetManager->StartRoutine(theNetManager->GoOnline(timeOutSecs, std::move(onCompleted)));
}

// Answers exactly once, with true as soon as the client is ready or with false after the deadline.
Routine NetManager::GoOnline(float timeOutSecs, Callback<bool> onCompleted) {
    RoomClient& net = Network::Client();
    net.SetOffline(false);
    co_await Seconds(0.1f);
    ConnectToServer();

    ClientState lastOnlineState = ClientState::Disconnected;
    // The deadline is set after the pause above, so a timeout of 10 seconds can take 10.1 in all.
    for (const float deadline = Time::Now() + timeOutSecs;; co_await NextFrame()) {
        if (std::exchange(lastOnlineState, net.State()) != net.State()) {
            LogVerbose(Log::Level::Warning,
                       "\tGOING ONLINE:  server = {} detailed state: {} connectedAndReady: {} Time: {}",
                       EnumName(net.Server()), EnumName(net.State()), ToText(net.IsConnectedAndReady()), Time::Now());
        }
        // The default room is asked for on arrival, so the wait at the master server may never be seen from here.
        if (net.IsConnectedAndReady()) co_return onCompleted(true);
        // Tested after readiness, so a client that gets ready in the very frame the time runs out
        // still counts as a success.
        if (Time::Now() > deadline) break;
        // An attempt that the server never answered (its handshake lost on a bad line) has ended: try again while
        // there is time.
        if (!net.IsConnected() && !offlineMode) ConnectToServer();
    }
    Log::Error("[NetManager] TakeOnline timed out waiting for reconnect");
    onCompleted(false);
}

void NetManager::OnConnectedToMaster() {
    // An offline room has the name of a real one, whose players must not hear this one.
    if (VoipManager::Instance() && !Network::IsOffline()) VoipManager::Instance()->Connect();
    // The flag covers one arrival only: it is read and cleared together, so this arrival skips the
    // default room and the next one may join it again.
    if (std::exchange(ignoreReconnectToMaster, false)) {
        Log::Info("[NetManager] Reconnected to master server | Offline = {}", OfflineFlag());
    } else {
        Log::Info("[NetManager] Connected to master server | Offline = {}", OfflineFlag());
        if (autoJoinDefaultRoom) StartRoutine(JoinDefaultRoom());
    }
    // A platform room still held on arrival is left, unless autoJoiningRoom tells that a join is
    // under way.
    if (const Platform::RoomPtr room = Platform::CurrentRoom(); room && !autoJoiningRoom) {
        Log::Error("[NetManager] Disconnecting from old platform room OnConnectedToMaster id: {}", room->id);
        Platform::LeaveRoom(nullptr);
    }
}

Routine NetManager::JoinDefaultRoom() {
    // The room is named after the scene, and must not depend on whether the server or the first load is quicker.
    while (Startup::IsLoading()) co_await NextFrame();
    // Many frames may have passed in the wait, and the client may have moved on or lost its
    // connection; then no join is asked for.
    if (Network::Client().State() != ClientState::ConnectedToMasterserver) co_return;
    // Only the scene's name is lowercased: "Town" on channel "ZQV_12" gives "town_ZQV_12".
    const std::string name = fmt::format("{}_{}", ToLower(Scenes::ActiveName()), ReleaseChannel());
    Log::Info("[NetManager] Joining room: {}", name);
    joiningDefaultRoom = Network::Client().JoinOrCreateRoom(name, {.maxPlayers = MaxPlayersPerRoom()});
}

void NetManager::JoinOverflowRoom() {
    // The scene's own room is full: the player drops in as a search does, into another room of the scene that has a
    // place left, or into a new one, which the next to find the first full come to as well.
    const std::string level = ToLower(Scenes::ActiveName());
    Log::Info("[NetManager] Room {}_{} is full: looking for another of {}", level, ReleaseChannel(), level);
    FindRoom(level, EnumName(GameModeType::Undefined), MaxPlayersPerRoom(), false, {});
}

void NetManager::HandleDisconnect() {
    const Ref<AvatarPlayer> avatar = AvatarPlayer::GetLocalAvatar();
    if (avatar && !GameManager::IsQuitting()) avatar->OnPlayerDisconnect();
}

// The clean-up at the top runs for every cause. Each return after it then settles one case: a
// wanted reconnect, an intended disconnect, a close by the server, and a connection lost in play,
// which GameManager handles. What remains is a connection that could not be opened.
void NetManager::OnDisconnected(DisconnectCause cause) {
    using enum DisconnectCause;
    HandleDisconnect();
    if (VoipManager::Instance()) VoipManager::Instance()->Disconnect();
    EndSearch(false);
    // Has to come before the test of the cause, because Reconnect disconnects from the client's
    // side, and the next line returns for that.
    if (std::exchange(reconnectWhenDisconnected, false)) return ConnectIfDisconnected("Reconnecting: ");
    if (cause == None || cause == DisconnectByClientLogic) return;

    Log::Info("[NetManager] OnDisconnected: <color=red>{}</color>", EnumName(cause));
    if (cause == DisconnectByServerLogic) return;
    LastError = "Connection Lost: " + EnumName(cause);
    GameMetrics::FailedToConnectToServer(EnumName(cause));
    OnDisconnectError.Raise(cause);
    if (cause != DisconnectCause::ExceptionOnConnect) return GameManager::ConnectionLost(cause);
    // The using enum above makes the bare name mean the cause, so the flag needs its class name.
    // ConnectToServer clears it at the next attempt.
    NetManager::ExceptionOnConnect = true;
}

void NetManager::OnCustomAuthenticationFailed(const std::string& debugMessage) {
    Log::Error("[NetManager] ERROR - Custom AuthenticationFailed: {}", debugMessage);
}

}  // namespace qh
