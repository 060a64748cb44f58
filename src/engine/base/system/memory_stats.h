#pragma once

#include <cstdint>

/// What the process's heap holds, as the allocator counts it.
namespace qh::MemoryStats {

/// Bytes handed out and not yet freed.
std::uint64_t AllocatedBytes();
/// Bytes taken from the system for the heap, in use or not.
std::uint64_t ReservedBytes();
/// The part of the reserved bytes that the system holds in memory. A page that the heap has been given counts only
/// once something has written to it, so this can lie well below the reserved bytes, even with nothing free.
std::uint64_t ResidentBytes();

}  // namespace qh::MemoryStats
