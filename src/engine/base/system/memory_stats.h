#pragma once

#include <cstdint>

/// What the process's heap holds, as the allocator counts it.
namespace qh::MemoryStats {

/// Bytes handed out and not yet freed.
std::uint64_t AllocatedBytes();
/// Bytes taken from the system for the heap, in use or not.
std::uint64_t ReservedBytes();

}  // namespace qh::MemoryStats
