#pragma once

#include "engine/net/room_client.h"
#include "engine/online/online.h"
#include "engine/scene/component.h"
#include "game/core/types/characters.h"
#include "game/core/types/game_types.h"

namespace qh {

class AvatarBody;
enum class LoadMode;
class Texture;

/// Owns the game's connection: who the player is, which room they are in, and their arrival there.
/// Each of its duties has a source file in net/manager.
class NetManager : public Component, public NetListener {
public:
    static void Describe(Type<NetManager>& type);

    static Ref<NetManager> Instance() { return theNetManager; }
    static bool IsValid() { return theNetManager != nullptr; }

    // The connection. Nothing here retries by itself.

    void ConnectToServer();
    /// Does nothing while there is a connection.
    static void Connect();
    /// Ends a connection, or makes one if there is none; so call it until it has worked.
    static void Reconnect();
    static void PauseNetworking(bool paused);
    static void TakeOffline(const Callback<bool>& onCompleted = {});
    static void TakeOnline(float timeOutSecs, Callback<bool> onCompleted = {});
    /// Whether the scene has asked for a whole run without a connection.
    static bool OfflineMode() { return theNetManager && theNetManager->offlineMode; }

    /// Only players of one channel meet. It never changes after its first use.
    static const std::string& ReleaseChannel();
    static void SetPlayerName(std::string name);
    static void SetPlayerPlatformID(const std::string& id);

    static inline std::string LastError;            ///< of the last unexpected loss; never cleared
    static inline bool ExceptionOnConnect = false;  ///< the last attempt reached no server
    static inline Event<DisconnectCause> OnDisconnectError;

    // Rooms. Each request gives whether it was made, and a search completes once.

    static constexpr std::string_view GAMEMODE_PROP = "gamemode";
    static constexpr std::string_view LEVEL_PROP = "level";
    static constexpr std::string_view PARTY_ID_PROP = "party_id";
    /// The scene that the room's master is in, so that a friend who comes by way of the platform's room follows.
    static constexpr std::string_view SCENE_PROP = "scene";

    /// The room that the game was launched for, else a friend's, else any that matches, else a new one.
    static bool FindRoom(const std::string& levelName, const std::string& gameMode, int maxPlayers, bool findFriends,
                         Callback<bool> onSuccess);
    /// A search for one room, which ends in a new room when that one cannot be joined.
    static bool JoinNamedEvent(const std::string& roomName, const std::string& levelName, int maxPlayers,
                               const std::string& gameMode, bool isPrivate, Callback<bool> onSuccess);
    static bool JoinNamedRoom(std::string roomName, int maxPlayers, const std::string& gameMode);
    /// The same, after connecting if need be, for the networking room of a platform room: the joiner follows the room
    /// to the scene that its master is in, when that is another.
    static void AutoJoinRoom(const std::string& roomName, int maxPlayers);
    static void LeaveRoom(bool disconnect);
    /// For the master as it takes the room to another level: a room that a search finds by its level names the new
    /// one, so that a search for the level that it leaves finds it no more.
    static void CarryRoomToLevel(const std::string& levelName);

    static Properties BuildCustomRoomProperties(const std::string& gameMode, const std::string& levelName);
    /// A party has the hub to itself.
    static bool ShouldJoinPrivatePlatformPartyRoom(std::string_view levelName, std::string_view gameMode);
    static bool ShouldJoinPrivatePlatformPartyRoom(std::string_view levelName, GameModeType gameMode);

    static int MaxPlayersPerRoom() { return defaultMaxPlayersPerRoom; }
    static int MaxPlayersAndSpectatorsPerRoom() { return defaultMaxPlayersPerRoom; }
    /// Spectators do not count.
    static int GetPlayerCount();
    static int GetMaxPlayerCount();
    static bool IsRoomFull();
    static std::string GetRoomName();
    static std::string GetCurrentVoipRoomName();
    static void ReportWaitTime(bool force);

    /// Keeps Friends up to date until a room is joined.
    static void EnableFriendsRoomsQuery(bool enable, float delaySecs);
    static const std::vector<FriendInfo>& Friends() { return friends; }

