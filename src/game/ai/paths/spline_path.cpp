/*
 * Builds smooth curves from control points, measures them, and offers both as a component. Spline
 * holds the curve, and LinearSplineData a table of samples along it that answers questions about
 * distance, which the curve's parameter cannot answer directly. SplinePath owns the control
 * points, and its setters call RebuildCurve so that curve and table stay in step with them. Follow
 * moves an object along a path, one step per frame.
 */
#include "game/ai/paths/spline_path.h"

#include "game/ai/paths/spline_node.h"
#include "game/ai/paths/spline_occupant.h"
#include "game/core/entity_manager.h"
#include "game/core/game_utils.h"

namespace qh {

// The curve.

bool Spline::Initialize(std::span<const Vec3> controlPoints, float startTime, float endTime) {
    // A failed call leaves the former curve as it was.
    if (controlPoints.empty()) return false;
    const int n = static_cast<int>(controlPoints.size());
    count = n + 4;
    positions.assign(static_cast<size_t>(count), kZero);
    // With the copy in the loop, the first point stands three times, and so does the last. This
    // makes the curve start and end at those points, where a cubic B-spline would otherwise stop
    // short of them.
    positions[0] = positions[1] = controlPoints.front();
    for (int i = 0; i < n; ++i) positions[static_cast<size_t>(i + 2)] = controlPoints[static_cast<size_t>(i)];
    positions[static_cast<size_t>(n + 2)] = positions[static_cast<size_t>(n + 3)] = controlPoints.back();

    times.assign(static_cast<size_t>(n + 2), 0.0f);
    times[0] = startTime;
    // There are n + 1 segments for n points: three points over 0 to 1 give a step of 0.25 and the
    // times 0, 0.25, 0.5, 0.75 and 1.
    const float step = (endTime - startTime) / static_cast<float>(n + 1);
    for (int k = 1; k <= n; ++k) times[static_cast<size_t>(k)] = times[static_cast<size_t>(k - 1)] + step;
    // Set directly, so that rounding in the sums cannot shift the end.
    times[static_cast<size_t>(n + 1)] = endTime;
    return true;
}

void Spline::Clean() {
    count = 0;
    positions.clear();
    times.clear();
}

Vec3 Spline::Evaluate(float t) const {
    // A count of 5 means a single control point, which gives the zero vector just as an unbuilt
    // curve does.
    if (count <= 5) return kZero;
    if (t <= times[0]) return positions[0];
    const size_t last = static_cast<size_t>(count - 3);
    if (t >= times[last]) return positions[last];
    // Finds the segment whose times enclose t. With the five times above, t = 0.6 stops at k = 2,
    // and u is 0.1 / 0.25 = 0.4. k stays below `last`, so k + 3 is still within positions.
    size_t k = 0;
    while (k + 1 < last && times[k + 1] < t) ++k;
    const float span = times[k + 1] - times[k];
    const float u = span > 0.0f ? (t - times[k]) / span : 0.0f;
    const Vec3 p0 = positions[k], p1 = positions[k + 1], p2 = positions[k + 2], p3 = positions[k + 3];
    // The uniform cubic B-spline in powers of u, with its common divisor of six left to the last
    // line. The weights of each point blend four neighbours, so the curve passes near the inner
    // control points, not through them.
    const Vec3 a = p3 - 3.0f * p2 + 3.0f * p1 - p0;
    const Vec3 b = 3.0f * p2 - 6.0f * p1 + 3.0f * p0;
    const Vec3 c = 3.0f * p2 - 3.0f * p0;
    const Vec3 d = p0 + 4.0f * p1 + p2;
    // Slightly above a sixth, which puts a point 1000 m out 2 cm further still.
    return (((a * u + b) * u + c) * u + d) * 0.16667f;
}

Vec3 Spline::Evaluate(const Object& parent, float t) const {
    return parent.TransformPoint(Evaluate(t));
}

// Adds up straight chords, so the result approaches the curve's length from below as the
// subdivisions grow. The parameter runs from 0 to 1.
float Spline::GetLength(int numSubdivisions) const {
    if (numSubdivisions < 1) return 0.0f;
    float length = 0.0f;
    Vec3 previous = Evaluate(0.0f);
    for (int i = 1; i <= numSubdivisions; ++i) {
        const Vec3 point = Evaluate(static_cast<float>(i) / static_cast<float>(numSubdivisions));
        length += Distance(previous, point);
        previous = point;
    }
    return length;
}

// The table.

void LinearSplineData::CachePathSamples(const Spline& spline, int numSamples) {
    m_Samples.clear();
    length = 0.0f;
    m_Samples.push_back({0.0f, 0.0f, spline.Evaluate(0.0f), kZero});
    if (numSamples < 1) return;
    const float step = 1.0f / static_cast<float>(numSamples);
    // The parameter is summed step by step, so the last sample falls a hair short of the end.
    for (float t = step; t <= 1.0f; t += step) {
        const Vec3 p = spline.Evaluate(t);
        const Vec3 segment = p - m_Samples.back().Position;
        length += qh::Length(segment);
        // A segment is known only once the next point is, so it is written into the sample before.
        // The last sample keeps a zero segment.
        m_Samples.back().Segment = segment;
        m_Samples.push_back({t, length, p, kZero});
    }
}

Vec3 LinearSplineData::SamplePointAtDistance(float dist) const {
    if (m_Samples.empty()) return kZero;
    if (dist <= 0.0f) return m_Samples.front().Position;
    if (dist >= length) return m_Samples.back().Position;
    for (size_t i = 0; i + 1 < m_Samples.size(); ++i) {
        // The strict comparison passes over segments of no length. With samples at 0, 2 and 5 m, a
        // distance of 3 stops at the second sample and goes 1 m along its segment.
        if (m_Samples[i + 1].Distance > dist) {
            const SplineSample& sample = m_Samples[i];
            return sample.Position + Normalized(sample.Segment) * (dist - sample.Distance);
        }
    }
    return m_Samples.back().Position;
}

float LinearSplineData::SampleDistanceAtTime(float time) const {
    if (m_Samples.empty()) return -1.0f;
    if (time <= 0.0f) return m_Samples.front().Distance;
    if (time >= 1.0f) return m_Samples.back().Distance;
    for (size_t i = 0; i + 1 < m_Samples.size(); ++i) {
        // Within a step the distance grows at the mean speed of the whole path. On a path of 40 m,
        // with a sample at time 0.5 and 18 m, time 0.505 gives 18 + 0.005 * 40 = 18.2 m.
        if (m_Samples[i + 1].Time > time) return m_Samples[i].Distance + (time - m_Samples[i].Time) * length;
    }
    return -1.0f;
}

// Searches every segment, and the first of equally near ones wins. With fewer than two samples
// there is no segment: the result is the zero vector, distAlongPath is -1 and distToPath is
// kMaxFloat.
Vec3 LinearSplineData::SampleClosestPointOnPath(Vec3 p, float& distToPath, float& distAlongPath) const {
    float best = kMaxFloat;
    distAlongPath = -1.0f;
    Vec3 result = kZero;
    for (size_t i = 0; i + 1 < m_Samples.size(); ++i) {
        Vec3 q;
        const float f = GameUtils::GetClosestPointOnLineSegment(p, m_Samples[i].Position, m_Samples[i + 1].Position, q);
        const float sqrDistance = SqrDistance(q, p);
        if (sqrDistance < best) {
            best = sqrDistance;
            // f serves as the fraction of the segment: 0.25 of a 2 m segment that starts at 6 m
            // gives 6.5 m.
            distAlongPath = m_Samples[i].Distance + f * qh::Length(m_Samples[i].Segment);
            result = q;
        }
    }
    // This is the squared distance; GetDistanceToPoint therefore measures anew from the returned
    // point.
    distToPath = best;
    return result;
}

float LinearSplineData::GetDistanceToPoint(Vec3 p) const {
    float distToPath = 0.0f, distAlongPath = 0.0f;
    return Distance(p, SampleClosestPointOnPath(p, distToPath, distAlongPath));
}

// The component.

void SplinePath::Describe(Type<SplinePath>& type) {
    QH_FIELDS(type, pathColor, addLightProbes, controlPoints, startTime, endTime);
}

void SplinePath::OnCreate() {
    EntityManager<SplinePath>::Add(*this);
    RebuildCurve();
}

void SplinePath::OnDestroy() {
    EntityManager<SplinePath>::Remove(*this);
    // The registries are static and keyed by path; a key must not outlive the scene that held it.
    SplineNode::ForgetPath(this);
    SplineOccupant::ForgetPath(this);
}

void SplinePath::RebuildCurve() {
    if (!curve) curve.emplace();
    // The curve must be ready before the table is filled from it. The table always spans the
    // parameters 0 to 1 in steps of 0.01, whatever startTime and endTime are.
    curve->Initialize(controlPoints, startTime, endTime);
    linearData.CachePathSamples(*curve, 100);
}

Vec3 SplinePath::GetControlPoint(int idx) const {
    return idx >= 0 && idx < GetNumControlPoints() ? controlPoints[static_cast<size_t>(idx)] : kZero;
}

void SplinePath::SetControlPoint(int idx, Vec3 pt) {
    if (idx < 0 || idx >= GetNumControlPoints()) {
        return Log::Error("[SplinePath] Control point {} is outside the {} of {}", idx, controlPoints.size(), Name());
    }
    controlPoints[static_cast<size_t>(idx)] = pt;
    RebuildCurve();
}

int SplinePath::GetControlPoints(std::vector<Vec3>& points) const {
    points = controlPoints;
    return GetNumControlPoints();
}

void SplinePath::SetControlPoints(std::span<const Vec3> points) {
    controlPoints.assign(points.begin(), points.end());
    RebuildCurve();
}

Vec3 SplinePath::ForwardAt(float t, float stepSize) const {
    float a = t, b = t + stepSize;
    // Near the end the pair of points slides back instead of shrinking, so a direction remains at
    // the end itself. With endTime 1 and a step of 0.01, t = 0.995 compares 0.99 and 1.
    if (b >= endTime) {
        a = endTime - stepSize;
        b = endTime;
    }
    return Normalized(Evaluate(b) - Evaluate(a));
}

Vec3 SplinePath::RightAt(float t, float stepSize) const {
    // Zero where the path runs straight up or down, as the two directions are then parallel.
    return Cross(ForwardAt(t, stepSize), kUp);
}

float SplinePath::GetLength(int numSubdivisions) {
    // Brings curve and table up to date with the control points first, which is why this getter is
    // not const.
    RebuildCurve();
    return curve->GetLength(numSubdivisions);
}

Routine SplinePath::Follow(Ref<SplinePath> splinePath, Ref<Object> follower, float timeSecs, bool orientToPath,
                           Callback<> onPathCompleted) {
    float elapsed = 0.0f;
    while (true) {
        // Checked before the step, so the callback comes one frame after the follower has reached
        // the end. A time of zero completes at once without moving it, and the division below
        // never sees a zero.
        if (elapsed >= timeSecs) {
            onPathCompleted();
            co_return;
        }
        const float dt = Time::Delta();
        elapsed += dt;
        const float u = Clamp01(elapsed / timeSecs);
        // Either object can go while the routine waits. It then ends without the callback.
        if (!follower || !splinePath) co_return;
        follower->SetPosition(splinePath->Evaluate(u));
        if (orientToPath) {
            // Turns by a share of the remaining angle, about two thirds at 60 frames a second, so
            // the heading trails the curve slightly while the position is exact.
            const Vec3 forward = Slerp(follower->Forward(), splinePath->ForwardAt(u, 0.01f), dt * 40.0f);
            if (SqrLength(forward) > 0.0f) follower->SetRotation(LookRotation(forward));
        }
        co_await NextFrame();
    }
}

}  // namespace qh
