#pragma once

#include <set>

#include "engine/net/net_listener.h"
#include "engine/online/system_voice.h"
#include "engine/scene/component.h"
#include "game/flow/action_button.h"

namespace qh {

class AudioSource;
class AvatarPlayer;
class Recorder;
class Speaker;
class VoiceConnection;

/// Who hears a player.
enum class VoipChannel { Everyone, Team };

enum class VoipConnectionState { NotConnected, Connecting, Connected, JoiningRoom, InRoom, LeavingRoom, Disconnecting };

/// Runs voice chat: follows the network manager from room to room, decides when the player is heard, and puts the
/// others' voices where their avatars are. It stands beside a VoiceConnection and a Recorder.
class VoipManager : public Component, public NetListener {
public:
    static constexpr int MAX_RETRY_COUNT = 3;
    static constexpr float RETRY_SECONDS = 5.0f;
    static constexpr float SILENCE_THRESHOLD_VOLUME = 0.01f;
    static constexpr std::string_view PLATFORM_ID_KEY = "PlatformID";

    static void Describe(Type<VoipManager>& type);
    /// The one that is enabled, or null.
    static Ref<VoipManager> Instance() { return instance; }

    // A request that cannot be carried out yet waits until it can.

    void Connect();
    void Disconnect();
    /// Joins or creates the room, after leaving the current one.
    void JoinRoom(std::string roomName);
    void LeaveRoom();

    VoipConnectionState ConnectionState() const { return state; }
    bool NotConnected() const { return state == VoipConnectionState::NotConnected; }
    bool Connecting() const { return state == VoipConnectionState::Connecting; }
    bool Connected() const { return state == VoipConnectionState::Connected; }
    bool JoiningRoom() const { return state == VoipConnectionState::JoiningRoom; }
    bool InRoom() const { return state == VoipConnectionState::InRoom; }
    bool LeavingRoom() const { return state == VoipConnectionState::LeavingRoom; }
    bool Disconnecting() const { return state == VoipConnectionState::Disconnecting; }
    /// Empty unless InRoom.
    std::string CurrentRoom() const;

    // The platform's own voice chat.

    /// Whether it is silenced even while the player is in a party.
    static bool SuppressActiveSystemVoip() { return suppressActiveSystemVoip; }
    static void SetSuppressActiveSystemVoip(bool suppress);
    /// The player is in a party, and would rather talk there.
    static bool UsesPartyVoip();
    /// Call it when the party changes.
    static void UpdateSystemVoipSuppression();

    // The local voice.

    static inline bool PushToTalkEnabled = false;
    static bool MuteMicrophone() { return muteMicrophone; }
    static void SetMuteMicrophone(bool mute);
    void DisableMicrophone();
    bool IsMicrophoneAvailable() const;
    bool IsCurrentlyTransmitting() const;
    /// False when the detector cannot listen now.
    bool CalibrateVoiceDetection(int milliseconds);
    std::string pushToTalkTooltipRight() const;
    std::string pushToTalkTooltipLeft() const;

    // The others' voices. A mute outlasts the room; a player without an id cannot be muted.

    void MutePlayer(const std::string& platformID);
    void MutePlayer(Ref<NetPlayer> player) { MutePlayer(GetPlayerPlatformIDStr(player)); }
    void UnmutePlayer(const std::string& platformID);
    void UnmutePlayer(Ref<NetPlayer> player) { UnmutePlayer(GetPlayerPlatformIDStr(player)); }
    bool IsPlayerMuted(const std::string& platformID) const { return mutedPlayerSet.contains(platformID); }
    bool IsPlayerMuted(Ref<NetPlayer> player) const { return IsPlayerMuted(GetPlayerPlatformIDStr(player)); }

    template <class T>
    static T GetPlayerProperty(Ref<NetPlayer> player, std::string_view key, const T& defaultValue) {
        return player ? player->Property<T>(key).value_or(defaultValue) : defaultValue;
    }
    /// Empty when the player has none.
    static std::string GetPlayerPlatformIDStr(Ref<NetPlayer> player);
    static Ref<AvatarPlayer> FindAssociatedAvatarPlayer(std::string_view platformID);

    /// Appends the report for the developer overlay.
    void LogVoipStatus(std::string& builder) const;

