#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/physics/internal/world.h"
#include "engine/physics/physics.h"
#include "game/avatar/avatar_base.h"
#include "game/levels/fast_match.h"

namespace qh {
namespace {

using namespace physics;

/// The index's walk along a probe's path against the plain walk that it stands in for, on the casts of a Deathmatch:
/// the living, the dead falling and lying, the cartridges and the camp's walls in the trees as the match leaves them.
class PhysicsQueriesInADeathmatch : public AFastMatch {
protected:
    PhysicsQueriesInADeathmatch() : AFastMatch("alpine_dm") {}
};

/// What a cast sees of what it passes: its layers, and no trigger on the Walkable layer.
bool Sees(const Shape& shape, LayerMask layers) {
    const LayerMask own = shape.collider.Layers();
    if ((own & layers).bits == 0 || shape.IsHidden()) return false;
    return !shape.collider.IsTrigger() || !own.Has(Layer::Walkable);
}

Probe ProbeOf(const Physics::CastCommand& cast) {
    return {cast.ray.origin, cast.ray.direction, cast.maxDistance, cast.radius};
}

Groups GroupsOf(const Physics::CastCommand& cast) {
    return cast.triggers == Triggers::Hit ? kAllGroups : kSolidGroups;
}

/// Those that the figures make: the player's ground probe and the line from its eyes to a hand, each bot's ray to the
/// chest of every other figure, and shots from each figure's eyes in eight directions, as rays and as spheres.
std::vector<Physics::CastCommand> CastsOfTheMatch() {
    const LayerMask sight{Layer::Flesh, Layer::PlayerClip, Layer::AvatarClip};
    const LayerMask shots(0x63D3FFC9u);
    std::vector<Physics::CastCommand> casts;
    for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
        if (!avatar) continue;
        const Vec3 feet = avatar->Position();
        const Vec3 eyes = feet + kUp * avatar->DefaultAvatarHeight();
        casts.push_back({{feet + kUp * 0.35f, kDown}, 0.1875f, 4.0f, Layer::Walkable, Triggers::Ignore});
        casts.push_back({{eyes, Normalized(Vec3(0.3f, -0.5f, 0.4f))}, 0.025f, 0.7f, Layer::Walkable, Triggers::Ignore});
        for (const Ref<AvatarBase>& other : AvatarBase::allAvatars) {
            if (!other || other == avatar) continue;
            const Ref<Object> chest = other->GetVisTestTransform(false);
            const Vec3 to = (chest ? chest->Position() : other->Position() + kUp) - eyes;
            casts.push_back({{eyes, Normalized(to)}, 0.0f, Length(to), sight, Triggers::Hit});
        }
        for (int i = 0; i < 8; ++i) {
            const float yaw = float(i) * 0.785f;
            const Vec3 aim = Normalized(Vec3(std::sin(yaw), -0.15f, std::cos(yaw)));
            casts.push_back({{eyes, aim}, 0.0f, 100.0f, shots, Triggers::Hit});
            casts.push_back({{eyes, aim}, 0.05f, 20.0f, shots, Triggers::Ignore});
        }
    }
    return casts;
}

/// The shapes visited, in order, each with the reach at its visit; the visitor shortens the reach at each hit, as the
/// search for the nearest does, when `shortens`.
template <class Walk>
std::vector<std::pair<const Shape*, float>> Visits(const Physics::CastCommand& cast, bool shortens, Walk walk) {
    std::vector<std::pair<const Shape*, float>> visits;
    Probe probe = ProbeOf(cast);
    walk(probe, GroupsOf(cast), [&](const Shape& shape) {
        visits.emplace_back(&shape, probe.reach);
        if (!shortens || !Sees(shape, cast.layers)) return;
        if (const auto hit = shape.Cast(probe)) probe.reach = hit->distance;
    });
    return visits;
}

/// The plain walk: each box tested on one lane, each second child visited by a call after the first child's subtree.
template <class Visit>
void WalkPlainly(const btDbvtNode* node, const Probe& probe, Visit& visit) {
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
    for (; node && crosses(node->volume); node = node->childs[1]) {
        if (node->isleaf()) return visit(*static_cast<Shape*>(node->data));
        WalkPlainly(node->childs[0], probe, visit);
    }
}

template <class Visit>
void AlongPlainly(const ShapeIndex& index, const Probe& probe, Groups groups, Visit visit) {
    for (const Group group : groups) WalkPlainly(index.TreeOf(group).m_root, probe, visit);
}

std::optional<ShapeIndex::ShapeHit> NearestPlainly(const ShapeIndex& index, Probe probe, Groups groups,
                                                   LayerMask layers) {
    std::optional<ShapeIndex::ShapeHit> nearest;
    AlongPlainly(index, probe, groups, [&](const Shape& shape) {
        const auto hit = Sees(shape, layers) ? shape.Cast(probe) : std::nullopt;
        if (!hit) return;
        nearest = {&shape, *hit};
        probe.reach = hit->distance;
    });
    return nearest;
}

std::vector<uint32_t> Bits(const RaycastHit& hit) {
    std::vector<uint32_t> bits;
    for (const float value : {hit.distance, hit.point.x, hit.point.y, hit.point.z, hit.normal.x, hit.normal.y,
                              hit.normal.z, hit.uv.x, hit.uv.y}) {
        bits.push_back(std::bit_cast<uint32_t>(value));
    }
    return bits;
}

TEST_F(PhysicsQueriesInADeathmatch, WalkAlongAProbeAsTheOldWalkDidAndFindTheSameNearestHits) {
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 6.0f));
    const ShapeIndex& index = TheWorld().index;
    const auto along = [&](const Probe& probe, Groups groups, auto visit) {
        AlongPlainly(index, probe, groups, visit);
    };
    const auto path = [&](const Probe& probe, Groups groups, auto visit) { index.AlongPath(probe, groups, visit); };

    size_t casts = 0, visits = 0, hits = 0, bodiesHit = 0;
    // Twenty seconds of the round, in which the bots kill and the dead fall, every quarter of a second.
    for (int quarter = 0; quarter < 80; ++quarter) {
        stage.Run(0.25f);
        const std::vector<Physics::CastCommand> batch = CastsOfTheMatch();
        std::vector<RaycastHit> found(batch.size());
        Physics::CastBatch(batch, found);
        for (size_t i = 0; i < batch.size(); ++i) {
            const Physics::CastCommand& cast = batch[i];
            ++casts;
            for (const bool shortens : {false, true}) {
                const auto before = Visits(cast, shortens, along);
                ASSERT_EQ(before, Visits(cast, shortens, path)) << "cast " << casts;
                visits += before.size();
            }
            // The nearest hit as the plain walk finds it, against the batch's.
            const auto old = NearestPlainly(index, ProbeOf(cast), GroupsOf(cast), cast.layers);
            ASSERT_EQ(old.has_value(), bool(found[i].collider)) << "cast " << casts;
            if (!old) continue;
            ++hits;
            bodiesHit += old->shape->group == Group::Dynamic;
            const RaycastHit expected{old->shape->collider, old->hit.point, old->hit.normal, old->hit.distance,
                                      old->hit.uv};
            EXPECT_EQ(found[i].collider, expected.collider) << "cast " << casts;
            EXPECT_EQ(Bits(found[i]), Bits(expected)) << "cast " << casts;
        }
    }
    // Enough of each kind that a walk which passed a box more or fewer, or in another order, could not hide.
    EXPECT_GT(casts, 10'000u);
    EXPECT_GT(visits, 100'000u);
    EXPECT_GT(hits, 8'000u);
    EXPECT_GT(bodiesHit, 200u);
}

}  // namespace
}  // namespace qh
