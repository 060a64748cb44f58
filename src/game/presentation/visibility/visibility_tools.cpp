/*
 * Each frame, measures how far the target lies from this object's facing and rebuilds the fan of
 * points around the target. Without a target it returns early and the last results stay.
 */
#include "game/presentation/visibility/visibility_tools.h"

namespace qh {

void VisTester::Describe(Type<VisTester>& type) {
    QH_FIELDS(type, targetObject, numPoints, radius, angleOffset, startingAngle);
}

Vec3 VisTester::RotateAroundTarget(Quat rotation, Vec3 vec) const {
    const Quat turn = AngleAxis(startingAngle, kUp) * LookRotation(vec) * rotation;
    return targetObject->Position() + turn * Vec3(radius, 0.0f, radius);
}

void VisTester::OnFrame() {
    if (!targetObject) return;
    const Vec3 direction = Normalized(targetObject->Position() - Position());
    dot = Dot(Forward(), direction);
    // Facing +z with the target towards +x, the cross product's y is -1, so the angle comes out as
    // +90.
    angle = Angle(direction, Forward()) * (Cross(direction, Forward()).y < 0.0f ? 1.0f : -1.0f);
    points.clear();
    for (int i = 0; i < numPoints; ++i) {
        points.push_back(RotateAroundTarget(AngleAxis(startingAngle + float(i) * angleOffset, kUp), direction));
    }
}

}  // namespace qh
