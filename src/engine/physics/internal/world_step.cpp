#include "engine/physics/internal/world.h"

namespace qh::physics {
namespace {

constexpr float kSecsToFallAsleep = 0.4f;

int DepthOf(const Object& object) {
    int depth = 0;
    for (const Object* above = object.Parent().Get(); above; above = above->Parent().Get()) ++depth;
    return depth;
}

bool IsInterpolated(const Body* body) {
    return body->owner.interpolate && !body->asleep;
}

/// What the index would find for a probe whose path lies inside a dynamic shape's own box there: anything that the
/// probe can meet lies inside a box that overlaps that one by more than the contact margin, and so is paired with the
/// shape already. The nearest comes out the same whatever the order in which they are tried.
template <class Accepts>
std::optional<ShapeIndex::ShapeHit> NearestPartner(Probe probe, const btDbvtVolume& path, const Shape& shape,
                                                   Accepts accepts) {
    std::optional<ShapeIndex::ShapeHit> nearest;
    Pairs::ForEachOf(shape, [&](const Pair& pair) {
        const Shape& other = pair.a == &shape ? *pair.b : *pair.a;
        // As the index holds them: solids only, each in the tree of its group.
        if (other.group == Group::Trigger || !other.leaf || !Intersect(other.leaf->volume, path) || !accepts(other))
            return;
        const auto hit = other.Cast(probe);
        if (!hit) return;
        nearest = {&other, *hit};
        probe.reach = hit->distance;
    });
    return nearest;
}

}  // namespace

void World::BeginFrame() {
    unsteppedSecs = Clamp(unsteppedSecs, 0.0f, Time::kPhysicsStep) + Time::Delta();
    if (std::ranges::any_of(dynamicBodies, IsInterpolated)) ShowAwake(1.0f);
}

void World::Interpolate() {
    if (std::ranges::any_of(dynamicBodies, IsInterpolated)) ShowAwake(Clamp01(unsteppedSecs / Time::kPhysicsStep));
}

void World::Step() {
    SeekPairs();
    Simulate();
    SeekPairs();
    pairs.ReportTriggers(reports);
    pairs.DropDistant();

    ++stepCount;
    unsteppedSecs -= Time::kPhysicsStep;
    joints.DestroyBroken();
    reports.Deliver();
}

void World::SeekPairs() {
    Sync();
    for (Shape* shape : seekers) {
        shape->seeksPairs = false;
        if (shape->leaf) pairs.Seek(*shape, index);
    }
    seekers.clear();
}

void World::Simulate() {
    for (Body* body : dynamicBodies) {
        if (!body->massChanged) continue;
        body->UpdateMass();
        for (Shape* shape : body->shapes) pairs.ResetContacts(*shape);
    }
    joints.Begin();
    manifolds.clear();
    for (bool woke = true; woke;) {
        woke = joints.SpreadWaking();
        woke = pairs.FindContacts(stepCount, manifolds) || woke;
    }

    CollectAwake();
    solved.clear();
    for (Body* body : awake) {
        body->Accelerate();
        solved.push_back(&body->bullet);
    }
    const std::span<btTypedConstraint*> constraints = joints.MakeConstraints();
    if (!manifolds.empty() || !constraints.empty()) {
        solver.solveGroup(solved.data(), int(solved.size()), manifolds.data(), int(manifolds.size()),
                          constraints.data(), int(constraints.size()), solverSettings, nullptr, &pairs.Dispatcher());
    }
    for (Body* body : awake) body->Advance(body->owner.continuous ? FreeShareOfStep(*body) : 1.0f);

    pairs.ReportContacts(stepCount, reports);
    joints.End();
    ShowAwake(1.0f);
    for (Body* body : awake) {
        if (body->restSecs >= kSecsToFallAsleep) body->FallAsleep();
    }
}

/// Sweeps a sphere that fits well inside each shape. Where it stops, the shape overlaps enough to give a contact.
float World::FreeShareOfStep(const Body& body) const {
    const float distance = Length(body.Velocity()) * Time::kPhysicsStep;
    float share = 1.0f;
    for (const Shape* shape : body.shapes) {
        if (!shape->volume || !shape->IsSolid()) continue;
        const Bounds& bounds = shape->volume->bounds;
        const float radius = 0.7f * std::min({bounds.extents.x, bounds.extents.y, bounds.extents.z});
        if (distance <= radius) continue;

        const auto nearest =
            Sweep(*shape, {shape->ToWorld(bounds.center), Normalized(body.Velocity()), distance, radius});
        // A sphere that already touches has had its contact solved, and must not be held there.
        if (nearest && nearest->hit.distance > 1e-3f) share = std::min(share, nearest->hit.distance / distance);
    }
    return share;
}

std::optional<ShapeIndex::ShapeHit> World::Sweep(const Shape& shape, const Probe& probe) const {
    const auto blocks = [&](const Shape& other) { return other.IsSolid() && pairs.Allows(shape, other); };
    const Vec3 end = probe.origin + probe.direction * probe.reach;
    const Vec3 extents = probe.Extents();
    const btDbvtVolume path = btDbvtVolume::FromMM(ToBullet(glm::min(probe.origin, end) - extents),
                                                   ToBullet(glm::max(probe.origin, end) + extents));
    // Only a dynamic shape is paired with every group, the unsimulated with the dynamic and the triggers alone.
    if (shape.group == Group::Dynamic && shape.leaf && shape.leaf->volume.Contain(path))
        return NearestPartner(probe, path, shape, blocks);
    return index.NearestAlongPath(probe, kSolidGroups, blocks);
}

void World::CollectAwake() {
    awake.clear();
    std::ranges::copy_if(dynamicBodies, std::back_inserter(awake), &Body::IsAwake);
}

void World::ShowAwake(float share) {
    Sync();
    CollectAwake();
    // Parents go first, since moving one drags the objects of the bodies below it along.
    for (Body* body : awake) body->depth = DepthOf(body->owner.GetObject());
    std::ranges::sort(awake, {}, &Body::depth);
    for (Body* body : awake) body->Show(share);
    for (Body* body : awake) body->NoteShown();
}

}  // namespace qh::physics
