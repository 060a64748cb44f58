/*
 * Fades a source by moving its volume before the source's own step, which thus sees the new value;
 * a source that is not playing loses its fade, and a finished FadeOut calls Stop.
 */
#include "engine/audio/sound_emitter.h"

namespace qh {

void SoundEmitter::FadeIn(float secs, float toVolume) {
    Stop();
    Play();
    volume = 0.0f;
    fade = {toVolume, secs};
    stopsAfterFade = false;
}

void SoundEmitter::FadeInStepWith(AudioSource& other, float secs, float toVolume) {
    FadeIn(secs, toVolume);
    PlayInStepWith(other);
}

void SoundEmitter::FadeOut(float secs) {
    fade = {0.0f, secs};
    stopsAfterFade = true;
}

void SoundEmitter::Step(float secs) {
    if (!IsPlaying()) fade.reset();
    if (fade && fade->Step(volume, secs)) {
        fade.reset();
        if (stopsAfterFade) Stop();
    }
    AudioSource::Step(secs);
}

}  // namespace qh
