/*
 * Small components that act on sound by themselves once placed on an object: random clips at
 * random intervals, impacts on a change of direction, a mixer snapshot tied to a volume, and a
 * starting master volume. They share no state with each other. The last two change settings of the
 * whole mix, not just of their own object.
 */
#include "game/presentation/audio/sound_helpers.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/base/math/random.h"
#include "engine/physics/collider.h"
#include "game/avatar/avatar_base.h"

namespace qh {
namespace {

bool IsLocalPlayersBody(const Collider& collider) {
    // The layer test comes first and spares most other colliders the search through their parents.
    if (collider.GetObject().GetLayer() != Layer::AvatarClip) return false;
    const Ref<AvatarBase> avatar = collider.GetComponentInParent<AvatarBase>();
    return avatar && avatar->IsLocalPlayer();
}

}  // namespace

void SoundListPlayer::Describe(Type<SoundListPlayer>& type) {
    QH_FIELDS(type, SoundList, IntervalMin, IntervalMax, PitchMin, PitchMax, VolumeMin, VolumeMax);
}

void SoundListPlayer::OnCreate() {
    if (const Ref<SpatialAudioSource> spatialSource = GetComponent<SpatialAudioSource>())
        spatialSource->reflections = false;
}

void SoundListPlayer::OnStart() {
    StartRoutine(KeepPlaying(GetComponent<AudioSource>()));
}

Routine SoundListPlayer::KeepPlaying(Ref<AudioSource> source) {
    while (true) {
        // Waits at the top, so that the continue below also passes through the wait; otherwise an
        // empty list would loop without ever yielding. The interval runs from one start to the
        // next, not from the end of a clip.
        co_await Seconds(Random::Range(IntervalMin, IntervalMax));
        if (!source || SoundList.empty()) continue;
        source->clip = SoundList[Random::Index(SoundList)];
        source->volume = Random::Range(VolumeMin, VolumeMax);
        source->pitch = Random::Range(PitchMin, PitchMax);
        source->Play();
    }
}

void AudioBounceTrigger::SoundEntry::Describe(Type<SoundEntry>& type) {
    QH_FIELDS(type, Sound, VelocityThreshold);
}

void AudioBounceTrigger::Describe(Type<AudioBounceTrigger>& type) {
    QH_FIELDS(type, SoundEntries);
}

void AudioBounceTrigger::OnCreate() {
    // Without this the first frame would measure a move from the origin.
    prevPosition = Position();
    // Highest threshold first, which PlayImpact relies on. Entries with equal thresholds keep
    // their order, and the first of them plays.
    std::ranges::stable_sort(SoundEntries, std::greater(), &SoundEntry::VelocityThreshold);
}

void AudioBounceTrigger::OnLateFrame() {
    const Vec3 delta = Position() - prevPosition;
    // Uses the speed of the frame before the turn, which is the speed at impact. It is a distance
    // per frame: 3 metres a second is 0.05 at 60 frames a second and 0.1 at 30.
    if (!Approximately(Normalized(delta), Normalized(prevVelocity))) PlayImpact(Length(prevVelocity));
    prevPosition = Position();
    prevVelocity = delta;
}

void AudioBounceTrigger::PlayImpact(float speed) const {
    // With thresholds 0.5, 0.2 and 0.1, a speed of 0.3 picks 0.2. A speed equal to a threshold
    // does not reach it, and one below them all plays nothing.
    const auto entry =
        std::ranges::find_if(SoundEntries, [speed](const SoundEntry& e) { return e.VelocityThreshold < speed; });
    if (entry != SoundEntries.end()) entry->Sound.PlayAt(Position());
}

void AudioSnapshotTrigger::Describe(Type<AudioSnapshotTrigger>& type) {
    QH_FIELDS(type, audioMixerSnapshot);
}

void AudioSnapshotTrigger::OnCreate() {
    const Ref<Collider> volume = GetComponent<Collider>();
    if (!volume) return;
    volume->SetTrigger(true);
    GetObject().SetLayer(Layer::AvatarTrigger);
}

void AudioSnapshotTrigger::OnTriggerStay(Collider& other) {
    // The flag lets the switch happen once per stay. A second pass would save this trigger's own
    // snapshot as the previous one, and leaving could not restore the mix.
    if (activated || !IsLocalPlayersBody(other)) return;
    activated = true;
    previousSnapshot = Mixer::ActiveSnapshot();
    Mixer::SetSnapshot(audioMixerSnapshot);
}

void AudioSnapshotTrigger::OnTriggerExit(Collider& other) {
    if (!activated || !IsLocalPlayersBody(other)) return;
    activated = false;
    Mixer::SetSnapshot(previousSnapshot);
}

void StartingAudioVolume::Describe(Type<StartingAudioVolume>& type) {
    QH_FIELDS(type, startingVolume);
}

void StartingAudioVolume::OnCreate() {
    // Applies to the whole game and is not put back when this object goes.
    Audio::SetMasterVolume(startingVolume);
}

}  // namespace qh
