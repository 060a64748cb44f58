#pragma once

#include "engine/audio/sound_emitter.h"

namespace qh {

enum class MusicCommand { Intro, BaseLayer, TensionLayer, ActionLayer, Stop };
enum class MusicLayer { Intro, BaseLayer, TensionLayer, ActionLayer };

/// Plays a piece as four layers of one length. Two emitters take turns, so that each layer fades in in step with the
/// one before. The static functions act on the manager that was created last.
class MusicManager : public Component {
public:
    using Track = std::shared_ptr<AudioClip>;

    static void Describe(Type<MusicManager>& type);

    static bool IsLoaded() { return bool(theMusicManager); }

    /// A layer that has no track, or is the one being heard, changes nothing.
    static void PlayLayer(MusicLayer layer);
    static void PlayCommand(MusicCommand cmd);

    /// These four change what the next command plays, and leave alone what is playing.
    static void InitTracks(Track intro, Track base, Track tension, Track action);
    static void InitTracks(Track intro, Track base, Track tension, Track action, float volume, float crossFadeSecs);
    static void UpdateFromLoadedScene(Ref<MusicManager> other);
    /// Back to the tracks of the first manager.
    static void ResetDefaultTracks();

    bool autoStartIntro = true;
    Track introTrack, baseLayerTrack, tensionLayerTrack, actionLayerTrack;
    Ref<SoundEmitter> mainTrack, altTrack;
    MixerGroup musicMixerGroup;
    float musicVolume = 1.0f;        ///< at 0 a layer is loaded and stays paused
    float crossFadeTimeSecs = 3.0f;  ///< a stop takes half of it

private:
    void OnCreate() override;
    void OnStart() override;

    /// Logs an error when there is none.
    static bool RequireManager();
    Track TrackOf(MusicLayer layer) const;
    void CrossFadeTo(const Track& clip);
    void Stop();

    static inline Ref<MusicManager> theMusicManager;
    static inline Track defaultIntroTrack, defaultBaseLayerTrack, defaultTensionLayerTrack, defaultActionLayerTrack;

    Ref<SoundEmitter> lastPlayingTrack;
    bool stopped = false;  ///< the last emitter still holds its clip, and may still be fading
};

}  // namespace qh
