/*
 * Keeps each shape's leaf in its group's tree under a loose box, counting new fixed leaves in
 * `Place` so that `Tidy` can tell when to rebuild.
 */
#include "engine/physics/internal/shape_index.h"

namespace qh::physics {
namespace {

/// Metres. Contacts begin a little before two shapes touch.
constexpr float kContactMargin = 0.02f;
/// Metres that a shape can move before its tree has to hear of it.
constexpr float kSlack = 0.15f;

}  // namespace

PathTest::PathTest(const Probe& probe) {
    const Vec3 size = probe.Extents();
    // A direction of 0 gives an infinity, which times a distance of 0 would be NaN; clamped, the
    // product is 0.
    const Vec3 pace = glm::clamp(1.0f / probe.direction, -1e20f, 1e20f);
#if defined(__SSE2__)
    extents = _mm_setr_ps(size.x, size.y, size.z, 0.0f);
    origin = _mm_setr_ps(probe.origin.x, probe.origin.y, probe.origin.z, 0.0f);
    slowness = _mm_setr_ps(pace.x, pace.y, pace.z, 0.0f);
#else
    extents = size;
    origin = probe.origin;
    slowness = pace;
#endif
}

bool ShapeIndex::Place(Shape& shape) {
    const Group group = shape.CurrentGroup();
    // Has to come before the group changes, since `Remove` finds the tree by it.
    if (group != shape.group) Remove(shape);
    shape.group = group;

    shape.placed = shape.WorldBounds();
    Bounds bounds = shape.placed;
    bounds.extents += kContactMargin;
    // The slack is left out here, so a moving shape keeps its box until it has used that up.
    if (shape.leaf && shape.leaf->volume.Contain(BoxOf(bounds))) return false;

    if (group != Group::Fixed) bounds.extents += kSlack;
    btDbvtVolume box = BoxOf(bounds);
    if (shape.leaf) {
        TreeOf(group).update(shape.leaf, box);
        return true;
    }
    shape.leaf = TreeOf(group).insert(box, &shape);
    if (group == Group::Fixed) ++newFixedShapes;
    return true;
}

void ShapeIndex::Remove(Shape& shape) {
    if (shape.leaf) TreeOf(shape.group).remove(std::exchange(shape.leaf, nullptr));
}

void ShapeIndex::Tidy() {
    btDbvt& tree = TreeOf(Group::Fixed);
    // In an empty tree, 63 new shapes reach 32 + 31 and bring a rebuild; 62 fall one short.
    if (newFixedShapes < 32 + tree.m_leaves / 2) return;
    tree.optimizeTopDown(8);
    newFixedShapes = 0;
}

}  // namespace qh::physics
