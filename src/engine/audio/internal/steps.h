#pragma once

#include "engine/base/math/random.h"

namespace qh {

void StepMixer(float secs);
void StepSounds(float secs);

/// Picks takes and pitches. What a client hears must not move the generator that the rules share.
RandomGenerator& SoundRandom();

}  // namespace qh
