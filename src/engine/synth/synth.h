#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/synth/recipe.h"

namespace qh::synth {

/// Mono samples at kSampleRate that peak just under full scale. One recipe and take always give the same ones.
std::vector<float> Synthesize(const Recipe& recipe, int take = 0);

/// The bytes of a 16-bit mono WAV file.
std::string EncodeWav(std::span<const float> samples);

}  // namespace qh::synth
