#pragma once

#include <span>

#include "engine/base/math/curve.h"
#include "engine/render/components/generated_renderer.h"

namespace qh {

/// A strip through some points that turns its face to each eye: what lines and trails have in common.
class RibbonRenderer : public GeneratedRenderer {
public:
    static void Describe(Type<RibbonRenderer>& type);

    RibbonRenderer();

    float width = 0.02f;  ///< Metres, whatever the object's scale.
    Curve widthCurve;     ///< Times the width, from the start (0) to the end (1); 1 throughout when empty.
    Gradient gradient;    ///< From the start to the end.

protected:
    /// The points are in the world.
    void BuildRibbon(Mesh& mesh, std::span<const Vec3> points) const;
};

/// A line through given points.
class LineRenderer : public RibbonRenderer {
public:
    static void Describe(Type<LineRenderer>& type);

    std::vector<Vec3> points;
    bool useWorldSpace = true;

private:
    void Generate(Mesh& mesh) override;

    std::vector<Vec3> worldPoints;
};

/// The path that its object has lately taken. It starts at the object.
class TrailRenderer : public RibbonRenderer {
public:
    static void Describe(Type<TrailRenderer>& type);

    /// Forgets the path, as after a jump.
    void Clear();
    /// In the world, the newest first.
    std::span<const Vec3> Points() const { return points; }

    float time = 0.5f;               ///< Game seconds for which a point stays.
    float minVertexDistance = 0.1f;  ///< Metres between points.

private:
    void OnEnable() override;
    void OnLateFrame() override;
    void Generate(Mesh& mesh) override;
    void Follow();
    void Expire();

    std::vector<Vec3> points;
    std::vector<float> ages;  ///< For each point.
};

}  // namespace qh
