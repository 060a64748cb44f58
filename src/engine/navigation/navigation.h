#pragma once

#include <optional>
#include <vector>

#include "engine/base/math/math.h"

namespace qh {

/// In an area mask, bit 0 is the ground and bit 1 the off-mesh links.
inline constexpr int kAllAreas = -1;

struct NavHit {
    Vec3 position;
    Vec3 normal;
    float distance = 0.0f;  ///< Metres from the point that was asked about.
};

/// Ground that one can walk all over, through open links in either direction.
struct NavPiece {
    float area = 0.0f;  ///< Square metres, seen from above.
    Vec3 point;         ///< A place on it.
};

namespace Navigation {

/// The nearest point of the scene's mesh within `radius`.
std::optional<NavHit> SamplePosition(Vec3 point, float radius, int areaMask = kAllAreas);
/// The pieces of the scene's mesh between which there is no way, largest first.
std::vector<NavPiece> Pieces();
/// Which of `Pieces()` holds the nearest point within `radius`; -1 for none.
int PieceAt(Vec3 point, float radius);
/// The corners of the shortest way over the mesh between the points nearest to these two within `radius`, both ends
/// included. Empty when either has no such point or no way joins them.
std::vector<Vec3> FindPath(Vec3 from, Vec3 to, float radius = 2.0f, int areaMask = kAllAreas);

}  // namespace Navigation

void InstallNavigation();

}  // namespace qh
