/*
 * Decides each frame whether the local microphone is captured and sent to the voice room. OnFrame
 * first settles connection requests, then lets UpdateRecorder choose a device and start the
 * recorder, and last opens or closes transmission, so that this gate sees the recorder as it is
 * after the update. UpdateRecorder repeats a failed start with a delay and a limit, kept in
 * retryTimer and retryCount. Muting stops the recorder from outside that loop.
 */
#include "engine/audio/microphone.h"
#include "engine/base/text/text.h"
#include "engine/voice/recorder.h"
#include "engine/xr/headset.h"
#include "game/app/game_manager.h"
#include "game/app/localization.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/general/on_button.h"
#include "game/net/voice/request_microphone_permission.h"
#include "game/net/voice/shared_microphone.h"
#include "game/net/voice/voip_manager.h"

namespace qh {
namespace {

/// The headset's own if there is one, else the first; empty without any.
std::string PreferredMicrophone() {
    const std::vector<std::string> devices = Microphone::Devices();
    for (const std::string& name : devices) {
        // The first match in device order wins: "Webcam", "Headset Mic" gives "Headset Mic", while
        // "Webcam", "Desk" falls through to "Webcam".
        if (Contains(name, "Tethered") || Contains(name, "Headset")) return name;
    }
    return devices.empty() ? "" : devices.front();
}

}  // namespace

void VoipManager::OnFrame() {
    if (instance != this) return;
    CarryOutPendingRequests();
    UpdateRecorder();
    // InitRecorder leaves transmission off, so a recorder started just above is opened here in the
    // same frame if the conditions allow it.
    recorder->transmitEnabled = IsMicrophoneAvailable() && ShouldTransmit();
    if (const Ref<AvatarPlayer> avatar = AvatarPlayer::GetLocalAvatar())
        avatar->SetIsTalking(IsCurrentlyTransmitting());
}

bool VoipManager::ShouldTransmit() const {
    if (!InRoom() || voipMuted || !Headset::HasInputFocus() || !Headset::IsUserPresent()) return false;
    // Without push-to-talk the microphone is open. A calibration holds it open too, so the player
    // need not keep the button down meanwhile.
    if (!PushToTalkEnabled || (recorder->voiceDetection && recorder->detector.IsCalibrating())) return true;
    // The talk button is on the hand that does not steer.
    const bool onRight = GameManager::IsLocomotionOnLeftHand();
    return ActionFlowData::OnButton::IsPressed(onRight ? pushToTalkButtonRight : pushToTalkButtonLeft);
}

void VoipManager::UpdateRecorder() {
    if (!InRoom()) return;
    if (std::exchange(recorder->debugEcho, debugEcho) != debugEcho) {
        LogVerbose("[VoipManager] debugEcho = {}", debugEcho ? "True" : "False");
    }
    if (!RequestMicrophonePermission::HasMicrophonePermission || muteMicrophone || IsMicrophoneAvailable()) return;
    if (!suppressActiveSystemVoip && IsSystemVoipActive()) return;
    // A retryTimer of -1 lies in the past and so means no wait.
    if (retryCount >= MAX_RETRY_COUNT || retryTimer > Time::Now()) return;

    SetDefaultMicrophone();
    if (defaultMicrophoneSet && InitRecorder()) {
        retryCount = 0;
        retryTimer = -1.0f;
        return;
    }
    // Forgetting the choice makes the next attempt pick a device again, perhaps one that was
    // plugged in since.
    defaultMicrophoneSet = false;
    ++retryCount;
    retryTimer = Time::Now() + RETRY_SECONDS;
}

bool VoipManager::InitRecorder() {
    // Read before Init, which may change the answer, so that the log texts fit.
    const bool again = recorder->IsInitialized();
    LogVerbose("[VoipManager] {} recorder ...", again ? "Reinitializing" : "Initializing");
    recorder->reactOnSystemChanges = true;
    recorder->transmitEnabled = false;
    recorder->Init();
    if (recorder->IsInitialized()) return true;
    Log::Error("[VoipManager] Failed to {} recorder", again ? "reinitialize" : "initialize");
    return false;
}

void VoipManager::SetDefaultMicrophone() {
    if (defaultMicrophoneSet) return;
    LogVerbose("[VoipManager] SetDefaultMicrophone");
    if (SharedMicrophone::IsPlatformSupported()) {
        // Returning with defaultMicrophoneSet still false makes UpdateRecorder count this as a
        // failed attempt.
        if (!SharedMicrophone::Create()) return;
        recorder->sourceType = Recorder::InputSourceType::Factory;
        recorder->inputFactory = [] { return std::make_unique<SharedMicrophone>(); };
    } else {
        recorder->sourceType = Recorder::InputSourceType::Microphone;
        recorder->inputFactory = nullptr;
    }
    recorder->microphoneDevice = PreferredMicrophone();
    defaultMicrophoneSet = true;

    if (!verboseLogging) return;
    Log::Info("[VoipManager] SharedMicrophone is {}", SharedMicrophone::IsValid() ? "enabled" : "disabled");
    Log::Info("[VoipManager] Default engine microphone: {}", GetCurrentEngineMicrophone());
}

// Only a change to muted acts at once; unmuting merely lets UpdateRecorder start the recorder
// again if it is not available.
void VoipManager::SetMuteMicrophone(bool mute) {
    const bool changed = std::exchange(muteMicrophone, mute) != mute;
    if (changed && mute && instance) instance->DisableMicrophone();
}

void VoipManager::DisableMicrophone() {
    if (!recorder) return;
    recorder->StopRecording();
    recorder->transmitEnabled = false;
}

bool VoipManager::IsMicrophoneAvailable() const {
    return recorder && recorder->IsInitialized() && !recorder->RequiresInit();
}

bool VoipManager::IsCurrentlyTransmitting() const {
    return recorder && recorder->IsCurrentlyTransmitting();
}

// Returns whether a calibration was started. transmitEnabled must already be set, so with
// push-to-talk the button has to be down at the start.
bool VoipManager::CalibrateVoiceDetection(int milliseconds) {
    if (!InRoom() || !recorder || !recorder->IsRecording() || !recorder->transmitEnabled) return false;
    if (!recorder->voiceDetection || recorder->detector.IsCalibrating()) return false;
    recorder->detector.Calibrate(milliseconds);
    return true;
}

std::string VoipManager::pushToTalkTooltipRight() const {
    return Localization::GetLocalizedText(pushToTalkTooltipRightLocKey);
}

std::string VoipManager::pushToTalkTooltipLeft() const {
    return Localization::GetLocalizedText(pushToTalkTooltipLeftLocKey);
}

}  // namespace qh
