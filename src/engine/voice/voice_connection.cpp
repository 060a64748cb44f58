/*
 * Links the voice room to recorders and speakers. Each player publishes the number of its current
 * voice as a property, and speakers are made and removed to match those properties, while the
 * speech itself comes as events. Receive dispatches messages, matches the speakers and then feeds
 * them; Send publishes the number, transmits and flushes. Callbacks can change the lists during
 * any of this, so the loops go by index and test what they find.
 */
#include "engine/voice/voice_connection.h"

namespace qh {
namespace {

std::vector<Ref<VoiceConnection>> enabledConnections;

void ForEachConnection(void (VoiceConnection::*step)()) {
    for (size_t i = 0; i < enabledConnections.size(); ++i) {
        // A copy of the Ref, because the step may enable or disable connections and so change the
        // vector.
        const Ref<VoiceConnection> connection = enabledConnections[i];
        Guarded(connection, [&] { (*connection.*step)(); });
    }
}

Speaker& MakePlainSpeaker(Object& parent) {
    Object& object = Object::Create("Speaker", parent);
    object.AddComponent<AudioSource>();
    return object.AddComponent<Speaker>();
}

}  // namespace

void VoiceConnection::Describe(Type<VoiceConnection>& type) {
    QH_FIELDS(type, primaryRecorder, speakerTemplate);
}

void VoiceConnection::ReceiveAll() {
    ForEachConnection(&VoiceConnection::Receive);
}

void VoiceConnection::SendAll() {
    ForEachConnection(&VoiceConnection::Send);
}

void VoiceConnection::OnEnable() {
    enabledConnections.push_back(this);
    client.AddListener(this);
}

void VoiceConnection::OnDisable() {
    std::erase(enabledConnections, this);
    client.Drop();
}

void VoiceConnection::OnLeftRoom() {
    // Outside a room VoiceOf gives nothing for any player, so this removes the speakers.
    MatchSpeakersToVoices();
}

void VoiceConnection::OnEvent(uint8_t code, const Value& content, const CallInfo& info) {
    const Bytes* bytes = code == VoicePacket::kEventCode ? content.If<Bytes>() : nullptr;
    const Ref<Speaker> speaker = SpeakerOf(info.sender);
    // Speech from a player without a speaker is dropped. Speaker::Receive also drops packets that
    // carry another voice's number.
    if (!bytes || !speaker) return;
    if (std::optional<VoicePacket> packet = VoicePacket::Decode(*bytes)) speaker->Receive(std::move(*packet));
}

void VoiceConnection::Receive() {
    // Dispatching comes first, so that packets which have just arrived are in the buffers before
    // Feed draws on them.
    client.Dispatch();
    // Once a frame and not for each message, so that a peer cannot have speakers made at the rate at which it sends.
    MatchSpeakersToVoices();
    for (size_t i = 0; i < speakers.size(); ++i) {
        if (speakers[i]) speakers[i]->Feed();
    }
}

void VoiceConnection::Send() {
    const std::optional<uint8_t> voice = primaryRecorder ? primaryRecorder->VoiceNumber() : std::nullopt;
    // The property is set only when it differs from the recorder's voice; an empty Value stands
    // for no voice. This precedes Transmit, so that a voice is announced before its speech.
    if (voice != client.LocalPlayer().Property<uint8_t>(VoicePacket::kVoiceProperty)) {
        client.SetPlayerProperties({{std::string(VoicePacket::kVoiceProperty), voice ? Value(*voice) : Value()}});
    }
    if (primaryRecorder) primaryRecorder->Transmit(client);
    client.Flush();
}

std::optional<uint8_t> VoiceConnection::VoiceOf(Ref<NetPlayer> player) const {
    // A speaker may outlast its player's stay, so the player must still be found in the room.
    if (!player || !client.InRoom() || !client.FindPlayer(player->ActorNumber())) return std::nullopt;
    // One's own voice is played only when the recorder asks the server for an echo.
    if (player->IsLocal() && !(primaryRecorder && primaryRecorder->debugEcho)) return std::nullopt;
    return player->Property<uint8_t>(VoicePacket::kVoiceProperty);
}

Ref<Speaker> VoiceConnection::SpeakerOf(Ref<NetPlayer> player) const {
    const auto found = std::ranges::find_if(speakers, [&](Ref<Speaker> one) { return one && one->actor == player; });
    return found == speakers.end() ? nullptr : *found;
}

// Handlers may leave the room, so both lists are walked by index.
void VoiceConnection::MatchSpeakersToVoices() {
    // A speaker destroyed from elsewhere leaves a null Ref behind.
    std::erase(speakers, nullptr);
    // Goes backwards because Unlink removes entries, and checks the bound again because a handler
    // may have removed more.
    for (size_t i = speakers.size(); i-- > 0;) {
        const Ref<Speaker> speaker = i < speakers.size() ? speakers[i] : nullptr;
        // When a player's voice changes from 4 to 5, the old speaker goes here and the loop below
        // makes a new one, with an empty buffer and a fresh decoder.
        if (speaker && VoiceOf(speaker->actor) != speaker->voice) Unlink(*speaker);
    }
    for (size_t i = 0; i < client.Players().size(); ++i) {
        const Ref<NetPlayer> player = client.Players()[i];
        if (const std::optional<uint8_t> voice = VoiceOf(player); voice && !SpeakerOf(player)) Link(*player, *voice);
    }
}

void VoiceConnection::Link(NetPlayer& player, uint8_t voice) {
    const Ref<Object> parent = GetObject();
    Speaker& speaker = speakerTemplate ? *Instantiate(*speakerTemplate, parent) : MakePlainSpeaker(*parent);
    speaker.actor = player;
    speaker.voice = voice;
    // Listed before the event is raised, so that a handler which causes another match finds this
    // speaker and no second one is made.
    speakers.push_back(speaker);
    if (verboseLogging) Log::Info("[VoiceConnection] Voice {} of actor {} has begun", voice, player.ActorNumber());
    OnSpeakerLinked.Raise(speaker);
}

void VoiceConnection::Unlink(Speaker& speaker) {
    // Off the list first, so that a handler which causes another match cannot unlink it twice.
    std::erase(speakers, &speaker);
    Destroy(speaker.GetObject());
    speaker.OnRemoteVoiceRemoved.Raise(speaker);
}

}  // namespace qh
