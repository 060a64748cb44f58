#pragma once

#include "engine/base/math/math.h"
#include "game/core/lists/fast_list.h"

namespace qh {

/// Orientations for tracked heads and hands.
namespace CameraMathUtils {

/// The mean of all but the first, which only settles their sign; of one rotation, that rotation.
Quat GetAverageQuaternion(const FastList<Quat>& quaternions);
/// The length of x, y and z.
float GetQuaternionMagnitude(Quat q);
Vec3 GetPlanarVector(Vec3 v);
/// The yaw alone.
Quat GetPlanarOrientation(Quat q);
Quat GetOrientationWithoutZRotation(Quat q);
/// The yaw, turned further by the roll.
Quat GetRollAdjustedPlanarOrientation(Quat q);

}  // namespace CameraMathUtils

namespace QuaternionUtils {

/// Adds the `addAmount`-th rotation to `cumulative`, and gives the mean so far.
Quat AverageQuaternion(Vec4& cumulative, Quat newRotation, Quat firstRotation, int addAmount);
bool AreQuaternionsClose(Quat q1, Quat q2);
Quat InverseSignQuaternion(Quat q);
/// Divides by the squared length, so only nearly equal rotations come out at unit length.
Quat NormalizeQuaternion(float x, float y, float z, float w);

}  // namespace QuaternionUtils

}  // namespace qh
