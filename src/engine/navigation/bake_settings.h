#pragma once

namespace qh {

template <class T>
class Type;

/// The figure that a navigation mesh is made for, and how finely the level is sampled.
struct BakeSettings {
    static void Describe(Type<BakeSettings>& type);

    float agentRadius = 0.3f;  ///< Metres that the mesh keeps from walls and edges.
    float agentHeight = 1.7f;  ///< Metres of headroom.
    float stepHeight = 0.4f;   ///< Metres.
    float maxSlope = 45.0f;    ///< Degrees.
    float cellSize = 0.15f;    ///< Metres. Halving it makes the bake four times as long.
};

}  // namespace qh