    static inline bool ignoreReconnectToMaster = false;  ///< once: stay out of the default room
    static inline bool ignoreJoinedRoom = false;         ///< once: drop no avatar in

    // The local player's object.

    struct SpawnLocation {
        Vec3 position = kZero;
        Quat rotation = kIdentity;
    };

    /// The avatar's creation data are its variation, whether it is a spectator, and whether a location was given.
    bool DropInPlayer(bool force, const std::optional<SpawnLocation>& customSpawn = {});
    static bool DropInNetworkPlayer(bool force, const std::optional<SpawnLocation>& customSpawn = {});
    /// For a player who only talks, from the menu.
    static bool DropInVoipPlayer();

    static Vec3 MirrorPosition(Vec3 position) { return {-position.x, position.y, position.z}; }
    static Quat MirorRotation(Quat rotation);

    // Players, and the master's role.

    static constexpr std::string_view PLATFORM_ID_KEY = "PlatformID";
    static constexpr std::string_view DEVICE_KEY = "Device";
    static constexpr std::string_view PAUSED_KEY = "Paused";
    static constexpr std::string_view PING_KEY = "Ping";
    static constexpr float HANDOFF_TIMEOUT_SECONDS = 5.0f;

    static void SetPlayerPaused(bool paused);
    static bool IsPlayerPaused(Ref<NetPlayer> player);
    static void UpdatePing();
    static void UpdateScore(int score);
    static void UpdateStats(int kills, int timesDied, float accuracy, int longestKillStreak);
    /// To the longest-present player who is neither paused nor a spectator, if there is one.
    static void HandoffMasterClient();

    /// No pictures of other players are fetched, so the cache stays empty.
    static void CachePlayerProfileImage(Ref<NetPlayer> /*player*/) {}
    static std::shared_ptr<Texture> GetPlayerProfileImage(Ref<NetPlayer> player);

    /// Appends the report for the developer overlay.
    static void LogNetworkStatus(std::string& report);

    static inline bool EnablePingUpdates = false;

    // The platform's party, and what friends see of the player.

    /// 0 unless the player's party has at least two members online.
    static uint64_t PlatformPartyID() { return platformPartyID; }
    static void RefreshPlatformParty();

    /// Where a launch link leads.
    struct Destination {
        bool operator==(const Destination&) const = default;

        std::string sceneName;
        GameModeType gameMode = GameModeType::Undefined;
        std::string roomName;
        std::string releaseChannel;
    };
    static constexpr char DEEPLINK_SEPARATOR = ';';
    static std::optional<Destination> ParseDeeplinkMessage(std::string_view deeplinkMessage);

    // What content sets.

    bool connectOnStartUp = true;
    bool autoDropInPlayers = true;
    bool autoJoinDefaultRoom = true;
    bool enableAuthentication = true;  ///< names the signed-in user to the server, which checks the claim
    float backgroundTimeoutSecs = 90.0f;
    bool offlineMode = false;
    std::string defaultPlayerPrefabName = "Player/Outlaw_01_Player";
    std::string defaultSpectatorPrefabName = "Spectator/Spectator_01";
    std::string defaultVoipPlayerPrefabName = "Player/Voip_Player";
    bool verboseLogging = false;
    std::string releaseChannelOverride;
    bool remoteAvatarFollowsLocalAnchors = false;  ///< to watch the networked body move as others see it

private:
    struct Search {
        std::string mode;
        std::string level;
        int maxPlayers;
        bool isPrivate;
        bool isForLaunchRoom;
        float startTime;  ///< real time
        Callback<bool> onCompleted;
    };

    static constexpr int defaultMaxPlayersPerRoom = 10;
    static constexpr int networkUpdateHz = 30;
    static constexpr int networkRpcUpdateHz = 45;

    template <class... Args>
    static void LogVerbose(Log::Level level, fmt::format_string<Args...> format, Args&&... args) {
        if (theNetManager && theNetManager->verboseLogging) {
            Log::WriteFormatted(level, format, fmt::make_format_args(args...));
        }
    }
    template <class... Args>
    static void LogVerbose(fmt::format_string<Args...> format, Args&&... args) {
        LogVerbose(Log::Level::Info, format, std::forward<Args>(args)...);
    }

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPause(bool paused) override;
    void OnFocus(bool focused) override;

