/*
 * Keeps an activeVoiceList entry for each linked remote voice and plays it from the matching
 * player's avatar. OnSpeakerLinked adds the entries, and the removal of a voice or the end of the
 * room drops them. OnLateFrame refreshes the volume, fills in missing ids and avatars through
 * Identify, and moves the speakers. Mutes are stored by platform id, apart from the voices, so a
 * player can be muted before a voice is linked.
 */
#include "engine/audio/audio.h"
#include "engine/voice/speaker.h"
#include "game/avatar/avatar_player.h"
#include "game/net/voice/peer_name.h"
#include "game/net/voice/voip_manager.h"

namespace qh {

std::string VoipManager::GetPlayerPlatformIDStr(Ref<NetPlayer> player) {
    return GetPlayerProperty<std::string>(player, PLATFORM_ID_KEY, "");
}

Ref<AvatarPlayer> VoipManager::FindAssociatedAvatarPlayer(std::string_view platformID) {
    // Without this, an unknown id would match an avatar whose owner has no id yet, as both are
    // empty.
    if (platformID.empty()) return nullptr;
    return AvatarPlayer::allPlayers.Find([&](Ref<AvatarPlayer> avatar) {
        return avatar && GetPlayerPlatformIDStr(avatar->OwnerPlayer()) == platformID;
    });
}

void VoipManager::OnSpeakerLinked(Speaker& speaker) {
    const Ref<NetPlayer> actor = speaker.Actor();
    if (!actor) return Log::Error("[VoipManager] OnSpeakerLinked: Null speaker actor");
    const Ref<AudioSource> source = speaker.GetComponent<AudioSource>();
    if (!source) return Log::Error("[VoipManager] OnSpeakerLinked: Null speaker audio source");

    Object& object = speaker.GetObject();
    object.SetName(actor->Nickname().empty() ? fmt::format("Speaker for voice actor id {}", actor->ActorNumber())
                                             : "Speaker for " + PeerName(actor->Nickname()));
    object.SetParent(nullptr);
    speaker.OnRemoteVoiceRemoved.Subscribe(this, &VoipManager::OnRemoteVoiceRemoveAction);

    // The volume is stored before it is scaled, as the base for later level changes. The reference
    // may be used only until the list changes again.
    ActiveVoiceData& voice = activeVoiceList.emplace_back(speaker, source, source->volume);
    source->volume *= lastVoipMixerVolume;
    Identify(voice);
    UpdateAudibility(voice);
    LogVerbose("[VoipManager] Added '{}'", object.Name());
}

void VoipManager::OnRemoteVoiceRemoveAction(Speaker& speaker) {
    if (std::erase_if(activeVoiceList, [&](const ActiveVoiceData& voice) { return voice.speaker == &speaker; }) > 0) {
        LogVerbose("[VoipManager] Removed '{}'", speaker.Name());
    }
}

void VoipManager::DetachSpeakers() {
    for (const ActiveVoiceData& voice : activeVoiceList) {
        if (voice.speaker) voice.speaker->OnRemoteVoiceRemoved.Unsubscribe(this);
    }
    activeVoiceList.clear();
}

// Both the id and the avatar may arrive after the voice.
void VoipManager::Identify(ActiveVoiceData& voice) {
    // An empty id means not known yet, so this repeats until it is there; from then on mute
    // changes arrive through SetPlayerMuted.
    if (voice.platformID.empty()) {
        voice.platformID = GetPlayerPlatformIDStr(voice.speaker->Actor());
        voice.playerMuted = IsPlayerMuted(voice.platformID);
        if (voice.playerMuted) UpdateAudibility(voice);
    }
    if (!voice.avatarPlayer) voice.avatarPlayer = FindAssociatedAvatarPlayer(voice.platformID);
}

void VoipManager::UpdateAudibility(const ActiveVoiceData& voice) const {
    if (voice.speaker) voice.speaker->GetObject().SetActive(!voipMuted && !voice.playerMuted);
}

void VoipManager::OnLateFrame() {
    if (instance != this) return;
    if (!InRoom()) DetachSpeakers();
    UpdateVoiceLevel();

    for (ActiveVoiceData& voice : activeVoiceList) {
        if (!voice.speaker || !voice.audioSource) continue;
        Identify(voice);
        // Until the avatar is found, the voice sounds from the listener's own position.
        const Ref<Object> mouth = voice.avatarPlayer ? voice.avatarPlayer->GetObject() : Audio::Listener();
        if (mouth) voice.speaker->GetObject().SetPose(mouth->Position(), mouth->Rotation());
    }
}

void VoipManager::UpdateVoiceLevel() {
    // Decibels to a linear factor: 0 dB gives 1, -20 dB gives 0.1, and +6 dB would give about 2
    // but is clamped to 1.
    const float level = Clamp01(std::pow(10.0f, Mixer::Parameter("voipVolume") / 20.0f));
    // Must be set before UpdateAudibility reads it below.
    voipMuted = level <= SILENCE_THRESHOLD_VOLUME;
    if (std::exchange(lastVoipMixerVolume, level) == level) return;

    for (const ActiveVoiceData& voice : activeVoiceList) {
        if (!voice.audioSource) continue;
        // Scaled from the stored base, so changes do not add up: a base of 0.8 plays at 0.4 on
        // level 0.5, and at 0.8 again on level 1.
        if (!voice.audioSource->output) voice.audioSource->volume = voice.audioSourceVolume * level;
        UpdateAudibility(voice);
    }
}

void VoipManager::MutePlayer(const std::string& platformID) {
    if (!IsInstanceFor("MutePlayer") || platformID.empty()) return;
    // Inserting an id that is already there reports false, so a repeated mute does nothing.
    if (mutedPlayerSet.insert(platformID).second) SetPlayerMuted(platformID, true);
}

void VoipManager::UnmutePlayer(const std::string& platformID) {
    if (IsInstanceFor("UnmutePlayer") && mutedPlayerSet.erase(platformID) > 0) SetPlayerMuted(platformID, false);
}

void VoipManager::SetPlayerMuted(const std::string& platformID, bool muted) {
    for (ActiveVoiceData& voice : activeVoiceList) {
        if (voice.platformID != platformID) continue;
        voice.playerMuted = muted;
        UpdateAudibility(voice);
        LogVerbose("[VoipManager] {} player {}", muted ? "Muted" : "Unmuted", platformID);
    }
}

}  // namespace qh
