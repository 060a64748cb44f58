/*
 * Holds small number helpers: rounding to a grid, choosing the next index of a list, rotating an
 * array and reading a bit mask. The snapping functions share Snap and differ only in their default
 * grid. The pickers take the last index used, so that a choice need not repeat.
 */
#include <bit>

#include "game/core/game_utils.h"

namespace qh {
namespace {

template <class Vector>
Vector Snap(Vector point, float gridSizeOverride, float defaultGrid) {
    const float grid = gridSizeOverride > 0.0f ? gridSizeOverride : defaultGrid;
    // On a grid of 0.05, 0.13 is 2.6 steps, which rounds to 3 and gives 0.15.
    for (int axis = 0; axis < Vector::length(); ++axis) point[axis] = GameUtils::RoundToDecimal(point[axis], grid);
    return point;
}

}  // namespace

int GameUtils::BitMaskToIndex(int bitmask) {
    // Gives the highest set bit: 10 has bits 1 and 3, so 3. A mask of 0, 1 or below gives 0.
    return bitmask > 1 ? std::bit_width(static_cast<unsigned>(bitmask)) - 1 : 0;
}

void GameUtils::RotateArray(std::span<int> array, int dir) {
    // A dir of 1 or more turns 1, 2, 3 into 2, 3, 1; any other value, 0 included, gives 3, 1, 2.
    if (!array.empty()) std::ranges::rotate(array, dir >= 1 ? array.begin() + 1 : array.end() - 1);
}

int GameUtils::GetRandomIndex(size_t count, int lastUsedIdx) {
    if (count <= 1) return 0;
    // With two entries the other one is the only choice, so no draw is needed.
    if (count == 2 && (lastUsedIdx == 0 || lastUsedIdx == 1)) return 1 - lastUsedIdx;
    while (true) {
        const int index = Random::Range(0, static_cast<int>(count));
        if (index != lastUsedIdx) return index;
    }
}

int GameUtils::GetRandomPrefab(std::span<const Ref<Object>> prefabs, int lastUsedIdx) {
    return GetRandomIndex(prefabs.size(), lastUsedIdx);
}

int GameUtils::GetSequentialPrefab(std::span<const Ref<Object>> prefabs, int lastUsedIdx) {
    // A last index of -1 starts at 0, and the last entry wraps round to 0.
    return prefabs.size() > 1 && lastUsedIdx + 1 < std::ssize(prefabs) ? lastUsedIdx + 1 : 0;
}

float GameUtils::RoundToDecimal(float val, float size) {
    return Round(val / size) * size;
}

Vec3 GameUtils::TruncatePrecision(Vec3 vec, float precision) {
    return Snap(vec, precision, precision);
}

Vec3 GameUtils::SnapToGrid(Vec3 pt, float gridSizeOverride) {
    return Snap(pt, gridSizeOverride, 0.05f);
}

Vec2 GameUtils::SnapToGrid2(Vec2 pt, float gridSizeOverride) {
    return Snap(pt, gridSizeOverride, 0.05f);
}

Vec3 Utils::SnapPointToGrid(Vec3 pt, float gridSizeOverride) {
    return Snap(pt, gridSizeOverride, 0.1f);
}

Vec2 Utils::SnapPointToGrid2(Vec2 pt, float gridSizeOverride) {
    return Snap(pt, gridSizeOverride, 0.1f);
}

}  // namespace qh
