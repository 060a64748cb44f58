#include "engine/base/system/memory_stats.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <vector>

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

// Its allocator's mappings are its own business; they are taken as resident in full.
std::uint64_t ResidentBytes() {
    return ReservedBytes();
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

namespace {

/// The resident pages of the mappings that the system names "[heap]", which the C library grows for the main thread's
/// arena, where nearly all of the heap lies; the arenas of other threads are small and left out. After a fork the
/// heap is two mappings or more: the one that the parent had, and what the child has grown since.
std::uint64_t MainArenaResidentBytes() {
    const auto pageBytes = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::uint64_t resident = 0;
    std::vector<unsigned char> pages;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (!line.ends_with("[heap]")) continue;
        std::uintptr_t begin = 0, end = 0;
        const char* const last = line.data() + line.size();
        const auto [dash, beginError] = std::from_chars(line.data(), last, begin, 16);
        if (beginError != std::errc() || dash == last || *dash != '-') continue;
        if (std::from_chars(dash + 1, last, end, 16).ec != std::errc() || end <= begin) continue;
        pages.resize((end - begin + pageBytes - 1) / pageBytes);
        if (mincore(reinterpret_cast<void*>(begin), end - begin, pages.data()) != 0) continue;
        resident += std::ranges::count_if(pages, [](unsigned char page) { return page & 1; }) * pageBytes;
    }
    return resident;
}

}  // namespace

// A block that the allocator maps for itself is taken as resident in full: it is unmapped when it is freed, so none of
// its pages lingers untouched in the heap.
std::uint64_t ResidentBytes() {
    return MainArenaResidentBytes() + mallinfo2().hblkhd;
}

#endif

}  // namespace qh::MemoryStats
