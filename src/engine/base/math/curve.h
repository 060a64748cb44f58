#pragma once

#include <vector>

namespace qh {

/// A cubic Hermite curve that holds its first and last value beyond its keys.
struct Curve {
    /// Tangents are slopes. An infinite one makes its segment a step.
    struct Key {
        float time = 0.0f;
        float value = 0.0f;
        float inTangent = 0.0f;
        float outTangent = 0.0f;

        friend bool operator==(const Key&, const Key&) = default;
    };

    static Curve Linear(float startTime, float startValue, float endTime, float endValue);
    static Curve EaseInOut(float startTime, float startValue, float endTime, float endValue);
    static Curve Constant(float startTime, float endTime, float value);

    /// 0 when there are no keys.
    float Evaluate(float time) const;
    /// The time of the last key, or 0.
    float EndTime() const { return keys.empty() ? 0.0f : keys.back().time; }

    friend bool operator==(const Curve&, const Curve&) = default;

    std::vector<Key> keys;  ///< In order of time.
};

}  // namespace qh
