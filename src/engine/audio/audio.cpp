/*
 * Registers the sound components and steps all audio once a frame in the draw phase. The listener
 * is placed first, then the mixer, the sounds and the audio sources advance by the same unscaled
 * time.
 */
#include "engine/audio/audio.h"

#include "engine/audio/ambience_emitter.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/internal/device.h"
#include "engine/audio/internal/steps.h"
#include "engine/audio/lip_sync_player.h"
#include "engine/audio/sound_emitter.h"
#include "engine/scene/frame.h"
#include "engine/scene/time.h"

namespace qh {
namespace {

float masterVolume = 1.0f;

void StepAudio() {
    // Sound keeps its pace in slow motion and in a pause.
    const float secs = Time::UnscaledDelta();
    // Only the placing needs a device; the steps below run without one, too.
    if (const Ref<Object> listener = Audio::Listener(); listener && AudioDevice::IsOpen()) {
        AudioDevice::PlaceListener(listener->Position(), listener->Rotation());
    }
    StepMixer(secs);
    StepSounds(secs);
    AudioSource::StepAll(secs);
}

}  // namespace

void InstallAudio() {
    Types::Register<AudioListener, AudioSource, SpatialAudioSource, SoundEmitter, AmbienceEmitter, LipSyncPlayer>();
    Frame::Add(Phase::Draw, StepAudio);
}

float Audio::MasterVolume() {
    return masterVolume;
}

void Audio::SetMasterVolume(float volume) {
    // Values outside 0 to 1 are pulled to the nearer end, so 1.5 is stored as 1.
    masterVolume = Clamp01(volume);
}

}  // namespace qh
