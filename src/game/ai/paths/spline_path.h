#pragma once

#include <optional>
#include <span>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/math/color.h"
#include "engine/scene/component.h"

namespace qh {

/// A uniform cubic B-spline whose ends are clamped: it starts exactly at the first control point and ends exactly at
/// the last.
class Spline {
public:
    /// False for no points, and then the spline stays as it was.
    bool Initialize(std::span<const Vec3> controlPoints, float startTime = 0.0f, float endTime = 1.0f);
    bool IsInitialized() const { return count > 0; }
    void Clean();

    /// The zero vector with fewer than two control points.
    Vec3 Evaluate(float t) const;
    /// The point taken from the parent's space into the world.
    Vec3 Evaluate(const Object& parent, float t) const;
    Vec3 Velocity(float /*t*/) const { return kZero; }
    Vec3 Acceleration(float /*t*/) const { return kZero; }
    /// Of the polyline through parameters 0..1, whatever the start and end times.
    float GetLength(int numSubdivisions = 20) const;

    int count = 0;                ///< entries of `positions`: control points + 4
    std::vector<Vec3> positions;  ///< each end point three times
    std::vector<float> times;     ///< the knots, control points + 2
};

/// A table of 101 samples along a spline, for moving by distance and finding the nearest point.
class LinearSplineData {
public:
    struct SplineSample {
        float Time = 0.0f;      ///< the curve's parameter
        float Distance = 0.0f;  ///< metres along the polyline from the first sample
        Vec3 Position = kZero;
        Vec3 Segment = kZero;  ///< to the next sample; zero for the last
    };

    float Length() const { return length; }
    const std::vector<SplineSample>& Samples() const { return m_Samples; }

    void CachePathSamples(const Spline& spline, int numSamples);
    /// Clamps to the ends; the zero vector without samples.
    Vec3 SamplePointAtDistance(float dist) const;
    /// -1 without samples, or for a parameter past the last sample's and below 1.
    float SampleDistanceAtTime(float time) const;
    /// `distToPath` is the SQUARED distance. The earliest segment wins a tie.
    Vec3 SampleClosestPointOnPath(Vec3 p, float& distToPath, float& distAlongPath) const;
    /// A true distance.
    float GetDistanceToPoint(Vec3 p) const;

private:
    float length = 0.0f;
    std::vector<SplineSample> m_Samples;
};

/// An authored curve through the level. Its control points are world positions, so moving its object does not move it.
class SplinePath : public Component {
public:
    static void Describe(Type<SplinePath>& type);

    void RebuildCurve();
    /// Once a curve exists, even one without points.
    bool IsValid() const { return curve.has_value(); }
    Vec3 Evaluate(float t) const { return curve ? curve->Evaluate(t) : kZero; }

    int GetNumControlPoints() const { return static_cast<int>(controlPoints.size()); }
    /// Zero for an index outside the points.
    Vec3 GetControlPoint(int idx) const;
    /// Ignores an index outside the points.
    void SetControlPoint(int idx, Vec3 pt);
    /// A copy of the points, and their count.
    int GetControlPoints(std::vector<Vec3>& points) const;
    void SetControlPoints(std::span<const Vec3> points);

    Vec3 ForwardAt(float t, float stepSize) const;
    Vec3 RightAt(float t, float stepSize) const;
    /// Rebuilds first.
    float GetLength(int numSubdivisions = 20);
    float Length() const { return linearData.Length(); }
    const LinearSplineData& LinearData() const { return linearData; }

    /// Carries the follower along the whole path in `timeSecs`; the callback runs on the frame after it arrives.
    static Routine Follow(Ref<SplinePath> splinePath, Ref<Object> follower, float timeSecs, bool orientToPath,
                          Callback<> onPathCompleted = nullptr);
    Routine Follow(Ref<Object> follower, float timeSecs, bool orientToPath, Callback<> onPathCompleted = nullptr) {
        return Follow(this, follower, timeSecs, orientToPath, std::move(onPathCompleted));
    }

    Color pathColor{1.0f, 1.0f, 1.0f, 0.25f};  ///< in editor drawings only
    bool addLightProbes = false;
    std::vector<Vec3> controlPoints;  ///< in the world, in path order
    float startTime = 0.0f;           ///< the curve's parameter at the first point
    float endTime = 1.0f;             ///< and at the last

private:
    void OnCreate() override;
    void OnDestroy() override;

    std::optional<Spline> curve;
    LinearSplineData linearData;
};

}  // namespace qh
