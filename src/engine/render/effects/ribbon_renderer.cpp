#include "engine/render/effects/ribbon_renderer.h"

#include "engine/scene/time.h"
#include "engine/scene/types/type.h"

namespace qh {
namespace {

// A ribbon has at least so many pieces, so that its gradient and width curve show between two far points.
constexpr float kMinPieces = 8.0f;

void JoinLastTwoRungs(Mesh& mesh) {
    const auto last = uint32_t(mesh.positions.size() - 1);
    if (last >= 3) mesh.indices.insert(mesh.indices.end(), {last - 3, last - 2, last, last - 3, last, last - 1});
}

}  // namespace

void RibbonRenderer::Describe(Type<RibbonRenderer>& type) {
    QH_FIELDS(type.Base<Renderer>(), width, widthCurve, gradient);
}

RibbonRenderer::RibbonRenderer() : GeneratedRenderer("Effects/Line", Space::World) {}

void RibbonRenderer::BuildRibbon(Mesh& mesh, std::span<const Vec3> points) const {
    float length = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) length += Distance(points[i - 1], points[i]);

    // Both ends of a rung lie on the line; the shader moves them apart, across the view.
    float widest = 0.0f;
    const auto addRung = [&](Vec3 point, Vec3 direction, float along) {
        const float halfWidth = 0.5f * width * (widthCurve.keys.empty() ? 1.0f : widthCurve.Evaluate(along));
        widest = std::max(widest, 2.0f * halfWidth);
        mesh.positions.insert(mesh.positions.end(), 2, point);
        mesh.colors.insert(mesh.colors.end(), 2, gradient.Evaluate(along));
        mesh.tangents.insert(mesh.tangents.end(), 2, Vec4(direction, halfWidth));
        mesh.uvs.insert(mesh.uvs.end(), {{along, 0.0f}, {along, 1.0f}});
        JoinLastTwoRungs(mesh);
    };

    mesh.Clear();
    float along = 0.0f;
    Vec3 direction = kZero;
    for (size_t i = 1; i < points.size() && IsFinite(length); ++i) {
        const Vec3 step = points[i] - points[i - 1];
        if (Normalized(step) == kZero) continue;
        const Vec3 before = std::exchange(direction, Normalized(step));
        const float share = Length(step) / length;
        const int pieces = CeilToInt(share * kMinPieces);
        for (int piece = 0; piece < pieces; ++piece) {
            const float t = float(piece) / float(pieces);
            addRung(points[i - 1] + step * t, piece == 0 ? before + direction : direction, along + share * t);
        }
        along += share;
    }
    if (!mesh.positions.empty()) addRung(points.back(), direction, 1.0f);
    mesh.Changed();
    mesh.bounds.Expand(widest);
}

void LineRenderer::Describe(Type<LineRenderer>& type) {
    QH_FIELDS(type.Base<RibbonRenderer>(), points, useWorldSpace);
}

void LineRenderer::Generate(Mesh& mesh) {
    if (useWorldSpace) return BuildRibbon(mesh, points);
    worldPoints.clear();
    for (const Vec3& point : points) worldPoints.push_back(GetObject().TransformPoint(point));
    BuildRibbon(mesh, worldPoints);
}

void TrailRenderer::Describe(Type<TrailRenderer>& type) {
    QH_FIELDS(type.Base<RibbonRenderer>(), time, minVertexDistance);
}

void TrailRenderer::Clear() {
    points.clear();
    ages.clear();
    // A point a frame for as long as one lasts, and the two ends: so a trail in flight never grows its lists.
    const size_t room = size_t(std::clamp(time / Time::kFrameStep, 0.0f, 1024.0f)) + 3;
    points.reserve(room);
    ages.reserve(room);
    // A bullet has flown far by the end of its first frame, so the start is noted now.
    if (time > 0.0f) Follow();
}

void TrailRenderer::OnEnable() {
    RibbonRenderer::OnEnable();
    Clear();
}

void TrailRenderer::OnLateFrame() {
    if (time <= 0.0f) return Clear();
    for (float& age : ages) age += Time::Delta();
    Follow();
    Expire();
}

void TrailRenderer::Follow() {
    // The newest point stays with the object until it is far enough from the one before.
    if (points.size() < 2 || Distance(points[0], points[1]) >= minVertexDistance) {
        points.emplace(points.begin());
        ages.emplace(ages.begin());
    }
    points[0] = Position();
    ages[0] = 0.0f;
}

void TrailRenderer::Expire() {
    while (ages.size() > 2 && ages[ages.size() - 2] >= time) {
        points.pop_back();
        ages.pop_back();
    }
    if (ages.back() <= time) return;

    // The tail slides along its piece instead of jumping from point to point.
    const size_t last = ages.size() - 1;
    points[last] = Lerp(points[last], points[last - 1], InverseLerp(ages[last], ages[last - 1], time));
    ages[last] = time;
}

void TrailRenderer::Generate(Mesh& mesh) {
    BuildRibbon(mesh, points);
}

}  // namespace qh
