#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "engine/physics/internal/shape.h"

namespace qh::physics {

using Groups = std::span<const Group>;

inline constexpr Group kAllGroups[] = {Group::Fixed, Group::Moved, Group::Dynamic, Group::Trigger};
inline constexpr Groups kSolidGroups = Groups(kAllGroups).first(3);

inline btDbvtVolume BoxOf(const Bounds& bounds) {
    return btDbvtVolume::FromMM(ToBullet(bounds.Min()), ToBullet(bounds.Max()));
}

/// Which boxes a probe's path crosses: those that its path, grown by its extents, enters before its reach and leaves
/// after its start. Each box is tested on four lanes at once where the processor has SSE2, with the same sums and
/// products in the same order as on one lane, and each least or greatest with its operands in glm's order, so that even
/// a value that is not a number goes the same way on either.
class PathTest {
public:
    explicit PathTest(const Probe& probe);

    /// `reach` is read at each box, since a visit may shorten it.
    bool Crosses(const btDbvtVolume& box, float reach) const {
#if defined(__SSE2__)
        const __m128 toMin = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(_mm_loadu_ps(box.Mins()), extents), origin), slowness);
        const __m128 toMax = _mm_mul_ps(_mm_sub_ps(_mm_add_ps(_mm_loadu_ps(box.Maxs()), extents), origin), slowness);
        // As glm's: the least is `b < a ? b : a`, the greatest `a < b ? b : a`; the lanes past z are never read.
        const __m128 enter = _mm_min_ps(toMax, toMin);
        const __m128 leave = _mm_max_ps(toMax, toMin);
        // As std::max(std::max(x, y), std::max(z, 0)) <= std::min(std::min(x, y), std::min(z, reach)).
        const __m128 enterXY = _mm_max_ss(_mm_shuffle_ps(enter, enter, 1), enter);
        const __m128 enterZ = _mm_max_ss(_mm_setzero_ps(), _mm_shuffle_ps(enter, enter, 2));
        const __m128 leaveXY = _mm_min_ss(_mm_shuffle_ps(leave, leave, 1), leave);
        const __m128 leaveZ = _mm_min_ss(_mm_set_ss(reach), _mm_shuffle_ps(leave, leave, 2));
        return _mm_cvtss_f32(_mm_max_ss(enterZ, enterXY)) <= _mm_cvtss_f32(_mm_min_ss(leaveZ, leaveXY));
#else
        const Vec3 toMin = (FromBullet(box.Mins()) - extents - origin) * slowness;
        const Vec3 toMax = (FromBullet(box.Maxs()) + extents - origin) * slowness;
        const Vec3 enter = glm::min(toMin, toMax);
        const Vec3 leave = glm::max(toMin, toMax);
        return std::max(std::max(enter.x, enter.y), std::max(enter.z, 0.0f)) <=
               std::min(std::min(leave.x, leave.y), std::min(leave.z, reach));
#endif
    }

private:
#if defined(__SSE2__)
    __m128 extents;
    __m128 origin;
    __m128 slowness;
#else
    Vec3 extents;
    Vec3 origin;
    Vec3 slowness;
#endif
};

/// Finds shapes by place: one tree of loose boxes for each group.
class ShapeIndex {
public:
    struct ShapeHit {
        const Shape* shape;
        ProbeHit hit;
    };

    /// Enters or follows a shape. True if it got a new box, and so may have new neighbours.
    bool Place(Shape& shape);
    void Remove(Shape& shape);
    /// Builds the tree of fixed shapes afresh when much of it is new, as after a scene has loaded.
    void Tidy();
    /// The loose boxes of one group, each leaf's data its shape.
    const btDbvt& TreeOf(Group group) const { return trees[size_t(group)]; }

    template <class Visit>
    void Within(const btDbvtVolume& box, Groups groups, Visit visit) const {
        const auto touches = [&](const btDbvtVolume& other) { return Intersect(box, other); };
        for (const Group group : groups) Walk(TreeOf(group).m_root, touches, visit);
    }

    /// Visits the shapes near the probe's path, in the order of the trees' first children first. The visitor may
    /// shorten the probe's reach as it goes.
    template <class Visit>
    void AlongPath(const Probe& probe, Groups groups, Visit visit) const {
        const PathTest path(probe);
        for (const Group group : groups) WalkPath(TreeOf(group).m_root, path, probe.reach, visit);
    }

    /// The nearest shape that `accepts` takes and that the probe hits.
    template <class Accepts>
    std::optional<ShapeHit> NearestAlongPath(Probe probe, Groups groups, Accepts accepts) const {
        std::optional<ShapeHit> nearest;
        AlongPath(probe, groups, [&](const Shape& shape) {
            const auto hit = accepts(shape) ? shape.Cast(probe) : std::nullopt;
            if (!hit) return;
            nearest = {&shape, *hit};
            probe.reach = hit->distance;
        });
        return nearest;
    }

private:
    template <class Test, class Visit>
    static void Walk(const btDbvtNode* node, const Test& test, Visit& visit) {
        for (; node && test(node->volume); node = node->childs[1]) {
            if (node->isleaf()) return visit(*static_cast<Shape*>(node->data));
            Walk(node->childs[0], test, visit);
        }
    }

    /// Goes through a tree in `Walk`'s order, first children first, with the second children that are still to come on
    /// a stack of its own rather than on the call stack, since a probe's path passes many more boxes than a seek's.
    template <class Visit>
    static void WalkPath(const btDbvtNode* node, const PathTest& path, const float& reach, Visit& visit) {
        std::array<const btDbvtNode*, 64> pending;
        size_t count = 0;
        for (;;) {
            if (node && path.Crosses(node->volume, reach)) {
                if (node->isleaf()) {
                    visit(*static_cast<Shape*>(node->data));
                } else if (count < pending.size()) {
                    pending[count++] = node->childs[1];
                    node = node->childs[0];
                    continue;
                } else {
                    // Deeper than the stack: this child by the calls, as `Walk` would have.
                    WalkPath(node->childs[0], path, reach, visit);
                    node = node->childs[1];
                    continue;
                }
            }
            if (count == 0) return;
            node = pending[--count];
        }
    }

    btDbvt& TreeOf(Group group) { return trees[size_t(group)]; }

    std::array<btDbvt, std::size(kAllGroups)> trees;
    int newFixedShapes = 0;
};

}  // namespace qh::physics
