/*
 * Replaces the C allocation functions with ones that pass each request to glibc's own `__libc_`
 * functions and add one to a single process-wide counter, which Allocations() reads.
 */
#include "allocations.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

std::atomic<int64_t> allocations = 0;

// Counts a request even when `memory` is null; relaxed order is enough, as no other data hangs on
// the counter.
void* Counted(void* memory) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return memory;
}

}  // namespace

int64_t qh::Allocations() {
    return allocations.load(std::memory_order_relaxed);
}

// Bullet and Detour never call operator new, so the count is kept below it, in front of glibc's allocator.
extern "C" {

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* memory, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) noexcept {
    return Counted(__libc_malloc(size));
}

void* calloc(size_t count, size_t size) noexcept {
    return Counted(__libc_calloc(count, size));
}

void* realloc(void* memory, size_t size) noexcept {
    return Counted(__libc_realloc(memory, size));
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
    return Counted(__libc_memalign(alignment, size));
}

// Already counted once inside aligned_alloc, so nothing is added here.
int posix_memalign(void** memory, size_t alignment, size_t size) noexcept {
    *memory = aligned_alloc(alignment, size);
    return *memory ? 0 : ENOMEM;
}
}
