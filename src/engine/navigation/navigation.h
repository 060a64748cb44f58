#pragma once

#include <optional>

#include "engine/base/math.h"

namespace qh {

/// In an area mask, bit 0 is the ground and bit 1 the off-mesh links.
inline constexpr int kAllAreas = -1;

struct NavHit {
    Vec3 position;
    Vec3 normal;
    float distance = 0.0f;  ///< Metres from the point that was asked about.
};

namespace Navigation {

/// The nearest point of the scene's mesh within `radius`.
std::optional<NavHit> SamplePosition(Vec3 point, float radius, int areaMask = kAllAreas);

}  // namespace Navigation

void InstallNavigation();

}  // namespace qh
