#pragma once

#include "engine/base/math/random.h"
#include "engine/scene/types/reader.h"

namespace qh {

/// A range to draw from. Content writes it as [min, max].
struct MinMaxPair {
    static MinMaxPair Read(const Reader& reader) {
        const Vec2 ends = reader.As<Vec2>();
        return {ends.x, ends.y};
    }

    float RandomValue() const { return Random::Range(min, max); }

    float min = 0.0f;
    float max = 0.0f;
};

}  // namespace qh