    Ref<VoiceConnection> voiceConnection;
    Ref<Recorder> recorder;
    std::string autoJoinRoom;  ///< joined whenever the server is reached
    ActionFlowData::ActionButton pushToTalkButtonRight = ActionFlowData::ActionButton::A;
    ActionFlowData::ActionButton pushToTalkButtonLeft = ActionFlowData::ActionButton::X;
    std::string pushToTalkTooltipRightLocKey = "ui/tooltip/to_talk";
    std::string pushToTalkTooltipLeftLocKey = "ui/tooltip/to_talk/left";
    RoomOptions roomOptions;
    bool verboseLogging = false;
    bool debugEcho = false;  ///< hear oneself
    bool pauseOnAppFocusLost = false;

private:
    struct ActiveVoiceData {
        Ref<Speaker> speaker;
        Ref<AudioSource> audioSource;
        float audioSourceVolume = 1.0f;  ///< before the player's voice level
        std::string platformID;          ///< empty until it has arrived, and then kept
        Ref<AvatarPlayer> avatarPlayer;
        bool playerMuted = false;
    };

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void OnLateFrame() override;
    void OnPause(bool paused) override;
    void OnFocus(bool focused) override;
    void Reset();
    /// Logs an error when it is not.
    bool IsInstanceFor(std::string_view operation) const;
    template <class... Args>
    static void LogVerbose(fmt::format_string<Args...> format, Args&&... args) {
        if (instance && instance->verboseLogging) Log::Info(format, std::forward<Args>(args)...);
    }

    void InternalPause();
    void InternalUnpause();
    static void RestartForSystemVoip();
    static void OnSystemVoipStateNotification();
    static bool IsSystemVoipActive() { return systemVoipStatus == SystemVoipStatus::Active; }

    void OnConnected() override;
    void OnConnectedToMaster() override;
    void OnDisconnected(DisconnectCause cause) override;
    void OnCreatedRoom() override;
    void OnCreateRoomFailed(int16_t returnCode, const std::string& message) override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(int16_t returnCode, const std::string& message) override;
    void OnJoinRandomFailed(int16_t returnCode, const std::string& message) override;
    void OnLeftRoom() override;
    /// False for a late callback of a connection that is being closed. Any other surprise gets only a warning.
    bool Accepts(std::string_view callback, bool isExpected) const;
    bool CanJoinNow() const;
    void AbandonJoin(std::string_view callback, int16_t returnCode, const std::string& message);
    void IntroduceLocalPlayer();
    void CarryOutPendingRequests();

    void UpdateRecorder();
    bool InitRecorder();
    void SetDefaultMicrophone();
    bool ShouldTransmit() const;
    std::string GetCurrentEngineMicrophone() const;
    std::string GetActiveMicrophoneName() const;
    void LogRecorderStatus(std::string& builder) const;
    void LogMicrophoneStatus(std::string& builder) const;

    void OnSpeakerLinked(Speaker& speaker);
    void OnRemoteVoiceRemoveAction(Speaker& speaker);
    void DetachSpeakers();
    void Identify(ActiveVoiceData& voice);
    void SetPlayerMuted(const std::string& platformID, bool muted);
    void UpdateVoiceLevel();
    void UpdateAudibility(const ActiveVoiceData& voice) const;

    static inline Ref<VoipManager> instance;
    static inline bool muteMicrophone = false;
    static inline bool suppressActiveSystemVoip = false;
    static inline SystemVoipStatus systemVoipStatus = SystemVoipStatus::Unknown;  ///< as last read
    static inline bool systemVoipSuppressed = false;                              ///< at our request

    VoipConnectionState state = VoipConnectionState::NotConnected;
    bool inForeground = false;
    bool pendingConnect = false;
    std::string pendingJoinRoom;
    bool pendingLeaveRoom = false;

    bool defaultMicrophoneSet = false;
    int retryCount = 0;        ///< failures in a row to start the recorder
    float retryTimer = -1.0f;  ///< game time before which there is no new attempt

    std::vector<ActiveVoiceData> activeVoiceList;
    std::set<std::string> mutedPlayerSet;
    float lastVoipMixerVolume = 1.0f;  ///< linear
    bool voipMuted = false;            ///< the player has turned voices off, and so is not heard either
};

}  // namespace qh
