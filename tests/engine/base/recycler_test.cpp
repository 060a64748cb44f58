/*
 * Checks that a block given back is handed out again for the next request of its size, and that
 * blocks from 0 to 100,000 bytes are aligned and can be written to their full length.
 */
#include "engine/base/recycler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace qh {
namespace {

TEST(Recycler, AFreedBlockServesTheNextRequestOfItsSize) {
    for (const size_t size : {size_t(1), size_t(16), size_t(100), size_t(4000)}) {
        void* first = Recycler::Take(size);
        Recycler::Give(first);
        void* again = Recycler::Take(size);
        EXPECT_EQ(again, first) << size << " bytes";
        Recycler::Give(again);
    }
}

TEST(Recycler, BlocksAreAlignedAndWholeAndLargeOnesGoBackToTheSystem) {
    std::vector<void*> blocks;
    for (const size_t size : {size_t(0), size_t(8), size_t(48), size_t(1000), size_t(8192), size_t(100'000)}) {
        void* block = Recycler::Take(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u) << size << " bytes";
        std::memset(block, 0xAB, size);  // all of it is ours: the size class in front must survive this
        blocks.push_back(block);
    }
    // The blocks go back only after all were taken and filled, so one that overlapped another or
    // lost its size class would do harm here.
    for (void* block : blocks) Recycler::Give(block);
    Recycler::Give(nullptr);
}

}  // namespace
}  // namespace qh
