/*
 * Registers the voice components and hooks receiving into the network dispatch phase and sending
 * into the network send phase.
 */
#include "engine/voice/voice.h"

#include "engine/scene/frame.h"
#include "engine/voice/voice_connection.h"

namespace qh {

void InstallVoice() {
    Types::Register<VoiceConnection, Recorder, Speaker>();
    Frame::Add(Phase::NetworkDispatch, VoiceConnection::ReceiveAll);
    Frame::Add(Phase::NetworkSend, VoiceConnection::SendAll);
}

}  // namespace qh
