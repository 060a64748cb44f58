#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

namespace qh::soak {

/// What a process holds that a leak adds to: the heap in use, and what is resident outside the heap. The resident size
/// alone will not do: the allocator keeps the pages that it has been given, to reuse them, so after a large level the
/// resident size stays at that level's peak into the next, smaller one. Nor will the resident size less the free part
/// of the heap: the heap holds pages that nothing has written to yet, which the system has not supplied, and as later
/// allocations write to them that figure climbs for an hour with nothing leaking.
inline int64_t InUseBytes(int64_t residentBytes, int64_t heapBytes, int64_t heapResidentBytes) {
    return heapBytes + std::max<int64_t>(0, residentBytes - heapResidentBytes);
}

/// One look at a process's memory while it was in one level.
struct MemorySample {
    double at;  ///< seconds
    int64_t inUseBytes;
    bool settled;  ///< a minute or more after the level was entered
};

/// The memory of a process in one level, from its first settled minutes there to its last.
struct LevelMemory {
    int64_t firstBytes = 0;  ///< the least in use in the first window
    int64_t lastBytes = 0;   ///< the least in use in the last window
    double spanSecs = 0;     ///< from the first settled look to the last
    bool grows = false;      ///< by more than 24 MB and 15%
};

/// None when the process spent less than two windows in the level, settled.
inline std::optional<LevelMemory> JudgeLevelMemory(const std::vector<MemorySample>& samples, double windowSecs) {
    std::vector<MemorySample> settled;
    std::ranges::copy_if(samples, std::back_inserter(settled), &MemorySample::settled);
    if (settled.empty() || settled.back().at - settled.front().at < 2 * windowSecs) return std::nullopt;
    LevelMemory level{.firstBytes = INT64_MAX, .lastBytes = INT64_MAX};
    level.spanSecs = settled.back().at - settled.front().at;
    for (const MemorySample& sample : settled) {
        if (sample.at < settled.front().at + windowSecs)
            level.firstBytes = std::min(level.firstBytes, sample.inUseBytes);
        if (sample.at > settled.back().at - windowSecs) level.lastBytes = std::min(level.lastBytes, sample.inUseBytes);
    }
    level.grows = level.lastBytes - level.firstBytes > std::max<int64_t>(24 << 20, level.firstBytes * 15 / 100);
    return level;
}

}  // namespace qh::soak
