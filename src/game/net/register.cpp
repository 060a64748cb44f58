/*
 * Hands the network manager and the voice chat components to Types::Register, the user-interface
 * ones in a call of their own.
 */
#include "game/net/net_manager.h"
#include "game/net/voice/microphone_amplifier.h"
#include "game/net/voice/request_microphone_permission.h"
#include "game/net/voice/ui_avatar_voice_speaker.h"
#include "game/net/voice/ui_voice_chat_menu.h"
#include "game/net/voice/voip_manager.h"
#include "game/registration.h"

namespace qh {

void RegisterNetTypes() {
    Types::Register<NetManager, VoipManager, MicrophoneAmplifier, RequestMicrophonePermission>();
    Types::Register<UIVoiceChatMenu, UIAvatarVoiceSpeaker>();
}

}  // namespace qh
