#include "engine/base/recycler.h"

#include <array>
#include <cstdlib>
#include <mutex>

namespace qh {
namespace {

/// Bytes in front of each block: its size class, and room enough to keep the block as aligned as malloc's.
constexpr size_t kHeader = alignof(std::max_align_t);
/// Blocks come in powers of two from the smallest size up; a larger request goes to the system and back.
constexpr size_t kSmallest = 32;
constexpr int kSizeClasses = 9;  // up to 8 KiB

struct FreeBlock {
    FreeBlock* next;
};

std::mutex mutex;
std::array<FreeBlock*, kSizeClasses> freeLists{};

int SizeClassOf(size_t bytes) {
    int sizeClass = 0;
    for (size_t capacity = kSmallest; capacity < bytes && sizeClass < kSizeClasses; capacity *= 2) ++sizeClass;
    return sizeClass;
}

}  // namespace

void* Recycler::Take(size_t size) {
    const int sizeClass = SizeClassOf(size + kHeader);
    void* block = nullptr;
    if (sizeClass < kSizeClasses) {
        const std::lock_guard lock(mutex);
        if (FreeBlock* first = freeLists[sizeClass]) {
            freeLists[sizeClass] = first->next;
            block = first;
        }
    }
    if (!block) block = std::malloc(sizeClass < kSizeClasses ? kSmallest << sizeClass : size + kHeader);
    if (!block) return nullptr;
    *static_cast<int*>(block) = sizeClass;
    return static_cast<std::byte*>(block) + kHeader;
}

void Recycler::Give(void* memory) {
    if (!memory) return;
    void* block = static_cast<std::byte*>(memory) - kHeader;
    const int sizeClass = *static_cast<int*>(block);
    if (sizeClass >= kSizeClasses) return std::free(block);

    const std::lock_guard lock(mutex);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = freeLists[sizeClass];
    freeLists[sizeClass] = freed;
}

}  // namespace qh
