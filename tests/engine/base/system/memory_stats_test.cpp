#include "engine/base/system/memory_stats.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// Under the address sanitizer the heap is its allocator's, whose pages the figures take as resident in full.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QH_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QH_ADDRESS_SANITIZER 1
#endif

#ifndef QH_ADDRESS_SANITIZER

namespace qh {
namespace {

constexpr size_t kBlockBytes = 64 << 10;  // under the size from which the allocator maps a block of its own
constexpr size_t kBlocks = 512;

/// Takes fresh blocks from the heap, and writes to them: only then does the system supply their pages.
bool FreshBlocksBecomeResidentOnceWritten() {
    const auto resident = [] { return int64_t(MemoryStats::ResidentBytes()); };
    constexpr auto kTotal = int64_t(kBlockBytes * kBlocks);
    const int64_t before = resident();
    std::vector<void*> blocks;
    for (size_t i = 0; i < kBlocks; ++i) blocks.push_back(std::malloc(kBlockBytes));
    const int64_t taken = resident();
    for (void* block : blocks) std::memset(block, 1, kBlockBytes);
    const int64_t written = resident();
    const bool withinTheHeap = written <= int64_t(MemoryStats::ReservedBytes());
    volatile int sum = 0;  // the blocks are read, so that they are really there
    for (void* block : blocks) sum = sum + static_cast<const char*>(block)[kBlockBytes - 1];
    for (void* block : blocks) std::free(block);
    return taken - before < kTotal / 4 && written - before > kTotal * 9 / 10 && withinTheHeap;
}

// The soak's clients are forked processes, whose heap is the parent's mapping and the one that they have grown since.
TEST(MemoryStats, CountsTheHeapsPagesAsResidentOnceWrittenAlsoInAForkedProcess) {
    EXPECT_TRUE(FreshBlocksBecomeResidentOnceWritten());

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(FreshBlocksBecomeResidentOnceWritten() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not so in a forked process";
}

}  // namespace
}  // namespace qh

#endif
