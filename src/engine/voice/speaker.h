#pragma once

#include "engine/audio/audio_source.h"
#include "engine/net/net_player.h"
#include "engine/voice/jitter_buffer.h"

namespace qh {

/// Plays one remote voice through the AudioSource beside it. A VoiceConnection makes it and destroys it; in between
/// its object may be moved anywhere. What is said while it is inactive is never heard.
class Speaker : public Component {
public:
    /// Whose voice it plays, as a member of the voice room.
    Ref<NetPlayer> Actor() const { return actor; }
    int ConcealedFrames() const { return buffer.ConcealedFrames(); }

    /// Raised just before the speaker is destroyed.
    Event<Speaker&> OnRemoteVoiceRemoved;

private:
    friend class VoiceConnection;

    void OnEnable() override;
    void OnDisable() override;

    void Receive(VoicePacket packet);
    void Feed();

    Ref<NetPlayer> actor;
    uint8_t voice = 0;
    JitterBuffer buffer;
    std::shared_ptr<AudioStream> stream = std::make_shared<AudioStream>();
};

}  // namespace qh
