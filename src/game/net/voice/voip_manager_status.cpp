/*
 * Builds a plain-text report on the state of the voice chat. LogVoipStatus appends the connection,
 * recorder, microphone and active voice sections, in that order, to the caller's string and keeps
 * what is already in it. The report only reads the manager's state. The microphone names come from
 * the two helpers at the end, one of which SetDefaultMicrophone also uses for its log.
 */
#include "engine/audio/microphone.h"
#include "engine/base/text/format.h"
#include "engine/voice/voice_connection.h"
#include "game/net/voice/shared_microphone.h"
#include "game/net/voice/voip_manager.h"

namespace qh {
namespace {

template <class... Args>
void Append(std::string& builder, std::string_view format, const Args&... arguments) {
    // Placeholders are numbered from 0 and must match the arguments, since there is no fallback
    // text for a failed format.
    builder += TryFormat(format, arguments...).value();
}

}  // namespace

void VoipManager::LogVoipStatus(std::string& builder) const {
    if (!IsInstanceFor("LogVoipStatus")) return;
    builder += "\n*** VOIP ***\n";
    Append(builder, "systemVoipStatus = {0}\nsystemVoipSuppressed = {1}\ninForeground = {2}\n", systemVoipStatus,
           systemVoipSuppressed, inForeground);
    // ClientState is the client's own view and ConnectionStatus is the state kept by this class,
    // so the two can differ during a transition.
    Append(builder,
           "ClientState = {0}\nConnectionStatus = {1}\nCurrentRoom = {2}\npendingConnect = {3}\npendingJoinRoom = {4}\n"
           "pendingLeaveRoom = {5}\nPushToTalkEnabled = {6}\n",
           voiceConnection->Client().State(), state, CurrentRoom(), pendingConnect, pendingJoinRoom, pendingLeaveRoom,
           PushToTalkEnabled);
    LogRecorderStatus(builder);
    LogMicrophoneStatus(builder);

    builder += "\n*** ACTIVE VOICES ***\n";
    for (const ActiveVoiceData& voice : activeVoiceList) {
        if (!voice.speaker) continue;
        // The muted mark is read from the inactive object, so it covers both a silent voice level
        // and a mute of this one player.
        Append(builder, "{0}{1}{2}\n", voice.speaker->Name(), voice.avatarPlayer ? "" : " (unlinked)",
               voice.speaker->GetObject().IsActive() ? "" : " (muted)");
    }
}

void VoipManager::LogRecorderStatus(std::string& builder) const {
    builder += "\n*** RECORDER ***\n";
    Append(builder, "IsInitialized = {0}\nRequiresInit = {1}\nTransmitEnabled = {2}\nIsCurrentlyTransmitting = {3}\n",
           recorder->IsInitialized(), recorder->RequiresInit(), recorder->transmitEnabled, IsCurrentlyTransmitting());
    Append(builder, "VoiceDetection = {0}\n", recorder->voiceDetection);
    if (recorder->voiceDetection) {
        Append(builder, "VoiceDetectionThreshold = {0}\nVoiceDetectionCalibrating = {1}\n",
               recorder->detector.threshold, recorder->detector.IsCalibrating());
    }
    // The meter may be absent, and then both level lines are left out.
    if (const std::optional<VoiceLevel> level = recorder->LevelMeter()) {
        Append(builder, "LevelMeter.CurrentAvgAmp = {0:F4}\nLevelMeter.CurrentPeakAmp = {1:F4}\n", level->average,
               level->peak);
    }
    Append(builder, "DebugEchoMode = {0}\n", recorder->debugEcho);

    // UpdateRecorder starts the recorder only in a room, so retry details are of no use outside
    // one.
    if (!InRoom()) return;
    if (retryCount >= MAX_RETRY_COUNT) {
        Append(builder, "Initialization failed after {0} attempts\n", MAX_RETRY_COUNT);
    } else if (retryCount > 0 && retryTimer > Time::Now()) {
        // retryCount counts failures: after the first one it is 1, and the coming start is
        // reported as attempt #1.
        Append(builder, "Retry initialization attempt #{0} in {1:F3} seconds\n", retryCount, retryTimer - Time::Now());
    }
}

void VoipManager::LogMicrophoneStatus(std::string& builder) const {
    builder += "\n*** MICROPHONE ***\n";
    Append(builder, "Active Microphone = {0}\n", GetActiveMicrophoneName());
    builder += "Detected Microphones:\n";
    for (const std::string& device : Microphone::Devices()) Append(builder, "    [{0}] {1}\n", "Engine", device);
    Append(builder, "SourceType = {0}\nMicrophoneType = Engine\nEngineMicrophoneDevice = {1}\n", recorder->sourceType,
           recorder->microphoneDevice);
}

std::string VoipManager::GetCurrentEngineMicrophone() const {
    if (Microphone::Devices().empty()) return "<No Engine Microphone Detected>";
    // An empty name while devices exist is reported as the engine's default, not as a missing
    // microphone.
    return recorder->microphoneDevice.empty() ? "<Engine Default>" : recorder->microphoneDevice;
}

std::string VoipManager::GetActiveMicrophoneName() const {
    if (SharedMicrophone::Instance()) return "<Shared Microphone>";
    // defaultMicrophoneSet is false after a failed start, so no device is then reported as active.
    return IsMicrophoneAvailable() && defaultMicrophoneSet ? "[Engine] " + GetCurrentEngineMicrophone() : "<None>";
}

}  // namespace qh
