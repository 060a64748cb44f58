/*
 * Plays sounds on a fixed pool of emitters and reports when they end. Start fills in a Playing,
 * turns it down if it is out of earshot, has Claim find a place in the pool and hands the clip to
 * that emitter's Playback. StepSounds then moves each busy emitter on, releases those that are
 * over and calls the callbacks that Release has queued in `finished`. Callers hold only an index,
 * which Find checks against the pool, so one whose playing has ended finds nothing.
 */
#include "engine/audio/sound.h"

#include "engine/audio/audio.h"
#include "engine/audio/internal/sound_library.h"
#include "engine/audio/internal/steps.h"
#include "engine/audio/play_counts.h"
#include "engine/scene/object.h"
#include "engine/scene/time.h"

namespace qh {
namespace {

// A bare clip is usually a spoken line, which must carry across a level.
constexpr float kClipNearDistance = 8.0f;
constexpr float kClipFallOffDistance = 100.0f;

/// One playing of a sound.
struct Playing {
    bool IsFadingOut() const { return fade && fade->target == 0.0f; }
    // Without a parent this is the place written by Start, Step or Detach.
    Vec3 Position() const { return parent ? parent->TransformPoint(offset) : settings.position; }

    int index = -1;  ///< Grows with each playing, and leaves the emitter's place in the pool as its remainder.
    const SoundDefinition* sound = nullptr;
    Playback::Settings settings;
    SoundPriority priority = SoundPriority::Default;
    EmitterChannel channel = EmitterChannel::Any;
    float level = 1.0f;  ///< What fades move.
    std::optional<VolumeFade> fade;
    // Tells a sound whose parent has been destroyed, which must end, from one that never had a
    // parent.
    bool isAttached = false;
    Ref<Object> parent;
    Vec3 offset;
    Callback<int> onFinished;
};

// The Playing part is replaced whole for each sound, while the playback stays in its place and is
// started anew.
struct Emitter : Playing {
    Playback playback;
};

std::array<Emitter, Sounds::kEmitterCount> emitters;
std::vector<std::pair<Callback<int>, int>> finished;
int playCount = 0;

Emitter* Find(int index) {
    if (index < 0) return nullptr;
    // Index 101 belongs to place 101 % 48 = 5, and is found only while that place still holds 101
    // and not a later playing.
    Emitter& emitter = emitters[index % Sounds::kEmitterCount];
    return emitter.index == index ? &emitter : nullptr;
}

void Release(Emitter& emitter) {
    // Queued rather than called, because Release also runs in the middle of loops over the pool.
    // The index must be read before the reset below clears it.
    if (emitter.onFinished) finished.emplace_back(std::move(emitter.onFinished), emitter.index);
    emitter.playback.Stop();
    // Assigns only the base part; the index becomes -1, which marks the emitter as free.
    static_cast<Playing&>(emitter) = {};
}

bool YieldsTo(const Emitter& emitter, SoundPriority priority) {
    if (emitter.channel == EmitterChannel::Reserved) return false;
    // A cut one-shot is soon forgotten; a cut loop stays missing.
    return emitter.settings.loop ? emitter.priority < priority : emitter.priority <= priority;
}

// Gives a free emitter, or else the weakest that yields, or null. A full group may only replace
// one of its own: with 3 of 3 playing, a fourth takes the place of one of them even if the rest of
// the pool is free.
Emitter* Claim(const Playing& wanted) {
    const SoundGroup* group = wanted.sound ? wanted.sound->group : nullptr;
    const auto inGroup = [&](const Emitter& emitter) { return emitter.sound && emitter.sound->group == group; };
    const bool groupIsFull = group && std::ranges::count_if(emitters, inGroup) >= group->maxPlaying;

    Emitter* weakest = nullptr;
    for (Emitter& emitter : emitters) {
        if (groupIsFull && !inGroup(emitter)) continue;
        if (emitter.index < 0) return &emitter;
        if (!YieldsTo(emitter, wanted.priority)) continue;
        // Lowest priority first, then the smallest index, which is the oldest until the play count
        // wraps.
        if (!weakest || std::tie(emitter.priority, emitter.index) < std::tie(weakest->priority, weakest->index)) {
            weakest = &emitter;
        }
    }
    return weakest;
}

bool IsOutOfEarshot(const Playback::Settings& settings) {
    const Ref<Object> listener = Audio::Listener();
    // Without a listener, nothing counts as out of earshot.
    return listener && Distance(listener->Position(), settings.position) > settings.fallOffDistance;
}

int Start(Playing wanted, std::shared_ptr<AudioClip> clip, const std::optional<Vec3>& position,
          const PlayOptions& options) {
    Playback::Settings& settings = wanted.settings;
    settings.spatial = position.has_value();
    settings.position = position.value_or(kZero);
    settings.volume *= options.volume;
    settings.pitch *= options.pitch;
    wanted.channel = options.channel;
    // A loop starts even when far away, since the listener may come to it later.
    if (position && !settings.loop && !options.skipDistanceCheck && IsOutOfEarshot(settings)) return -1;

    Emitter* emitter = Claim(wanted);
    if (!emitter) return -1;
    // The sound that loses its place ends like any other, so its callback is still called.
    Release(*emitter);
    // Wraps before the index can overflow: the count stays within 1 to 44739241, so the largest
    // index is 44739241 * 48 + 47 = 2147483615, just below the limit of a 32-bit int.
    playCount = playCount % (std::numeric_limits<int>::max() / Sounds::kEmitterCount - 1) + 1;
    // Count 2 at place 5 gives 2 * 48 + 5 = 101.
    wanted.index = playCount * Sounds::kEmitterCount + int(emitter - emitters.data());
    static_cast<Playing&>(*emitter) = std::move(wanted);
    emitter->playback.Start(std::move(clip), options.delaySecs);
    return emitter->index;
}

std::map<std::string, int, std::less<>>& MutablePlayCounts() {
    static std::map<std::string, int, std::less<>> counts;
    return counts;
}

int Start(SoundDefinition* sound, const std::optional<Vec3>& position, const PlayOptions& options) {
    if (!sound) return -1;
    // Bare clips from PlayClipAt do not pass through here and are not counted.
    ++MutablePlayCounts()[sound->name];
    Playing wanted = {.sound = sound, .settings = sound->settings, .priority = sound->priority};
    // Takes the place of any pitch in the definition's settings; the one in the options is
    // multiplied in later.
    wanted.settings.pitch = SoundRandom().Range(sound->pitchRange.x, sound->pitchRange.y);
    return Start(std::move(wanted), sound->NextTake(), position, options);
}

// Detaching fixes the position where the parent is now, so this must run while the parent still
// exists. With the loop off, Playback stops at the end of the current round.
void LeaveBehind(Emitter& emitter) {
    Sounds::Detach(emitter.index);
    emitter.settings.loop = false;
}

/// False when it is over.
bool Step(Emitter& emitter, float secs) {
    if (emitter.isAttached && !(emitter.parent && emitter.parent->IsActive())) return false;
    if (emitter.fade && emitter.fade->Step(emitter.level, secs)) {
        // A fade to 0 ends the sound; one to any other level just leaves it there.
        if (emitter.IsFadingOut()) return false;
        emitter.fade.reset();
    }
    emitter.settings.position = emitter.Position();
    // The level goes into a copy, or it would be multiplied in again with every step: 0.5 would
    // become 0.25 in the next.
    Playback::Settings faded = emitter.settings;
    faded.volume *= emitter.level;
    emitter.playback.Step(faded, secs);
    return emitter.playback.IsPlaying();
}

}  // namespace

void StepSounds(float secs) {
    for (Emitter& emitter : emitters) {
        if (emitter.index >= 0 && !Step(emitter, secs)) Release(emitter);
    }
    // A callback may end further sounds, which grows the list.
    for (size_t i = 0; i < finished.size(); ++i) finished[i].first.CallOnce(finished[i].second);
    // Emptied only after the loop, so what callbacks queue is called in this same pass.
    finished.clear();
}

int SoundRef::Play(const PlayOptions& options) const {
    return Start(definition, std::nullopt, options);
}

int SoundRef::PlayAt(Vec3 position, const PlayOptions& options) const {
    return Start(definition, position, options);
}

int SoundRef::Emitter() const {
    int newest = -1;
    // Inside this class `Emitter` names the method, hence the loop by the base type.
    for (const Playing& emitter : emitters) {
        if (definition && emitter.sound == definition && !emitter.IsFadingOut())
            newest = std::max(newest, emitter.index);
    }
    return newest;
}

// When nothing plays, Emitter() gives -1, for which Attach does nothing; the three methods below
// rely on the same.
void SoundRef::AttachTo(Object& parent) const {
    Sounds::Attach(Emitter(), parent);
}

void SoundRef::Detach() const {
    Sounds::Detach(Emitter());
}

void SoundRef::FadeOut(float secs) const {
    Sounds::FadeOut(Emitter(), secs);
}

void SoundRef::Stop() const {
    Sounds::Stop(Emitter());
}

namespace Sounds {

const std::map<std::string, int, std::less<>>& PlayCounts() {
    return MutablePlayCounts();
}

int PlayClipAt(std::shared_ptr<AudioClip> clip, Vec3 position, SoundPriority priority, const PlayOptions& options) {
    if (!clip) return -1;
    const Playback::Settings settings = {.nearDistance = kClipNearDistance,
                                         .fallOffDistance = kClipFallOffDistance,
                                         .output = MixerGroup::Find("Effects")};
    // With no definition set, no group limit applies to it and SoundRef::Emitter does not find it.
    return Start({.settings = settings, .priority = priority}, std::move(clip), position, options);
}

// Also true during the start delay and while fading out.
bool IsPlaying(int emitter) {
    return Find(emitter);
}

std::vector<int> Playing() {
    std::vector<int> playing;
    for (const Emitter& emitter : emitters) {
        if (emitter.index >= 0) playing.push_back(emitter.index);
    }
    return playing;
}

void Stop(int emitter) {
    if (Emitter* found = Find(emitter)) Release(*found);
}

void FadeIn(int emitter, float secs) {
    Emitter* found = Find(emitter);
    if (!found) return;
    // Turning a fade round must not jump.
    if (!found->fade) found->level = 0.0f;
    // Replaces a fade-out under way, so the sound no longer ends: from a level of 0.4 it climbs
    // back to 1.
    found->fade = {1.0f, secs};
}

void FadeOut(int emitter, float secs, float delaySecs) {
    if (Emitter* found = Find(emitter)) found->fade = {0.0f, secs, delaySecs};
}

void Attach(int emitter, Object& parent) {
    Emitter* found = Find(emitter);
    if (!found) return;
    // Must come before the new parent is set, as Position() still goes by the old one.
    found->offset = parent.InverseTransformPoint(found->Position());
    found->parent = parent;
    found->isAttached = true;
}

void Detach(int emitter) {
    Emitter* found = Find(emitter);
    if (!found) return;
    // Read before the parent is cleared, or the sound would fall back to the position of its last
    // step.
    found->settings.position = found->Position();
    found->parent = nullptr;
    found->isAttached = false;
}

SoundPriority Priority(int emitter) {
    const Emitter* found = Find(emitter);
    return found ? found->priority : SoundPriority::Default;
}

void SetPriority(int emitter, SoundPriority priority) {
    if (Emitter* found = Find(emitter)) found->priority = priority;
}

void SetPlaybackTime(int emitter, float secs) {
    if (Emitter* found = Find(emitter)) found->playback.Seek(secs);
}

float EndTime(int emitter) {
    const Emitter* found = Find(emitter);
    return Time::Now() + (found ? found->playback.SecondsLeft(found->settings.pitch) : 0.0f);
}

void SetOnFinished(int emitter, Callback<int> callback) {
    // If the sound is already over, the callback is dropped and never called.
    if (Emitter* found = Find(emitter)) found->onFinished = std::move(callback);
}

std::shared_ptr<AudioClip> Clip(int emitter) {
    const Emitter* found = Find(emitter);
    return found ? found->playback.Clip() : nullptr;
}

Vec3 Position(int emitter) {
    const Emitter* found = Find(emitter);
    return found ? found->Position() : kZero;
}

float Gain(int emitter) {
    const Emitter* found = Find(emitter);
    return found ? found->playback.Gain() : 0.0f;
}

void DetachUnder(const Object& root) {
    for (Emitter& emitter : emitters) {
        if (emitter.parent && emitter.parent->IsWithin(root)) LeaveBehind(emitter);
    }
}

void DetachAll() {
    for (Emitter& emitter : emitters) {
        if (emitter.parent) LeaveBehind(emitter);
    }
}

void StopUnder(const Object& root) {
    for (Emitter& emitter : emitters) {
        // The callbacks of these sounds wait for the next StepSounds, or for the rest of the one
        // now running its callbacks.
        if (emitter.parent && emitter.parent->IsWithin(root)) Release(emitter);
    }
}

}  // namespace Sounds
}  // namespace qh
