#pragma once

#include <cstddef>

namespace qh::Recycler {

/// Memory for a library's small records that come and go all the time: tree nodes, packets, queued commands. A freed
/// block waits in a list of its size for the next request, so a program in a steady state asks the system for none.
/// Blocks are aligned as malloc's are; any thread may take and give.
void* Take(size_t size);
/// Takes back what Take gave; null does nothing.
void Give(void* memory);

}  // namespace qh::Recycler
