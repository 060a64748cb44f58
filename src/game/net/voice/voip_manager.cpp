/*
 * Runs the life cycle of the one active voice manager and settles whether the game's or the
 * platform's voice chat is used. OnEnable claims the static instance, starts listening and resets
 * the connection state; OnDisable takes this apart again. A pause leaves the room and asks to join
 * it again, and a change in the platform's chat runs pause and unpause back to back as a restart.
 * UpdateSystemVoipSuppression follows these changes to bring the platform's chat into line.
 */
#include "game/net/voice/voip_manager.h"

#include "engine/base/text/format.h"
#include "engine/voice/voice_connection.h"
#include "game/app/game_settings.h"
#include "game/net/net_manager.h"
#include "game/net/voice/microphone_amplifier.h"
#include "game/net/voice/shared_microphone.h"

namespace qh {

void VoipManager::Describe(Type<VoipManager>& type) {
    QH_FIELDS(type, voiceConnection, recorder, autoJoinRoom, pushToTalkButtonRight, pushToTalkButtonLeft,
              pushToTalkTooltipRightLocKey, pushToTalkTooltipLeftLocKey, verboseLogging, debugEcho,
              pauseOnAppFocusLost);
}

void VoipManager::OnCreate() {
    // References that are already set are kept; only missing ones are looked up on the same
    // object.
    if (!recorder) recorder = GetComponent<Recorder>();
    if (!voiceConnection) voiceConnection = GetComponent<VoiceConnection>();
    if (voiceConnection) {
        voiceConnection->primaryRecorder = recorder;
        voiceConnection->OnSpeakerLinked.Subscribe(this, &VoipManager::OnSpeakerLinked);
    }

    verboseLogging = verboseLogging || GameSettings::GetBool(GameSettings::log_verbose);
    if (!verboseLogging) return;
    if (voiceConnection) voiceConnection->verboseLogging = true;
    if (recorder) recorder->verboseLogging = true;
    // These switches are static, so they stay on after this manager is gone.
    SharedMicrophone::VerboseLogging = MicrophoneAmplifier::VerboseLogging = true;
}

void VoipManager::OnEnable() {
    inForeground = true;
    const char* trouble = !voiceConnection ? "Missing required VoiceConnection component"
                          : !recorder      ? "Missing required Recorder component"
                          : instance       ? "Disabling additional VoipManager"
                                           : nullptr;
    // The instance is not this manager here, so the check in OnDisable keeps a rejected manager
    // from shutting down the active one.
    if (trouble) {
        Log::Error("[VoipManager] {}", trouble);
        return GetObject().SetActive(false);
    }
    // Must come before the calls below, since LogVerbose and UpdateSystemVoipSuppression both read
    // the instance.
    instance = this;
    LogVerbose("[VoipManager] OnEnable");
    SystemVoice::OnStatusChanged.Subscribe(this, [] { OnSystemVoipStateNotification(); });
    UpdateSystemVoipSuppression();
    voiceConnection->Client().AddListener(this);
    Reset();
}

// The order matters. Clearing inForeground first makes the suppression update near the end release
// the platform's chat, and clearing the instance last keeps LogVerbose working until then.
void VoipManager::OnDisable() {
    inForeground = false;
    if (instance != this) return;
    LogVerbose("[VoipManager] OnDisable");
    DisableMicrophone();
    if (voiceConnection) {
        Disconnect();
        voiceConnection->Client().RemoveListener(this);
    }
    if (SharedMicrophone::IsValid()) SharedMicrophone::Destroy();
    SystemVoice::OnStatusChanged.Unsubscribe(this);
    UpdateSystemVoipSuppression();
    instance = nullptr;
}

// Drops waiting requests and attached speakers, but keeps the muted players and the retry count.
void VoipManager::Reset() {
    defaultMicrophoneSet = pendingConnect = pendingLeaveRoom = false;
    pendingJoinRoom.clear();
    DetachSpeakers();
    lastVoipMixerVolume = 1.0f;
    state = VoipConnectionState::NotConnected;
}

bool VoipManager::IsInstanceFor(std::string_view operation) const {
    if (instance != this) Log::Error("[VoipManager] {} called from invalid instance", operation);
    return instance == this;
}

void VoipManager::OnPause(bool paused) {
    inForeground = !paused;
    if (instance != this) return;
    LogVerbose("[VoipManager] OnPause: {}", paused);
    paused ? InternalPause() : InternalUnpause();
    UpdateSystemVoipSuppression();
}

void VoipManager::OnFocus(bool focused) {
    if (instance != this) return;
    LogVerbose("[VoipManager] OnFocus: {}", focused);
    if (pauseOnAppFocusLost) OnPause(!focused);
}

void VoipManager::InternalPause() {
    LogVerbose("[VoipManager] InternalPause");
    DisableMicrophone();
    // Outside a room, one that is still waiting to be joined is taken instead, so a pause before
    // the join does not lose it. With neither there is nothing to return to.
    const std::string room = InRoom() ? CurrentRoom() : pendingJoinRoom;
    if (room.empty()) return;
    // The join waits for the leave, for the foreground, and for the platform to let go of the microphone.
    LeaveRoom();
    JoinRoom(room);
}

void VoipManager::InternalUnpause() {
    LogVerbose("[VoipManager] InternalUnpause");
    defaultMicrophoneSet = false;
    // A count that has reached the limit of 3 goes back to 2, which leaves room for another
    // attempt; lower counts stay. The timer of -1 lies before any game time, so that attempt need
    // not wait.
    retryCount = std::min(retryCount, MAX_RETRY_COUNT - 1);
    retryTimer = -1.0f;
}

void VoipManager::SetSuppressActiveSystemVoip(bool suppress) {
    // Setting the same value again must not restart, as that would make the player leave and
    // rejoin the room.
    if (std::exchange(suppressActiveSystemVoip, suppress) == suppress) return;
    LogVerbose("[VoipManager] SuppressActiveSystemVoip = {}", ToText(suppress));
    RestartForSystemVoip();
}

void VoipManager::OnSystemVoipStateNotification() {
    LogVerbose("[VoipManager] OnSystemVoipStateNotification");
    RestartForSystemVoip();
}

void VoipManager::RestartForSystemVoip() {
    // In the background nothing is restarted; OnPause updates the suppression when the application
    // returns.
    if (!instance || !instance->inForeground) return;
    instance->InternalPause();
    instance->InternalUnpause();
    UpdateSystemVoipSuppression();
}

bool VoipManager::UsesPartyVoip() {
    // A party id of 0 counts as being in no party.
    return !suppressActiveSystemVoip && NetManager::PlatformPartyID() != 0;
}

void VoipManager::UpdateSystemVoipSuppression() {
    LogVerbose("[VoipManager] UpdateSystemVoipSuppression");
    systemVoipStatus = SystemVoice::Status();
    const bool isSuppressed = systemVoipStatus == SystemVoipStatus::Suppressed;
    const bool isQuiet = isSuppressed || systemVoipStatus == SystemVoipStatus::Unavailable;
    const bool wanted = instance && instance->inForeground && !UsesPartyVoip();

    // When suppression is wanted, the platform is asked unless an earlier request stands and its
    // chat is quiet. So with the flag set but the status Active, it is asked again. When
    // suppression is not wanted, it is asked if either the flag or the status still says
    // suppressed.
    if (wanted ? !(systemVoipSuppressed && isQuiet) : systemVoipSuppressed || isSuppressed) {
        LogVerbose("[VoipManager] {} system VoIP ... ", wanted ? "Suppressing" : "Unsuppressing");
        SystemVoice::SetSuppressed(wanted);
        // Records what was requested, not the outcome; the status logged below was read before the
        // request.
        systemVoipSuppressed = wanted;
    }
    LogVerbose("[VoipManager] systemVoipStatus = {}, systemVoipSuppressed = {}", EnumName(systemVoipStatus),
               ToText(systemVoipSuppressed));
}

}  // namespace qh
