/*
 * Averages rotations and reduces them to their yaw or to a version without roll. The averaging
 * keeps a running sum in the caller's cumulative vector, which must start at zero and be passed on
 * from call to call.
 */
#include "game/core/orientation.h"

namespace qh {

Quat CameraMathUtils::GetAverageQuaternion(const FastList<Quat>& quaternions) {
    Vec4 cumulative(0.0f);
    Quat average = quaternions.First();
    for (int i = 1; i < quaternions.size; ++i) {
        // Each pass replaces the average, so the last one counts: with three entries, the second
        // and third are summed and halved.
        average = QuaternionUtils::AverageQuaternion(cumulative, quaternions[i], quaternions[0], i);
    }
    return average;
}

float CameraMathUtils::GetQuaternionMagnitude(Quat q) {
    return Length(Vec3(q.x, q.y, q.z));
}

Vec3 CameraMathUtils::GetPlanarVector(Vec3 v) {
    return Normalized(Flattened(v));
}

Quat CameraMathUtils::GetPlanarOrientation(Quat q) {
    return LookRotation(GetPlanarVector(q * kForward));
}

Quat CameraMathUtils::GetOrientationWithoutZRotation(Quat q) {
    const Vec3 angles = EulerAngles(q);
    return Euler(angles.x, angles.y, 0.0f);
}

Quat CameraMathUtils::GetRollAdjustedPlanarOrientation(Quat q) {
    return GetPlanarOrientation(q) * Euler(0.0f, -EulerAngles(q).z, 0.0f);
}

Quat QuaternionUtils::AverageQuaternion(Vec4& cumulative, Quat newRotation, Quat firstRotation, int addAmount) {
    // A quaternion and its negation are the same rotation, but summed they would cancel out.
    // Flipping to the side of the first keeps the sum meaningful.
    if (!AreQuaternionsClose(newRotation, firstRotation)) newRotation = InverseSignQuaternion(newRotation);
    cumulative += Vec4(newRotation.x, newRotation.y, newRotation.z, newRotation.w);
    const Vec4 mean = cumulative * (1.0f / static_cast<float>(addAmount));
    return NormalizeQuaternion(mean.x, mean.y, mean.z, mean.w);
}

bool QuaternionUtils::AreQuaternionsClose(Quat q1, Quat q2) {
    return Dot(q1, q2) >= 0.0f;
}

Quat QuaternionUtils::InverseSignQuaternion(Quat q) {
    return -q;
}

Quat QuaternionUtils::NormalizeQuaternion(float x, float y, float z, float w) {
    // The constructor takes w first, unlike the parameters here.
    const Quat q(w, x, y, z);
    return Dot(q, q) > 0.0f ? q * (1.0f / Dot(q, q)) : kIdentity;
}

}  // namespace qh
