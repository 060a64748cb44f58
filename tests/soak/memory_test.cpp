#include "soak/memory.h"

#include <gtest/gtest.h>

namespace qh::soak {
namespace {

constexpr int64_t kMB = 1 << 20;
constexpr double kWindowSecs = 600;

/// A look a minute for the minutes given, in megabytes: resident, heap in use, heap held in memory.
void Look(std::vector<MemorySample>& samples, int fromMinute, int toMinute, int64_t resident, int64_t heap,
          int64_t heapResident) {
    for (int minute = fromMinute; minute < toMinute; ++minute) {
        samples.push_back({minute * 60.0, InUseBytes(resident * kMB, heap * kMB, heapResident * kMB), true});
    }
}

TEST(SoakMemory, AnotherLevelsPeakKeptByTheAllocatorIsNoGrowthButALeakInOrOutsideTheHeapIs) {
    // The saloon, then the train depot, whose heap peaks at 330 MB, then the saloon again, with the heap back at 103 MB
    // while the allocator keeps the depot's pages and the resident size stays at the depot's.
    std::vector<MemorySample> saloon, depot;
    Look(saloon, 0, 12, 250, 100, 120);
    Look(depot, 12, 24, 470, 330, 340);
    Look(saloon, 24, 40, 470, 103, 340);
    const std::optional<LevelMemory> kept = JudgeLevelMemory(saloon, kWindowSecs);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->grows) << kept->firstBytes / kMB << " to " << kept->lastBytes / kMB;

    // Back in the saloon after the depot, whose heap had pages that nothing wrote to: later allocations write to them
    // one after another, and the resident size climbs by 30 MB with the heap in use where it was.
    std::vector<MemorySample> touched;
    for (int minute = 0; minute < 30; ++minute) Look(touched, minute, minute + 1, 329 + minute, 95, 297 + minute);
    EXPECT_FALSE(JudgeLevelMemory(touched, kWindowSecs)->grows);

    // The heap in use grows by 60 MB, the pages with it.
    std::vector<MemorySample> heapLeak;
    Look(heapLeak, 0, 12, 250, 100, 120);
    Look(heapLeak, 12, 30, 310, 160, 180);
    EXPECT_TRUE(JudgeLevelMemory(heapLeak, kWindowSecs)->grows);

    // The heap in use grows by 60 MB into pages that it held free and resident: the resident size stays.
    std::vector<MemorySample> leakIntoKeptPages;
    Look(leakIntoKeptPages, 0, 12, 470, 100, 340);
    Look(leakIntoKeptPages, 12, 30, 470, 160, 340);
    EXPECT_TRUE(JudgeLevelMemory(leakIntoKeptPages, kWindowSecs)->grows);

    // The heap stays, and the rest of the process grows by 60 MB (a driver's buffers, say).
    std::vector<MemorySample> outsideLeak;
    Look(outsideLeak, 0, 12, 250, 100, 120);
    Look(outsideLeak, 12, 30, 310, 100, 120);
    EXPECT_TRUE(JudgeLevelMemory(outsideLeak, kWindowSecs)->grows);

    // 30 MB more is no growth: it is more than 24 MB, but less than 15% of the 230 MB in use.
    std::vector<MemorySample> small;
    Look(small, 0, 12, 250, 100, 120);
    Look(small, 12, 30, 280, 130, 150);
    EXPECT_FALSE(JudgeLevelMemory(small, kWindowSecs)->grows);
}

TEST(SoakMemory, JudgesOnlyTwoWindowsOfSettledLooksAndTheLeastOfEach) {
    std::vector<MemorySample> brief;
    Look(brief, 0, 19, 250, 100, 120);
    EXPECT_FALSE(JudgeLevelMemory(brief, kWindowSecs)) << "19 minutes are less than two windows";

    // A load's peak before the level has settled, and a passing peak in the last window, count for nothing.
    std::vector<MemorySample> peaks{{0, 900 * kMB, false}};
    Look(peaks, 1, 30, 250, 100, 120);
    peaks.push_back({29.5 * 60, 600 * kMB, true});
    const std::optional<LevelMemory> judged = JudgeLevelMemory(peaks, kWindowSecs);
    ASSERT_TRUE(judged);
    EXPECT_EQ(judged->firstBytes, 230 * kMB);
    EXPECT_EQ(judged->lastBytes, 230 * kMB);
    EXPECT_FALSE(judged->grows);
}

}  // namespace
}  // namespace qh::soak
