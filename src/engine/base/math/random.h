#pragma once

#include <cstdint>
#include <iterator>
#include <utility>

#include "engine/base/math/math.h"

namespace qh {

/// Gives the same sequence for one seed on every platform (PCG32). Not for secrets: see hash.h.
class RandomGenerator {
public:
    explicit RandomGenerator(int64_t seed = 0);

    uint32_t NextBits();
    /// In [min, max); `min` if they are equal.
    int Range(int min, int max);
    /// In [min, max].
    float Range(float min, float max);
    /// In [0, 1].
    float Value();

    Vec2 InsideUnitCircle();
    Vec3 InsideUnitSphere();
    Vec3 OnUnitSphere();
    Quat Rotation();

private:
    uint64_t state = 0;
};

/// The game's shared generator, for the main thread.
namespace Random {

/// Copy it to save its state, and assign to it to restore that.
RandomGenerator& Shared();
void Seed(int64_t seed);

/// In [min, max); `min` if they are equal.
int Range(int min, int max);
/// In [min, max].
float Range(float min, float max);
/// In [0, 1].
float Value();

Vec2 InsideUnitCircle();
Vec3 InsideUnitSphere();
Vec3 OnUnitSphere();
Quat Rotation();

/// An index into the list; 0 if it is empty.
template <class List>
int Index(const List& list) {
    return Range(0, static_cast<int>(std::size(list)));
}

template <class List>
void Shuffle(List& list) {
    for (int i = static_cast<int>(std::size(list)) - 1; i > 0; --i) std::swap(list[i], list[Range(0, i + 1)]);
}

}  // namespace Random
}  // namespace qh
