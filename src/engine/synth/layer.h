#pragma once

#include <vector>

#include "engine/synth/dsp.h"

namespace qh::synth {

/// Adds a layer to `mix`, which grows to hold its tail. `detune` multiplies all of its frequencies but its notes.
void MixLayer(const Recipe& recipe, const Layer& layer, float detune, Noise& noise, std::vector<float>& mix);

}  // namespace qh::synth