    void OnConnectedToMaster() override;
    void OnDisconnected(DisconnectCause cause) override;
    void OnCustomAuthenticationFailed(const std::string& debugMessage) override;
    void OnFriendListUpdate(const std::vector<FriendInfo>& friendList) override;
    void OnCreateRoomFailed(int16_t returnCode, const std::string& message) override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(int16_t returnCode, const std::string& message) override;
    void OnJoinRandomFailed(int16_t returnCode, const std::string& message) override;
    void OnLeftRoom() override;
    void OnPlayerEnteredRoom(NetPlayer& newPlayer) override;
    void OnPlayerLeftRoom(NetPlayer& otherPlayer) override;
    void OnMasterClientSwitched(NetPlayer& newMasterClient) override;

    void OnPlatformUserLoggedIn(std::shared_ptr<const Online::User> user);
    static void NamePlayer(const Online::User* user);
    static void ConnectIfDisconnected(std::string_view logPrefix);
    Routine GoOnline(float timeOutSecs, Callback<bool> onCompleted);
    Routine JoinDefaultRoom();
    static void JoinOverflowRoom();
    static void HandleDisconnect();

    static void StartSearch(const std::string& levelName, const std::string& gameMode, int maxPlayers,
                            Callback<bool> onCompleted);
    static bool Request(const std::function<bool()>& request);
    static void EndSearch(bool success);
    static RoomOptions OptionsFor(const std::string& gameMode, const std::string& levelName, int maxPlayers);
    Routine AutoJoin(std::string roomName, int maxPlayers);
    void OnSceneLoaded(const std::string& scene, LoadMode mode);
    static void PublishRoomScene();
    static bool FollowRoomToItsScene();

    void ChoosePlayerPrefab(bool isSpectator);
    static Routine StreamAnchors(Ref<AvatarBody> localBody, Ref<AvatarBody> remoteBody);

    void UpdatePingIfDue();
    static void WatchHandoff();

    static void OnPlatformPartiesGetCurrentComplete(const Online::Message<Online::Party>& message);
    void OnPlatformPartyUpdateNotification(const Online::Message<Online::PartyUpdate>& notification);
    static void SetParty(const Online::Party& party);

    void SetRichPresence();
    void ClearRichPresence();
    void OnLevelLoaded(const std::string& scene, LoadMode mode);
    void OnPlatformRichPresenceLaunchIntentChanged(const std::string& deeplinkMessage);

    static inline Ref<NetManager> theNetManager;
    static inline ClientState lastState = ClientState::Disconnected;

    static inline Search search{.mode = "undefined", .maxPlayers = 4};
    static inline int searchCount = 0;
    static inline bool cachedFindingRoom = false;  ///< a failed join is answered with a new room
    static inline bool reportPlayerWaitTime = false;
    static inline bool autoJoiningRoom = false;
    static inline bool joiningDefaultRoom = false;  ///< the scene's own room has been asked for, and not yet answered
    static inline bool followRoomScene = false;     ///< once: the next room joined is a platform room's
    static inline bool reconnectWhenDisconnected = false;  ///< a Reconnect waits for its disconnection to end
    static inline std::string cachedRoomName;
    static inline std::vector<FriendInfo> friends;
    static inline RoutineHandle queryFriendsCoroutine;

    static inline std::string cachedPrefabName;
    static inline CharacterVariation cachedPrefabVariation = CharacterVariation::Undefined;

    static inline bool pendingMasterClientHandoff = false;
    static inline Ref<NetPlayer> pendingMasterClient;
    static inline float pendingHandoffTimer = -1.0f;  ///< the game time at which it is given up
    static inline std::map<uint64_t, std::shared_ptr<Texture>> profileImageCache;
    static inline Online::Party platformParty;  ///< as last reported
    static inline uint64_t platformPartyID = 0;

    float nextPingUpdateTime = 0.0f;  ///< real time
};

}  // namespace qh
