#include "engine/base/system/memory_stats.h"

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QH_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QH_ADDRESS_SANITIZER 1
#endif

#ifdef QH_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

namespace qh::MemoryStats {

// The address sanitizer brings an allocator of its own, of which the C library's figures know nothing.
#ifdef QH_ADDRESS_SANITIZER

std::uint64_t AllocatedBytes() {
    return __sanitizer_get_current_allocated_bytes();
}

std::uint64_t ReservedBytes() {
    return __sanitizer_get_heap_size();
}

#else

std::uint64_t AllocatedBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::uint64_t ReservedBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.arena + info.hblkhd;
}

#endif

}  // namespace qh::MemoryStats
