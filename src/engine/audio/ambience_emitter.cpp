/*
 * Checks each frame whether its sound has ended and its waiting time is over, and then starts it
 * again. A loop skips the waiting, so it starts on the first frame and again if it ever stops.
 */
#include "engine/audio/ambience_emitter.h"

#include "engine/audio/internal/steps.h"
#include "engine/scene/time.h"
#include "engine/scene/types/type.h"

namespace qh {

void AmbienceEmitter::Describe(Type<AmbienceEmitter>& type) {
    QH_FIELDS(type, sound, pauseSecs, fadeSecs, spatial);
}

void AmbienceEmitter::OnEnable() {
    ScheduleNext();
}

void AmbienceEmitter::OnDisable() {
    // Let go before the fade, so the tail no longer follows the object.
    Sounds::Detach(emitter);
    Sounds::FadeOut(std::exchange(emitter, -1), fadeSecs);
}

void AmbienceEmitter::OnFrame() {
    if (Sounds::IsPlaying(emitter) || Time::Now() < nextTime) return;
    emitter = spatial ? sound.PlayAt(Position()) : sound.Play();
    Sounds::Attach(emitter, GetObject());
    if (sound.IsLooping()) Sounds::FadeIn(emitter, fadeSecs);
    ScheduleNext();
}

void AmbienceEmitter::ScheduleNext() {
    // The pause counts from the end of the sound: a 3 second one with pauses of 4 to 12 starts
    // again 7 to 15 seconds after its last start.
    if (!sound.IsLooping()) nextTime = Sounds::EndTime(emitter) + SoundRandom().Range(pauseSecs.x, pauseSecs.y);
}

}  // namespace qh
