#pragma once

#include "engine/audio/audio_source.h"
#include "engine/audio/sound.h"

namespace qh {

/// Now and then plays one of its clips on the object's audio source.
class SoundListPlayer : public Component {
public:
    static void Describe(Type<SoundListPlayer>& type);

    std::vector<std::shared_ptr<AudioClip>> SoundList;
    float IntervalMin = 0.0f, IntervalMax = 0.0f;  ///< seconds
    float PitchMin = 0.0f, PitchMax = 0.0f;
    float VolumeMin = 0.0f, VolumeMax = 0.0f;

private:
    void OnCreate() override;
    void OnStart() override;
    Routine KeepPlaying(Ref<AudioSource> source);
};

/// Plays an impact when its object changes direction.
class AudioBounceTrigger : public Component {
public:
    struct SoundEntry {
        static void Describe(Type<SoundEntry>& type);

        SoundRef Sound;
        float VelocityThreshold = 0.0f;  ///< metres a frame
    };

    static void Describe(Type<AudioBounceTrigger>& type);

    /// The one with the highest threshold below the speed plays.
    std::vector<SoundEntry> SoundEntries;

private:
    void OnCreate() override;
    void OnLateFrame() override;
    void PlayImpact(float speed) const;

    Vec3 prevPosition = kZero;
    Vec3 prevVelocity = kZero;  ///< metres a frame
};

/// Switches the mixer to a snapshot while the local player stands in its volume.
class AudioSnapshotTrigger : public Component {
public:
    static void Describe(Type<AudioSnapshotTrigger>& type);

    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    MixerSnapshot audioMixerSnapshot;

private:
    void OnCreate() override;

    bool activated = false;
    MixerSnapshot previousSnapshot;
};

/// Sets the master volume as its scene starts.
class StartingAudioVolume : public Component {
public:
    static void Describe(Type<StartingAudioVolume>& type);

    float startingVolume = 1.0f;

private:
    void OnCreate() override;
};

}  // namespace qh
