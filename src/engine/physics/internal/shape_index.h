#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include "engine/physics/internal/shape.h"

namespace qh::physics {

using Groups = std::span<const Group>;

inline constexpr Group kAllGroups[] = {Group::Fixed, Group::Moved, Group::Dynamic, Group::Trigger};
inline constexpr Groups kSolidGroups = Groups(kAllGroups).first(3);

inline btDbvtVolume BoxOf(const Bounds& bounds) {
    return btDbvtVolume::FromMM(ToBullet(bounds.Min()), ToBullet(bounds.Max()));
}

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

    template <class Visit>
    void Within(const btDbvtVolume& box, Groups groups, Visit visit) const {
        const auto touches = [&](const btDbvtVolume& other) { return Intersect(box, other); };
        for (const Group group : groups) Walk(TreeOf(group).m_root, touches, visit);
    }

    /// Visits the shapes near the probe's path. The visitor may shorten the probe's reach as it goes.
    template <class Visit>
    void Along(const Probe& probe, Groups groups, Visit visit) const {
        const Vec3 extents = probe.Extents();
        const Vec3 slowness = glm::clamp(1.0f / probe.direction, -1e20f, 1e20f);
        const auto crosses = [&](const btDbvtVolume& box) {
            const Vec3 toMin = (FromBullet(box.Mins()) - extents - probe.origin) * slowness;
            const Vec3 toMax = (FromBullet(box.Maxs()) + extents - probe.origin) * slowness;
            const Vec3 enter = glm::min(toMin, toMax);
            const Vec3 leave = glm::max(toMin, toMax);
            return std::max(std::max(enter.x, enter.y), std::max(enter.z, 0.0f)) <=
                   std::min(std::min(leave.x, leave.y), std::min(leave.z, probe.reach));
        };
        for (const Group group : groups) Walk(TreeOf(group).m_root, crosses, visit);
    }

    template <class Accepts>
    std::optional<ShapeHit> Nearest(Probe probe, Groups groups, Accepts accepts) const {
        std::optional<ShapeHit> nearest;
        Along(probe, groups, [&](const Shape& shape) {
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

    btDbvt& TreeOf(Group group) { return trees[size_t(group)]; }
    const btDbvt& TreeOf(Group group) const { return trees[size_t(group)]; }

    std::array<btDbvt, std::size(kAllGroups)> trees;
    int newFixedShapes = 0;
};

}  // namespace qh::physics
