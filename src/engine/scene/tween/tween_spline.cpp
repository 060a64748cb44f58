/*
 * Moves an object along a curve by tweening a place among the points, from 0 to the last index,
 * and computing position and heading from it at each step.
 */
#include "engine/scene/tween/tween_spline.h"

namespace qh::Tweens {

Tween MoveSpline(Object& object, std::vector<Vec3> points, float secs) {
    const int last = int(points.size()) - 1;
    const auto step = [&object, last, points = std::move(points)](float place) {
        if (last < 0) return;
        // With five points, place 2.25 is segment 2 at t 0.25. Place 4 is segment 3 at t 1, so the
        // curve reaches its last point.
        const int segment = Clamp(int(place), 0, std::max(last - 1, 0));
        const auto at = [&](int offset) { return points[Clamp(segment + offset, 0, last)]; };
        // Catmull-Rom, as a cubic in t.
        const Vec3 a = 0.5f * (at(1) - at(-1));
        const Vec3 b = at(-1) - 2.5f * at(0) + 2.0f * at(1) - 0.5f * at(2);
        const Vec3 c = 0.5f * (at(2) - at(-1)) + 1.5f * (at(0) - at(1));
        const float t = place - float(segment);
        const Vec3 heading = a + t * (2.0f * b + 3.0f * t * c);
        object.SetPose(at(0) + t * (a + t * (b + t * c)), heading == kZero ? object.Rotation() : LookRotation(heading));
    };
    return Value(object, 0.0f, float(last), secs, {&object, step});
}

}  // namespace qh::Tweens
