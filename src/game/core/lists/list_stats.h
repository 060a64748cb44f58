#pragma once

#include <span>

namespace qh {

/// A summary of some samples; all zero when there are none.
struct ListStats {
    explicit ListStats(std::span<const float> values);

    void Log() const;

    int SampleSize = 0;
    float Average = 0.0f;
    float Median = 0.0f;
    float Min = 0.0f;
    float Max = 0.0f;
    float Variance = 0.0f;  ///< of the population
};

}  // namespace qh
