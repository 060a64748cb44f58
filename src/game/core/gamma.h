#pragma once

#include <algorithm>
#include <cmath>

namespace qh {

/// The sRGB curve: from an amount of light to the value that a colour stores for it.
inline float LinearToGamma(float value) {
    if (value <= 0.0031308f) return 12.92f * std::max(value, 0.0f);
    return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

}  // namespace qh
