/*
 * Turns colours to and from hex text, samples a gradient and applies the sRGB curve. Parsing goes
 * through one 32-bit number with red in its top byte and alpha in its lowest.
 */
#include "engine/base/math/color.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace qh {

std::optional<Color> ParseColor(std::string_view text) {
    if (!text.starts_with('#') || (text.size() != 7 && text.size() != 9)) return std::nullopt;
    const char* end = text.data() + text.size();
    uint32_t bits = 0;
    if (std::from_chars(text.data() + 1, end, bits, 16).ptr != end) return std::nullopt;
    // Six digits get full alpha below them: "#FF8000" reads as 0xFF8000 and becomes 0xFF8000FF.
    if (text.size() == 7) bits = bits << 8 | 0xFF;
    const auto byte = [bits](int shift) { return static_cast<int>(bits >> shift & 0xFF); };
    return Color::FromBytes(byte(24), byte(16), byte(8), byte(0));
}

std::string ToHex(Color color) {
    const auto byte = [](float channel) { return RoundToInt(Clamp01(channel) * 255.0f); };
    return fmt::format("{:02X}{:02X}{:02X}{:02X}", byte(color.r), byte(color.g), byte(color.b), byte(color.a));
}

Color Gradient::Evaluate(float time) const {
    if (colorKeys.empty()) return kWhite;
    // The search is for a strictly later key, so the blend below never divides by a span of zero,
    // and of two keys at one time the second rules from there on.
    const auto next = std::ranges::find_if(colorKeys, [time](const Key& key) { return key.time > time; });
    if (next == colorKeys.begin()) return next->color;
    const Key& previous = *(next - 1);
    if (next == colorKeys.end()) return previous.color;
    return Lerp(previous.color, next->color, InverseLerp(previous.time, next->time, time));
}

float LinearToGammaSpace(float value) {
    if (value <= 0.0f) return 0.0f;
    if (value <= 0.0031308f) return value * 12.92f;
    return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

}  // namespace qh
