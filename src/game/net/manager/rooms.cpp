/*
 * Finds, joins, creates and leaves rooms, and settles what happens on arrival. A search stores its
 * wishes in shared static state and sends a request to the room client, whose callbacks carry it
 * on: a failed join becomes a request for a new room, while a join or a failed creation ends the
 * search and calls its completion. Level, mode and party travel as room properties, by which
 * searches tell rooms apart. The master also publishes its active scene, so that a player who came
 * by way of a platform room can follow it there.
 */
#include "engine/base/text/format.h"
#include "engine/base/text/text.h"
#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "game/app/game_manager.h"
#include "game/app/game_settings.h"
#include "game/app/game_versions.h"
#include "game/avatar/spectator_extensions.h"
#include "game/net/net_manager.h"
#include "game/net/voice/voip_manager.h"

namespace qh {
namespace {

constexpr float kAutoJoinTimeoutSecs = 15.0f;
constexpr float kRichPresenceDelaySecs = 2.0f;

}  // namespace

bool NetManager::ShouldJoinPrivatePlatformPartyRoom(std::string_view levelName, std::string_view gameMode) {
    // The mode is compared as text, so the overload for GameModeType relies on the enumerator's
    // name being exactly "Undefined". With party 42, "townhub" and "Undefined" give true; another
    // mode in the same level gives false.
    return platformPartyID != 0 && levelName == "townhub" && gameMode == "Undefined";
}

bool NetManager::ShouldJoinPrivatePlatformPartyRoom(std::string_view levelName, GameModeType gameMode) {
    return ShouldJoinPrivatePlatformPartyRoom(levelName, EnumName(gameMode));
}

Properties NetManager::BuildCustomRoomProperties(const std::string& gameMode, const std::string& levelName) {
    // The party property is written even when there is no party to gather, as "0". A search
    // without a party therefore wants "0" and does not match a friend's hub room that carries
    // "42".
    const uint64_t party = ShouldJoinPrivatePlatformPartyRoom(levelName, gameMode) ? platformPartyID : 0;
    return {{std::string(GAMEMODE_PROP), gameMode},
            {std::string(LEVEL_PROP), levelName},
            {std::string(PARTY_ID_PROP), std::to_string(party)}};
}

RoomOptions NetManager::OptionsFor(const std::string& gameMode, const std::string& levelName, int maxPlayers) {
    return {.maxPlayers = maxPlayers,
            .properties = BuildCustomRoomProperties(gameMode, levelName),
            .lobbyProperties = {std::string(GAMEMODE_PROP), std::string(LEVEL_PROP), std::string(PARTY_ID_PROP)}};
}

void NetManager::StartSearch(const std::string& levelName, const std::string& gameMode, int maxPlayers,
                             Callback<bool> onCompleted) {
    // Replaces the whole search, which puts isPrivate and isForLaunchRoom back to false. A caller
    // that needs either must set it after this call.
    search = {.mode = gameMode,
              .level = levelName,
              .maxPlayers = maxPlayers,
              .startTime = Time::Real(),
              .onCompleted = std::move(onCompleted)};
    ++searchCount;
    cachedFindingRoom = reportPlayerWaitTime = true;
}

// A refusal ends the search, unless it has ended inside the request and its completion has begun another.
bool NetManager::Request(const std::function<bool()>& request) {
    // The count identifies the search that made the request. If it was 7 and a completion run
    // inside the request has started search 8, the numbers differ and the new search is left
    // alone.
    const int current = searchCount;
    const bool made = request();
    if (!made && searchCount == current) EndSearch(false);
    return made;
}

void NetManager::EndSearch(bool success) {
    // The flags are cleared before the completion runs, because the completion may start another
    // search that sets them again.
    cachedFindingRoom = search.isForLaunchRoom = false;
    search.onCompleted.CallOnce(success);
}

bool NetManager::FindRoom(const std::string& levelName, const std::string& gameMode, int maxPlayers, bool findFriends,
                          Callback<bool> onSuccess) {
    Log::Info("[NetManager] Finding room: {} | Level = {} | Max players = {} | Find friends = {} | Group Launched = {}",
              gameMode, levelName, maxPlayers, ToText(findFriends), ToText(GameManager::launchedAsGroup));
    // The callback is copied here, not moved, because the branch without a suitable friend below
    // still has to pass it on.
    StartSearch(levelName, gameMode, maxPlayers, onSuccess);
    RoomClient& net = Network::Client();

    if (GameManager::launchedAsGroup && !GameManager::roomIdForGroup.empty()) {
        // The launch room is used up by one search: the flag is cleared here and the room's name
        // is emptied as it is handed over, so the next search takes the ordinary way.
        GameManager::launchedAsGroup = false;
        // JoinNamedRoom clears cachedFindingRoom, so a failure will not lead to a new room. This
        // flag makes OnJoinRoomFailed end the search instead, without which the completion would
        // not hear of it.
        search.isForLaunchRoom = true;
        return Request(
            [&] { return JoinNamedRoom(std::exchange(GameManager::roomIdForGroup, {}), maxPlayers, gameMode); });
    }
    if (!findFriends || friends.empty()) {
        return Request([&] { return net.JoinRandomRoom(BuildCustomRoomProperties(gameMode, levelName), maxPlayers); });
    }
    // Only a friend's room of this level and mode: the hub's, or another game's, is no match for the search.
    const Properties wanted = BuildCustomRoomProperties(gameMode, levelName);
    const auto suits = [&](const FriendInfo& one) {
        // A room that lacks one of the wanted keys is refused just like one with a different
        // value, and the party ID is among those keys.
        return one.IsInRoom() && std::ranges::all_of(wanted, [&](const auto& property) {
                   const auto found = one.properties.find(property.first);
                   return found != one.properties.end() && found->second == property.second;
               });
    };
    const auto host = std::ranges::find_if(friends, suits);
    // Starts the search afresh with findFriends false, so the second call goes to the random join
    // and cannot come back here.
    if (host == friends.end()) return FindRoom(levelName, gameMode, maxPlayers, false, std::move(onSuccess));
    return Request([&] { return net.JoinRoom(host->room); });
}

bool NetManager::JoinNamedEvent(const std::string& roomName, const std::string& levelName, int maxPlayers,
                                const std::string& gameMode, bool isPrivate, Callback<bool> onSuccess) {
    Log::Info("[NetManager] Joining named event: {}", roomName);
    StartSearch(levelName, gameMode, maxPlayers, std::move(onSuccess));
    // Kept in the search as well as in the options below, because a failed join creates a
    // replacement room from the search, and that one must be hidden too.
    search.isPrivate = isPrivate;
    cachedRoomName = roomName;
    RoomOptions options = OptionsFor(gameMode, levelName, maxPlayers);
    options.visible = !isPrivate;
    return Request([&] { return Network::Client().JoinOrCreateRoom(roomName, options); });
}

bool NetManager::JoinNamedRoom(std::string roomName, int maxPlayers, const std::string& gameMode) {
    // Keeps different builds apart on a local server: "arena" with build number "123" becomes
    // "arena_123".
    if (GameSettings::GetBool(GameSettings::net_local_server)) roomName += "_" + GameVersions::GetBuildNumber();
    Log::Info("[NetManager] Joining named room: {}", roomName);
    cachedFindingRoom = false;
    cachedRoomName = roomName;
    // The room name also fills the level property, as no level is given here. CarryRoomToLevel
    // recognises such a room by its level being equal to its name.
    return Network::Client().JoinOrCreateRoom(roomName, OptionsFor(gameMode, roomName, maxPlayers));
}

void NetManager::CarryRoomToLevel(const std::string& levelName) {
    RoomClient& net = Network::Client();
    if (!net.InRoom() || !net.IsMasterClient()) return;
    // A room joined by name carries its name there, or nothing, until it goes on: then it names the level too, so
    // that whoever the online services take into it later follows it there. No search finds it all the same, since
    // it names no mode.
    const std::optional<std::string> level = FindProperty<std::string>(net.Room().properties, LEVEL_PROP);
    if (!level || *level == levelName) return;
    // Only a room whose level is the active scene, or still its own name, is renamed. A room
    // "duel" with level "duel" taken to "arena" gets level "arena"; one that names some third
    // level stays as it is.
    if (!EqualsIgnoreCase(*level, Scenes::ActiveName()) && *level != net.Room().name) return;
    net.SetRoomProperties({{std::string(LEVEL_PROP), levelName}});
}

void NetManager::AutoJoinRoom(const std::string& roomName, int maxPlayers) {
    if (theNetManager) theNetManager->StartRoutine(theNetManager->AutoJoin(roomName, maxPlayers));
}

// The name is taken by value because the routine goes on in later frames, when the caller's string
// may be gone.
Routine NetManager::AutoJoin(std::string roomName, int maxPlayers) {
    const RoomClient& net = Network::Client();
    autoJoiningRoom = true;
    // Rooms are asked for from the master server, so the room the player is in (the hub's) is left first, and the
    // arrival there goes on to this room rather than back to the default one.
    if (net.InRoom()) {
        ignoreReconnectToMaster = true;
        LeaveRoom(false);
    } else if (!net.IsConnectedAndReady()) {
        ConnectToServer();
    }
    float elapsed = 0.0f;
    do {
        // Being ready jumps to the limit and so ends the loop after one more frame. Otherwise
        // frame times add up, about 750 frames at 0.02 seconds each, and the join is then tried
        // even if the client is still not ready.
        elapsed = net.IsConnectedAndReady() ? kAutoJoinTimeoutSecs : elapsed + Time::Delta();
        co_await NextFrame();
    } while (elapsed < kAutoJoinTimeoutSecs);
    // Set only if the request was made, so a refused one does not leave the next room joined to be
    // followed by mistake.
    followRoomScene = JoinNamedRoom(std::move(roomName), maxPlayers, "");
    autoJoiningRoom = false;
}

void NetManager::OnSceneLoaded(const std::string& /*scene*/, LoadMode mode) {
    if (mode == LoadMode::Replace) PublishRoomScene();
}

void NetManager::PublishRoomScene() {
    RoomClient& net = Network::Client();
    if (!net.InRoom() || !net.IsMasterClient() || Network::IsOffline()) return;
    const std::string& scene = Scenes::ActiveName();
    // A room without the property compares unequal as well, so its first scene is published, while
    // an unchanged scene sends nothing.
    if (FindProperty<std::string>(net.Room().properties, SCENE_PROP) != scene)
        net.SetRoomProperties({{std::string(SCENE_PROP), scene}});
}

// Returns true only when a level load has been started. On false the caller must place the avatar
// in the present scene.
bool NetManager::FollowRoomToItsScene() {
    const std::optional<std::string> scene = FindProperty<std::string>(Network::Client().Room().properties, SCENE_PROP);
    if (!scene || EqualsIgnoreCase(*scene, Scenes::ActiveName())) return false;
    if (!Scenes::Exists(*scene)) {
        Log::Error("[NetManager] The room is in a scene that this build has not: {}", *scene);
        return false;
    }
    Log::Info("[NetManager] Following the room to {}", *scene);
    // As from a station: the level drops the avatar in.
    GameManager::IsLoadingFromTown = true;
    GameManager::LoadNetworkLevel(*scene);
    return true;
}

void NetManager::OnJoinRoomFailed(int16_t returnCode, const std::string& message) {
    // The flag is cleared whatever the error, but only a full default room leads to an overflow
    // room. Other errors go on to the checks below.
    if (std::exchange(joiningDefaultRoom, false) && returnCode == int16_t(protocol::JoinError::RoomFull)) {
        return JoinOverflowRoom();
    }
    if (cachedFindingRoom) {
        RoomOptions options = OptionsFor(search.mode, search.level, search.maxPlayers);
        options.visible = !search.isPrivate;
        // The replacement has the mode, level and size that were searched for, so later searches
        // can match it. If this request is refused too, Request ends the search.
        Request([&] { return Network::Client().CreateRoom("", options); });
        return;
    }
    if (!Network::IsOffline()) {
        GameMetrics::FailedToJoinRoom(cachedRoomName, returnCode, message);
        Log::Error("[NetManager] OnJoinRoomFailed - ErrorCode: {} ErrorMsg: {}", returnCode, message);
    }
    if (search.isForLaunchRoom) EndSearch(false);
}

void NetManager::OnJoinRandomFailed(int16_t returnCode, const std::string& message) {
    // A search that finds no random match thus goes on to create a room of its own.
    OnJoinRoomFailed(returnCode, message);
}

void NetManager::OnCreateRoomFailed(int16_t returnCode, const std::string& message) {
    Log::Error("[NetManager] ERROR creating room: {} |{} | Connected: {}", returnCode, message,
               ToText(Network::Client().IsConnectedAndReady()));
    if (!Network::IsOffline()) GameMetrics::FailedToCreateRoom(search.mode, message);
    EndSearch(false);
}

void NetManager::OnJoinedRoom() {
    RoomClient& net = Network::Client();
    joiningDefaultRoom = false;
    Log::Info("[NetManager] Joined room: {}", GetRoomName());
    RefreshPlatformParty();
    CallAfter(kRichPresenceDelaySecs, &NetManager::SetRichPresence);
    if (const Ref<NetPlayer> master = net.MasterClient()) {
        Log::Info("[NetManager] {} is the master client", master->IsLocal() ? "Local client" : master->Nickname());
    }

    // Both one-time flags are consumed before the choice is made, so neither lingers for a later
    // room when the other decides the outcome.
    const bool follows = std::exchange(followRoomScene, false);
    if (std::exchange(ignoreJoinedRoom, false)) {
        Log::Info("[NetManager] Finished transition to new room");
    } else if (follows && FollowRoomToItsScene()) {
        // The level that the room is in drops the avatar in.
    } else {
        // Where the room goes on from here, its level drops the avatar in, as for one who came by a station.
        if (follows) GameManager::IsLoadingFromTown = true;
        if (ContainsIgnoreCase(net.LocalPlayer().Nickname(), "unknown")) {
            net.SetNickname(fmt::format("Player {}", net.LocalPlayer().ActorNumber()));
        }
        if (autoDropInPlayers) DropInPlayer(false);
    }

    PublishRoomScene();
    // Must come before EndSearch, which uses up the completion tested here. A player who is alone
    // reports nothing yet, and the pending report stays set.
    if (search.onCompleted && net.Players().size() > 1) ReportWaitTime(false);
    EndSearch(true);
    // The completion may have left the room again.
    if (VoipManager::Instance() && net.InRoom()) VoipManager::Instance()->JoinRoom(GetCurrentVoipRoomName());
}

void NetManager::LeaveRoom(bool disconnect) {
    LogVerbose("[NetManager] Leave Room|Disconnect: Offline = {}", ToText(Network::IsOffline()));
    if (Network::Client().LeaveRoom()) {
        if (disconnect) Network::Client().Disconnect();
        HandleDisconnect();
    }
    // Voice is left even when the client had no room to leave.
    if (VoipManager::Instance()) VoipManager::Instance()->LeaveRoom();
}

void NetManager::OnLeftRoom() {
    ClearRichPresence();
}

// A room is mostly joined in the hub, on the way to its level: friends must read the level, once it has come.
void NetManager::OnLevelLoaded(const std::string& /*scene*/, LoadMode /*mode*/) {
    if (!Network::InRoom()) return;
    // Restarts the delay, so a load soon after joining leads to one update instead of two.
    CancelCalls(&NetManager::SetRichPresence);
    CallAfter(kRichPresenceDelaySecs, &NetManager::SetRichPresence);
}

int NetManager::GetPlayerCount() {
    if (!Network::InRoom()) return 0;
    return int(std::ranges::count_if(Network::Client().Players(), std::not_fn(SpectatorExtensions::IsSpectator)));
}

int NetManager::GetMaxPlayerCount() {
    return Network::InRoom() ? Network::Client().Room().maxPlayers : 0;
}

bool NetManager::IsRoomFull() {
    // The room test matters: outside a room both counts are 0, and their equality would read as
    // full.
    return Network::InRoom() && GetPlayerCount() == GetMaxPlayerCount();
}

std::string NetManager::GetRoomName() {
    return Network::InRoom() ? Network::Client().Room().name : "*NotInRoom*";
}

std::string NetManager::GetCurrentVoipRoomName() {
    return Network::InRoom() ? GetRoomName() + "_voip" : "";
}

void NetManager::ReportWaitTime(bool force) {
    // The flag is cleared even when the report is forced, so a later unforced call does not repeat
    // it. A search begun at 100.0 and reported at 112.6 gives 13 seconds.
    if (!std::exchange(reportPlayerWaitTime, false) && !force) return;
    GameMetrics::FindPlayersWaitTime(search.mode, RoundToInt(Time::Real() - search.startTime));
}

}  // namespace qh
