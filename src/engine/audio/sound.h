#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/base/callback.h"
#include "engine/base/math/math.h"

namespace qh {

class Object;
struct SoundDefinition;
struct SoundGroup;

/// When no emitter is free, a sound takes that of the oldest of the least important ones, unless they all outrank it.
enum class SoundPriority { VeryLow = -2, Low, Default, High, VeryHigh };

/// A sound on a reserved emitter never loses it to another.
enum class EmitterChannel { Any, Reserved };

struct PlayOptions {
    float delaySecs = 0.0f;
    float volume = 1.0f;  ///< Times the sound's own.
    float pitch = 1.0f;   ///< Times the sound's own.
    EmitterChannel channel = EmitterChannel::Any;
    bool skipDistanceCheck = false;  ///< Otherwise a sound that does not loop is not started out of earshot.
};

/// Names a sound of content/sounds, as "group/sound". An empty one plays nothing. A sound that content names is
/// loaded as the content is read; one found by name in code loads when it first plays.
class SoundRef {
public:
    static constexpr float kFadeOutSecs = 0.15f;

    SoundRef() = default;
    static SoundRef Read(const Reader& reader);
    /// Empty for an unknown name.
    static SoundRef Find(std::string_view name);

    explicit operator bool() const { return definition; }
    friend bool operator==(SoundRef, SoundRef) = default;

    /// Both give the index of the emitter, for the functions of Sounds, or -1 when nothing plays.
    int Play(const PlayOptions& options = {}) const;
    int PlayAt(Vec3 position, const PlayOptions& options = {}) const;

    /// The newest emitter that plays this sound and is not fading out, or -1. The next four act on it.
    int Emitter() const;
    void AttachTo(Object& parent) const;
    void Detach() const;
    void FadeOut(float secs = kFadeOutSecs) const;
    void Stop() const;

    std::string Name() const;
    bool IsLooping() const;
    /// Its own, before that of any playing; 0 for an empty one.
    float Volume() const;
    /// Metres from which it is silent.
    float FallOffDistance() const;
    /// Its first clip, or null.
    std::shared_ptr<AudioClip> Clip() const;
    /// Seconds of its first clip, or 0.
    float Length() const;

private:
    explicit SoundRef(SoundDefinition* definition) : definition(definition) {}

    SoundDefinition* definition = nullptr;
};

/// Names a file of content/sounds. Clips are otherwise loaded when they are first played.
class SoundGroupRef {
public:
    static SoundGroupRef Read(const Reader& reader);

    void Preload() const;
    /// What is playing plays on.
    void Unload() const;

private:
    SoundGroup* group = nullptr;
};

/// The pool of emitters. An index names one playing of one sound: after its end, and for -1, calls do nothing.
namespace Sounds {

constexpr int kEmitterCount = 48;

/// Plays a bare clip once, through the mixer group "Effects".
int PlayClipAt(std::shared_ptr<AudioClip> clip, Vec3 position, SoundPriority priority = SoundPriority::Default,
               const PlayOptions& options = {});

bool IsPlaying(int emitter);
/// The index of every sound that plays now.
std::vector<int> Playing();
void Stop(int emitter);
/// From silence to the volume that it was started with.
void FadeIn(int emitter, float secs);
/// Stops when silent.
void FadeOut(int emitter, float secs, float delaySecs = 0.0f);
/// The sound follows `parent` from where it is now, and stops when that is deactivated or destroyed.
void Attach(int emitter, Object& parent);
void Detach(int emitter);

SoundPriority Priority(int emitter);
void SetPriority(int emitter, SoundPriority priority);
void SetPlaybackTime(int emitter, float secs);
/// The game time at which the clip ends or comes round; now, if it is over.
float EndTime(int emitter);
/// Called with the index, late in the frame in which the sound ended for whatever reason.
void SetOnFinished(int emitter, Callback<int> callback);

/// The take that is playing, or null.
std::shared_ptr<AudioClip> Clip(int emitter);
Vec3 Position(int emitter);
/// How loud it reached the listener in the last frame, from 0 to 1.
float Gain(int emitter);

/// What is attached to `root` or below it finishes where it is; a loop does not come round again.
void DetachUnder(const Object& root);
void DetachAll();
void StopUnder(const Object& root);

}  // namespace Sounds
}  // namespace qh
