/*
 * Answers ray, sphere and overlap queries from the world's index of shapes, and hooks the world's
 * work into the phases of a frame. A ray is a sphere cast of radius 0, so both kinds share one
 * path: a Probe finds candidates in the index, IsSeen filters them, and an exact test gives the
 * hit. CurrentIndex syncs the world before it hands the index out, which is why queries see moves
 * made earlier in the same frame.
 */
#include "engine/physics/physics.h"

#include <optional>

#include "engine/physics/character_controller.h"
#include "engine/physics/internal/world.h"
#include "engine/physics/mesh_collider.h"
#include "engine/scene/frame.h"

namespace qh {
namespace {

using namespace physics;

const ShapeIndex& CurrentIndex() {
    TheWorld().Sync();
    return TheWorld().index;
}

Groups GroupsFor(Triggers triggers) {
    return triggers == Triggers::Hit ? kAllGroups : kSolidGroups;
}

// Tests the layer mask, hidden shapes and Walkable triggers. The caller's choice about triggers is
// not tested here, as GroupsFor has already passed it to the index.
bool IsSeen(const Shape& shape, LayerMask layers) {
    const LayerMask own = shape.collider.Layers();
    if ((own & layers).bits == 0 || shape.IsHidden()) return false;
    return !shape.collider.IsTrigger() || !own.Has(Layer::Walkable);
}

RaycastHit ToRaycastHit(const Shape& shape, const ProbeHit& hit) {
    return {shape.collider, hit.point, hit.normal, hit.distance, hit.uv};
}

/// Calls `take(RaycastHit)` for each collider that is hit; it gives how far the search still has to reach.
template <class Take>
void CastThrough(Probe probe, LayerMask layers, Triggers triggers, Take take) {
    if (!probe.IsValid()) return;
    CurrentIndex().AlongPath(probe, GroupsFor(triggers), [&](const Shape& shape) {
        if (!IsSeen(shape, layers)) return;
        // What `take` returns becomes the new reach, so shapes that come later are cast no further
        // than still matters.
        if (const auto hit = shape.Cast(probe)) probe.reach = take(ToRaycastHit(shape, *hit));
    });
}

std::optional<RaycastHit> NearestHit(const ShapeIndex& index, const Physics::CastCommand& command) {
    const auto& [ray, radius, maxDistance, layers, triggers] = command;
    const Probe probe{ray.origin, ray.direction, maxDistance, radius};
    if (!probe.IsValid()) return {};
    const auto nearest =
        index.NearestAlongPath(probe, GroupsFor(triggers), [&](const Shape& shape) { return IsSeen(shape, layers); });
    if (!nearest) return {};
    return ToRaycastHit(*nearest->shape, nearest->hit);
}

}  // namespace

void InstallPhysics() {
    Types::Register<BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, CharacterController, RigidBody,
                    HingeJoint, SixAxisJoint>();
    Frame::Add(Phase::NetworkDispatch, [] { TheWorld().BeginFrame(); });
    Frame::Add(Phase::Physics, [] { TheWorld().Step(); });
    Frame::Add(Phase::Flows, [] { TheWorld().Interpolate(); });
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, LayerMask layers, Triggers triggers) {
    return SphereCast(ray, 0.0f, maxDistance, layers, triggers);
}

std::span<RaycastHit> Physics::Raycast(const Ray& ray, std::span<RaycastHit> buffer, float maxDistance,
                                       LayerMask layers, Triggers triggers) {
    return SphereCast(ray, 0.0f, buffer, maxDistance, layers, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask layers, Triggers triggers) {
    return SphereCastAll(ray, 0.0f, maxDistance, layers, triggers);
}

std::optional<RaycastHit> Physics::SphereCast(const Ray& ray, float radius, float maxDistance, LayerMask layers,
                                              Triggers triggers) {
    // Tested before CurrentIndex, so a cast that can hit nothing does not cost a sync. NearestHit
    // tests again because CastBatch calls it directly.
    if (!Probe{ray.origin, ray.direction, maxDistance, radius}.IsValid()) return {};
    return NearestHit(CurrentIndex(), {ray, radius, maxDistance, layers, triggers});
}

std::span<RaycastHit> Physics::SphereCast(const Ray& ray, float radius, std::span<RaycastHit> buffer, float maxDistance,
                                          LayerMask layers, Triggers triggers) {
    // With no room, `count` would stay 0 below and `count - 1` would wrap round.
    if (buffer.empty()) return buffer;
    size_t count = 0;
    CastThrough({ray.origin, ray.direction, maxDistance, radius}, layers, triggers, [&](const RaycastHit& hit) {
        // Keeps the buffer sorted by insertion. Once it is full, a new hit replaces the farthest,
        // and the reach shrinks to the last distance, so nothing farther can push out a nearer
        // one. With two slots holding 3 and 7, a hit at 5 takes slot 1, 3 stays where it is, and
        // the reach falls from 7 to 5.
        count = std::min(count + 1, buffer.size());
        size_t slot = count - 1;
        for (; slot > 0 && buffer[slot - 1].distance > hit.distance; --slot) buffer[slot] = buffer[slot - 1];
        buffer[slot] = hit;
        return count == buffer.size() ? buffer.back().distance : maxDistance;
    });
    return buffer.first(count);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Ray& ray, float radius, float maxDistance, LayerMask layers,
                                               Triggers triggers) {
    std::vector<RaycastHit> hits;
    CastThrough({ray.origin, ray.direction, maxDistance, radius}, layers, triggers, [&](const RaycastHit& hit) {
        // Hits at equal distances stay in the order they were found. The reach stays whole, since
        // no hit may be dropped.
        hits.insert(std::ranges::upper_bound(hits, hit.distance, {}, &RaycastHit::distance), hit);
        return maxDistance;
    });
    return hits;
}

void Physics::CastBatch(std::span<const CastCommand> commands, std::span<RaycastHit> results) {
    if (commands.empty()) return;
    // Nothing moves between the casts of a batch, so the world is brought up to date once for all of them.
    const ShapeIndex& index = CurrentIndex();
    // There must be a result for each command. A miss writes an empty hit, so nothing from an
    // earlier batch stays behind.
    for (size_t i = 0; i < commands.size(); ++i) At(results, i) = NearestHit(index, commands[i]).value_or(RaycastHit{});
}

std::span<Ref<Collider>> Physics::OverlapSphere(Vec3 center, float radius, std::span<Ref<Collider>> buffer,
                                                LayerMask layers, Triggers triggers) {
    // Written as a negated comparison so that a NaN radius is refused along with negative ones.
    if (!IsFinite(center) || !(radius >= 0.0f)) return {};
    size_t count = 0;
    CurrentIndex().Within(BoxOf({center, Vec3(radius)}), GroupsFor(triggers), [&](Shape& shape) {
        // Colliders arrive in the index's order, not by distance, so a buffer that is too small
        // keeps the first ones found rather than the nearest.
        if (count == buffer.size() || !IsSeen(shape, layers)) return;
        if (shape.volume->Touches(shape.ToLocal(center), radius)) buffer[count++] = shape.collider;
    });
    return buffer.first(count);
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    // Each shape records the other, so the pair can be recognised from either side.
    Shape::Of(a).Ignore(b, ignore);
    Shape::Of(b).Ignore(a, ignore);
}

void Physics::IgnoreLayerCollision(Layer a, Layer b, bool ignore) {
    TheWorld().pairs.IgnoreLayers(a, b, ignore);
}

}  // namespace qh
