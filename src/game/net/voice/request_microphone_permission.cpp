/*
 * Reads the microphone permission into a static flag on creation and again on each resume, since
 * the request itself returns no answer here.
 */
#include "game/net/voice/request_microphone_permission.h"

#include "engine/audio/microphone.h"

namespace qh {

void RequestMicrophonePermission::OnCreate() {
    HasMicrophonePermission = Microphone::HasPermission();
    if (!HasMicrophonePermission && !std::exchange(permissionRequested, true)) Microphone::RequestPermission();
}

void RequestMicrophonePermission::OnPause(bool paused) {
    if (!paused) HasMicrophonePermission = Microphone::HasPermission();
}

}  // namespace qh
