#pragma once

#include <cstddef>
#include <new>

namespace qh::Recycler {

/// Memory for a library's small records that come and go all the time: tree nodes, packets, queued commands. A freed
/// block waits in a list of its size for the next request, so a program in a steady state asks the system for none.
/// Blocks are aligned as malloc's are; any thread may take and give.
void* Take(size_t size);
/// Takes back what Take gave; null does nothing.
void Give(void* memory);

/// Take, for an operator new: throws when the system has no memory left.
inline void* TakeOrThrow(size_t size) {
    if (void* memory = Take(size)) return memory;
    throw std::bad_alloc();
}

}  // namespace qh::Recycler
