/*
 * Owns the one OpenAL output, either the speakers or a loopback that renders on demand, and lets
 * each voice play through a source on it. The output must be open before a DeviceVoice is made,
 * since OpenAL calls act on the current context. Sound takes two ways in: a clip is uploaded once
 * to a buffer that it keeps, while streamed samples get a new buffer at each Queue, which Unplayed
 * takes back once it has been played.
 */
#include "engine/audio/internal/device.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/base/text/log.h"

namespace qh {
namespace {

constexpr int kMaxSources = 128;

struct Output {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool isLoopback = false;
    ALuint muffle = 0;
    ALuint reflections = 0;
} output;

bool usesHardware = false;

/// OpenAL's world is right-handed.
Vec3 ToDevice(Vec3 v) {
    // Mirrors z, so (1, 2, 3) becomes (1, 2, -3). Positions and the listener's axes must both pass
    // through here to agree.
    return {v.x, v.y, -v.z};
}

void CreateEffects() {
    alGenFilters(1, &output.muffle);
    alFilteri(output.muffle, AL_FILTER_TYPE, AL_FILTER_LOWPASS);

    ALuint room = 0;
    alGenEffects(1, &room);
    alEffecti(room, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    alEffectf(room, AL_REVERB_DECAY_TIME, 0.5f);
    alEffectf(room, AL_REVERB_REFLECTIONS_GAIN, 0.6f);
    alEffectf(room, AL_REVERB_LATE_REVERB_GAIN, 0.2f);
    alGenAuxiliaryEffectSlots(1, &output.reflections);
    alAuxiliaryEffectSloti(output.reflections, AL_EFFECTSLOT_EFFECT, ALint(room));
    // The slot has taken its own copy of the effect, so the effect itself can go.
    alDeleteEffects(1, &room);
}

// The slot goes while its context is still current. The context must then be released before it is
// destroyed, and the device closes last.
void Close() {
    alDeleteAuxiliaryEffectSlots(1, &output.reflections);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(output.context);
    alcCloseDevice(output.device);
    // This makes IsOpen false, so that voices and clips destroyed later during exit make no OpenAL
    // calls.
    output = {};
}

// Takes over the device, and closes it if no context can be made for it.
bool Open(ALCdevice* device, std::vector<ALCint> attributes) {
    if (!device) return false;
    // OpenAL reads keys and values in pairs up to a single 0, so callers pass theirs without an
    // end mark and these go last.
    attributes.insert(attributes.end(),
                      {ALC_FREQUENCY, Audio::kSampleRate, ALC_HRTF_SOFT, ALC_TRUE, ALC_MONO_SOURCES, kMaxSources, 0});
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context) {
        alcCloseDevice(device);
        return false;
    }
    alcMakeContextCurrent(context);
    // Resets the remaining members, so it must come before CreateEffects stores its ids and before
    // OpenLoopback sets its flag.
    output = {device, context};
    // We work out the fall-off ourselves, so that it can be read without a device.
    alDistanceModel(AL_NONE);
    CreateEffects();
    std::atexit(Close);
    return true;
}

}  // namespace

bool Audio::OpenSpeakers() {
    // Set ahead of any result, because Microphone picks the real or the simulated kind by this
    // flag and not by whether speakers were found.
    usesHardware = true;
    if (AudioDevice::IsOpen()) return true;
    {
        // The block ends the hush before the warning, which would vanish too if the log writes to
        // stderr.
        const AudioDevice::Hush hush;
        if (Open(alcOpenDevice(nullptr), {})) return true;
    }
    Log::Warning("No sound device was found: playing without sound.");
    return false;
}

bool Audio::OpenLoopback() {
    // An open output is never replaced: if it is the speakers, the answer is false.
    if (AudioDevice::IsOpen()) return output.isLoopback;
    const AudioDevice::Hush hush;
    const bool opened = Open(alcLoopbackOpenDeviceSOFT(nullptr),
                             {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT});
    output.isLoopback = opened;
    return opened;
}

void Audio::RenderLoopback(std::span<Vec2> frames) {
    // One Vec2 is one stereo frame of floats, the format that OpenLoopback asks for. Without a
    // loopback the frames stay untouched.
    if (output.isLoopback) alcRenderSamplesSOFT(output.device, frames.data(), ALCsizei(frames.size()));
}

namespace AudioDevice {

bool IsOpen() {
    return output.device;
}

bool UsesHardware() {
    return usesHardware;
}

void PlaceListener(Vec3 position, Quat rotation) {
    const Vec3 at = ToDevice(position);
    const Vec3 axes[] = {ToDevice(rotation * kForward), ToDevice(rotation * kUp)};
    alListenerfv(AL_POSITION, &at.x);
    // OpenAL reads six floats from here, forward and then up, so the two vectors must lie packed
    // together.
    alListenerfv(AL_ORIENTATION, &axes[0].x);
}

void FreeBuffer(uint32_t buffer) {
    if (IsOpen() && buffer) alDeleteBuffers(1, &buffer);
}

Hush::Hush() : savedStderr(dup(STDERR_FILENO)) {
    const int nowhere = open("/dev/null", O_WRONLY);
    // Redirects stderr for the whole process, other threads included. If it could not be saved it
    // is left alone, as nothing could restore it.
    if (savedStderr >= 0) dup2(nowhere, STDERR_FILENO);
    close(nowhere);
}

Hush::~Hush() {
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
}

}  // namespace AudioDevice

DeviceVoice::DeviceVoice() {
    alGenSources(1, &source);
}

DeviceVoice::~DeviceVoice() {
    if (!AudioDevice::IsOpen() || !source) return;
    alSourceStop(source);
    // Stopping marks all queued buffers as processed, so Unplayed can delete them. A clip's voice
    // has queued none, and the clip keeps its buffer.
    if (queuedSamples > 0) Unplayed();
    alDeleteSources(1, &source);
}

void DeviceVoice::Apply(const Mix& mix) {
    const Vec3 at = mix.spatial ? ToDevice(mix.position) : kZero;
    alSourcef(source, AL_GAIN, mix.gain);
    alSourcef(source, AL_PITCH, mix.pitch);
    alSourcei(source, AL_LOOPING, mix.loop);
    alSourcefv(source, AL_POSITION, &at.x);
    // A sound that is not spatial sits at zero relative to the listener, so it stays put as the
    // listener moves.
    alSourcei(source, AL_SOURCE_RELATIVE, !mix.spatial);
    alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, mix.spatial);
    alSourcei(source, AL_DIRECT_CHANNELS_SOFT, !mix.spatial);

