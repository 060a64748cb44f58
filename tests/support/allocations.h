#pragma once

#include <cstdint>

namespace qh::test {

/// Whether this build counts what is asked of operator new: not under a sanitizer, which keeps its own.
bool CountsAllocations();

/// How many times this program has called operator new so far, on any thread.
int64_t Allocations();

}  // namespace qh::test
