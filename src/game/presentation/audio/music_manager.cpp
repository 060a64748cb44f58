/*
 * Plays one music layer at a time and cross-fades to the next on two emitters that swap roles. The
 * static functions forward to the registered manager, and the layer commands end in CrossFadeTo.
 * There lastPlayingTrack tells which emitter is in use, and stopped tells whether its clip still
 * counts as being heard. The first manager's tracks are kept as defaults, so that a scene can
 * bring its own and ResetDefaultTracks can undo that.
 */
#include "game/presentation/audio/music_manager.h"

namespace qh {

void MusicManager::Describe(Type<MusicManager>& type) {
    QH_FIELDS(type, autoStartIntro, introTrack, baseLayerTrack, tensionLayerTrack, actionLayerTrack, mainTrack,
              altTrack, musicMixerGroup, musicVolume, crossFadeTimeSecs);
}

void MusicManager::PlayLayer(MusicLayer layer) {
    if (RequireManager()) theMusicManager->CrossFadeTo(theMusicManager->TrackOf(layer));
}

void MusicManager::PlayCommand(MusicCommand cmd) {
    // The cast relies on both enums listing the four layers in the same order, with Stop last. A
    // new layer must go into both at the same position.
    if (cmd != MusicCommand::Stop) return PlayLayer(static_cast<MusicLayer>(cmd));
    if (RequireManager()) theMusicManager->Stop();
}

void MusicManager::InitTracks(Track intro, Track base, Track tension, Track action) {
    if (!RequireManager()) return;
    theMusicManager->introTrack = std::move(intro);
    theMusicManager->baseLayerTrack = std::move(base);
    theMusicManager->tensionLayerTrack = std::move(tension);
    theMusicManager->actionLayerTrack = std::move(action);
}

void MusicManager::InitTracks(Track intro, Track base, Track tension, Track action, float volume, float crossFadeSecs) {
    // Checked here as well, since the shorter overload returns without telling and the lines after
    // it need a manager.
    if (!RequireManager()) return;
    InitTracks(std::move(intro), std::move(base), std::move(tension), std::move(action));
    theMusicManager->musicVolume = volume;
    theMusicManager->crossFadeTimeSecs = crossFadeSecs;
}

void MusicManager::UpdateFromLoadedScene(Ref<MusicManager> other) {
    if (!IsLoaded() || !other) return;
    theMusicManager->autoStartIntro = other->autoStartIntro;
    // Passes copies, so the other manager keeps its tracks.
    InitTracks(other->introTrack, other->baseLayerTrack, other->tensionLayerTrack, other->actionLayerTrack,
               other->musicVolume, other->crossFadeTimeSecs);
}

void MusicManager::ResetDefaultTracks() {
    // Restores the tracks only; volume and cross-fade time stay as last set.
    if (IsLoaded())
        InitTracks(defaultIntroTrack, defaultBaseLayerTrack, defaultTensionLayerTrack, defaultActionLayerTrack);
}

void MusicManager::OnCreate() {
    // Must come before this manager registers itself. A manager created while another is
    // registered takes its place but leaves the defaults alone.
    if (!IsLoaded()) {
        defaultIntroTrack = introTrack;
        defaultBaseLayerTrack = baseLayerTrack;
        defaultTensionLayerTrack = tensionLayerTrack;
        defaultActionLayerTrack = actionLayerTrack;
    }
    theMusicManager = this;
}

void MusicManager::OnStart() {
    for (const Ref<SoundEmitter>& emitter : {mainTrack, altTrack}) {
        if (!emitter) continue;
        emitter->GetObject().SetActive(true);
        emitter->output = musicMixerGroup;
        emitter->bypassReverb = true;
    }
    if (autoStartIntro) PlayLayer(MusicLayer::Intro);
}

bool MusicManager::RequireManager() {
    if (!IsLoaded()) Log::Error("[MusicManager] There is no active instance of the music manager!");
    return IsLoaded();
}

MusicManager::Track MusicManager::TrackOf(MusicLayer layer) const {
    switch (layer) {
        case MusicLayer::Intro: return introTrack;
        case MusicLayer::BaseLayer: return baseLayerTrack;
        case MusicLayer::TensionLayer: return tensionLayerTrack;
        case MusicLayer::ActionLayer: return actionLayerTrack;
    }
    // Reached only by a value outside the enum; CrossFadeTo ignores a null track.
    return nullptr;
}

void MusicManager::CrossFadeTo(const Track& clip) {
    if (!clip || !mainTrack || !altTrack) return;
    // At first lastPlayingTrack is null, so the first layer goes to mainTrack, the second to
    // altTrack, the third to mainTrack again.
    const bool mainWasLast = lastPlayingTrack == mainTrack;
    SoundEmitter& next = mainWasLast ? *altTrack : *mainTrack;
    SoundEmitter& other = mainWasLast ? *mainTrack : *altTrack;
    // The layer is already being heard. After a stop the same clip may start again, on the other
    // emitter.
    if (other.clip == clip && !stopped) return;

    next.clip = clip;
    next.pitch = 1.0f;
    next.loop = true;
    next.mute = false;
    // Clamped, so that a negative volume becomes exactly 0 and meets the pause test below.
    const float volume = Clamp01(musicVolume);
    if (other.IsPlaying() && volume > 0.0f) {
        next.FadeInStepWith(other, crossFadeTimeSecs, volume);
    } else {
        next.FadeIn(crossFadeTimeSecs, volume);
        if (volume == 0.0f) next.Pause();
    }
    // Comes after the new layer has started, which needs this one still playing to get in step
    // with it.
    if (other.IsPlaying()) other.FadeOut(crossFadeTimeSecs);
    lastPlayingTrack = next;
    stopped = false;
}

// Keeps lastPlayingTrack, so the next layer takes the other emitter and does not cut this fade.
// With the default of 3 seconds the fade lasts 1.5.
void MusicManager::Stop() {
    stopped = true;
    if (lastPlayingTrack && lastPlayingTrack->IsPlaying()) lastPlayingTrack->FadeOut(crossFadeTimeSecs * 0.5f);
}

}  // namespace qh
