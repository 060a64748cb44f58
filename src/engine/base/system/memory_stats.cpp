#include "engine/base/system/memory_stats.h"

#include <malloc.h>

namespace qh::MemoryStats {

std::uint64_t AllocatedBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::uint64_t ReservedBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.arena + info.hblkhd;
}

}  // namespace qh::MemoryStats
