#pragma once

#include "engine/net/room_client.h"
#include "engine/voice/recorder.h"
#include "engine/voice/speaker.h"

namespace qh {

/// The second connection to the server, with rooms of its own. In a room it sends its recorder's voice, and keeps a
/// Speaker for each voice of the others. Disabling it ends the connection.
class VoiceConnection : public Component, public NetListener {
public:
    static void Describe(Type<VoiceConnection>& type);
    /// The engine's frame steps.
    static void ReceiveAll();
    static void SendAll();

    /// Connect, join and listen through this.
    RoomClient& Client() { return client; }

    Ref<Recorder> primaryRecorder;
    Ref<Speaker> speakerTemplate;  ///< without one, a speaker is a plain AudioSource
    bool verboseLogging = false;
    /// A new speaker, a child of this object. Never raised before OnJoinedRoom.
    Event<Speaker&> OnSpeakerLinked;

private:
    void OnEnable() override;
    void OnDisable() override;
    void OnLeftRoom() override;
    void OnEvent(uint8_t code, const Value& content, const CallInfo& info) override;

    void Receive();
    void Send();
    /// The number of the voice that is to be heard from this player.
    std::optional<uint8_t> VoiceOf(Ref<NetPlayer> player) const;
    Ref<Speaker> SpeakerOf(Ref<NetPlayer> player) const;
    void MatchSpeakersToVoices();
    void Link(NetPlayer& player, uint8_t voice);
    void Unlink(Speaker& speaker);

    RoomClient client{protocol::ServiceKind::Voice};
    std::vector<Ref<Speaker>> speakers;
};

}  // namespace qh
