#pragma once

#include <vector>

#include "engine/synth/dsp.h"

namespace qh::synth {

/// The raw signal of one sounding of a layer.
class Oscillator {
public:
    /// `ringSecs` is how long the lowest partial of a struck source takes to die away.
    Oscillator(Source source, float pitch, float ringSecs, Noise& noise);

    /// The next sample, at `pitch` Hz.
    float Next(float pitch);

private:
    /// One mode of a struck body.
    struct Partial {
        float ratio = 1, level = 0, loss = 1, phase = 0;
    };

    void Strike(std::span<const float> ratios, float ringSecs, float damping);
    void Pluck(float pitch);
    float NextPop(float step);
    float NextWhistle(float pitch);
    float NextString(float pitch);
    float NextPartials(float step);

    Source source;
    Noise& noise;
    float phase = 0;  ///< turns
    float level = 0;  ///< what Rumble and Crackle remember
    Filter breath;
    std::vector<Partial> partials;
    std::vector<float> string;
    size_t stringHead = 0;
};

}  // namespace qh::synth
