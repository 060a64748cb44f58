#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math/math.h"

namespace qh {

/// Channels run from 0 to 1.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr Vec4 ToVec4() const { return {r, g, b, a}; }

    friend bool operator==(const Color&, const Color&) = default;
    friend constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
    friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    friend constexpr Color operator*(Color x, float f) { return {x.r * f, x.g * f, x.b * f, x.a * f}; }
};

inline constexpr Color kClear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color kBlack{0.0f, 0.0f, 0.0f};
inline constexpr Color kGray{0.5f, 0.5f, 0.5f};
inline constexpr Color kWhite{1.0f, 1.0f, 1.0f};
inline constexpr Color kRed{1.0f, 0.0f, 0.0f};
inline constexpr Color kGreen{0.0f, 1.0f, 0.0f};
inline constexpr Color kBlue{0.0f, 0.0f, 1.0f};
inline constexpr Color kYellow{1.0f, 0.92f, 0.016f};
inline constexpr Color kCyan{0.0f, 1.0f, 1.0f};
inline constexpr Color kMagenta{1.0f, 0.0f, 1.0f};

constexpr Color LerpUnclamped(Color a, Color b, float t) {
    return a + (b - a) * t;
}
constexpr Color Lerp(Color a, Color b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

/// Reads "#rrggbb" or "#rrggbbaa".
/// A linear intensity in the gamma space of the screen (the sRGB curve); 0 and 1 stay.
float LinearToGammaSpace(float value);

std::optional<Color> ParseColor(std::string_view text);
/// "RRGGBBAA", without the "#".
std::string ToHex(Color color);

/// Colours along a line from 0 to 1, blended between keys and held beyond them.
struct Gradient {
    struct Key {
        float time = 0.0f;
        Color color;
    };

    /// White when there are no keys.
    Color Evaluate(float time) const;

    std::vector<Key> colorKeys;  ///< In order of time.
};

}  // namespace qh