    // A source copies the filter, so one serves them all.
    alFilterf(output.muffle, AL_LOWPASS_GAINHF, std::pow(0.01f, mix.muffle));
    // The power makes muffling even in decibels: 0.5 lets a tenth of the treble through, 1 a
    // hundredth.
    const ALint filter = mix.muffle > 0.0f ? ALint(output.muffle) : AL_FILTER_NULL;
    alSourcei(source, AL_DIRECT_FILTER, filter);
    alSource3i(source, AL_AUXILIARY_SEND_FILTER, mix.reflections ? ALint(output.reflections) : 0, 0, filter);
}

void DeviceVoice::Play(const AudioClip& clip, float fromSecs) {
    Bind(clip);
    alSourcef(source, AL_SEC_OFFSET, fromSecs);
    alSourcePlay(source);
}

void DeviceVoice::PlayInStep(const AudioClip& clip, DeviceVoice& leader) {
    if (leader.HasEnded()) return Play(clip, 0.0f);
    Bind(clip);
    // The mixer runs on its own thread: hold the leader still while we read it, then let both go together.
    alSourcePause(leader.source);
    // Wraps the time for a leader that runs longer than this clip: 7 seconds into it, a 3-second
    // clip starts at 1.
    alSourcef(source, AL_SEC_OFFSET, std::fmod(leader.Seconds(), clip.Length()));
    const ALuint both[] = {leader.source, source};
    alSourcePlayv(2, both);
}

// Also true for a voice that was never started, is paused or has run out of queued samples.
bool DeviceVoice::HasEnded() const {
    return Get(AL_SOURCE_STATE) != AL_PLAYING;
}

float DeviceVoice::Seconds() const {
    float seconds = 0.0f;
    alGetSourcef(source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

// OpenAL copies the samples, so the caller may reuse its memory. While the stream plays on, only
// Unplayed frees the buffers, so it has to be called regularly.
void DeviceVoice::Queue(std::span<const float> samples) {
    if (samples.empty()) return;
    // A voice that ran dry would start again from its oldest buffer.
    const bool ranDry = HasEnded();
    if (ranDry) Unplayed();

    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, samples.data(), ALsizei(samples.size_bytes()), Audio::kSampleRate);
    alSourceQueueBuffers(source, 1, &buffer);
    queuedSamples += int(samples.size());
    if (ranDry) alSourcePlay(source);
}

int DeviceVoice::Unplayed() {
    for (int played = Get(AL_BUFFERS_PROCESSED); played > 0; --played) {
        ALuint buffer = 0;
        ALint bytes = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        // The size must be read before the buffer is deleted; 4,096 bytes count as 1,024 samples.
        alGetBufferi(buffer, AL_SIZE, &bytes);
        alDeleteBuffers(1, &buffer);
        queuedSamples -= bytes / int(sizeof(float));
    }
    // The offset counts from the first buffer still queued. With two buffers of 1,000 and playback
    // at 1,300, the first is gone, 1,000 remain queued, the offset is 300 and 700 are left.
    return std::max(queuedSamples - Get(AL_SAMPLE_OFFSET), 0);
}

void DeviceVoice::Bind(const AudioClip& clip) {
    // The first voice to play a clip uploads it, and later ones share that buffer.
    if (!clip.deviceBuffer) {
        alGenBuffers(1, &clip.deviceBuffer);
        alBufferData(clip.deviceBuffer, clip.Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                     clip.Samples().data(), ALsizei(clip.Samples().size_bytes()), clip.SampleRate());
    }
    alSourcei(source, AL_BUFFER, ALint(clip.deviceBuffer));
}

int DeviceVoice::Get(int property) const {
    ALint value = 0;
    alGetSourcei(source, property, &value);
    return value;
}

}  // namespace qh
