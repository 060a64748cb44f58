#include "support/allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QH_SANITIZED 1
#endif
#endif

namespace {

std::atomic<int64_t> allocations = 0;

}  // namespace

namespace qh::test {

#ifdef QH_SANITIZED

bool CountsAllocations() {
    return false;
}

#else

bool CountsAllocations() {
    return true;
}

#endif

int64_t Allocations() {
    return allocations.load(std::memory_order_relaxed);
}

}  // namespace qh::test

#ifndef QH_SANITIZED

// The other forms of new call these two, and the library's delete gives the memory back to free.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, std::align_val_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    if (void* memory = std::aligned_alloc(align, (size + align - 1) / align * align)) return memory;
    throw std::bad_alloc();
}

#endif
