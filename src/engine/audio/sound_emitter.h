#pragma once

#include <optional>

#include "engine/audio/audio_source.h"

namespace qh {

/// A source that fades by itself, for music. It is heard flat unless told otherwise.
class SoundEmitter : public AudioSource {
public:
    SoundEmitter() { spatial = false; }

    /// Plays the clip from its start, and takes the volume from 0 to `toVolume`.
    void FadeIn(float secs, float toVolume);
    /// The same, from the place that `other` has reached.
    void FadeInStepWith(AudioSource& other, float secs, float toVolume);
    /// Takes the volume to 0, and then stops.
    void FadeOut(float secs);

private:
    void Step(float secs) override;

    std::optional<VolumeFade> fade;
    bool stopsAfterFade = false;
};

}  // namespace qh
