/*
 * Sorts a copy of the samples once, in the constructor, and reads the whole summary from it, so
 * the caller's values keep their order.
 */
#include "game/core/lists/list_stats.h"

#include <algorithm>
#include <numeric>

#include "engine/base/text/log.h"

namespace qh {

ListStats::ListStats(std::span<const float> values) {
    if (values.empty()) return;
    std::vector<float> sorted(values.begin(), values.end());
    std::ranges::sort(sorted);

    SampleSize = static_cast<int>(sorted.size());
    const auto count = static_cast<float>(SampleSize);
    const int middle = SampleSize / 2;
    Average = static_cast<float>(std::accumulate(sorted.begin(), sorted.end(), 0.0)) / count;
    // For an even count, middle is the upper of the two central samples: 1, 2, 4, 9 gives middle 2
    // and a median of (4 + 2) * 0.5 = 3.
    Median = SampleSize % 2 == 1 ? sorted[middle] : (sorted[middle] + sorted[middle - 1]) * 0.5f;
    Min = sorted.front();
    Max = sorted.back();
    double squares = 0;
    for (const float sample : sorted) squares += Square(sample - Average);
    Variance = static_cast<float>(squares) / count;
}

void ListStats::Log() const {
    qh::Log::Info("SampleSize: {}\n Average: {}\n Median: {}\n Min: {}\n Max: {}\n Variance: {}", SampleSize, Average,
                  Median, Min, Max, Variance);
}

}  // namespace qh
