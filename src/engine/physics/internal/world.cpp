#include "engine/physics/internal/world.h"

#include <LinearMath/btAlignedAllocator.h>

#include "engine/base/recycler.h"

namespace qh::physics {
namespace {

/// The trees' nodes and the solver's lists come and go whenever shapes meet or move between trees; recycled, a steady
/// scene asks the system for nothing. Set before anything of the library's is made, since a block goes back where it
/// came from.
struct RecycledMemory {
    RecycledMemory() { btAlignedAllocSetCustom(Recycler::Take, Recycler::Give); }
} recycledMemory;

Body* NearestBody(const Object& start) {
    for (const Object* object = &start; object; object = object->Parent().Get()) {
        const Ref<RigidBody> owner = object->GetComponent<RigidBody>();
        if (owner && Body::Of(*owner).inWorld) return &Body::Of(*owner);
    }
    return nullptr;
}

/// Puts that many of the library's blocks of that size in recycled memory.
void Stock(size_t size, size_t count) {
    std::vector<void*> blocks(count);
    for (void*& block : blocks) block = btAlignedAlloc(size, 16);
    for (void* block : blocks) btAlignedFree(block);
}

}  // namespace

Solver::Solver() {
    constexpr int kBodies = 512;
    constexpr int kContacts = 2048;  // points, up to four for each pair that touches
    constexpr int kJointRows = 1024;
    m_tmpSolverBodyPool.reserve(kBodies);
    m_tmpSolverContactConstraintPool.reserve(kContacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * kContacts);  // two directions of friction at each point
    m_tmpSolverNonContactConstraintPool.reserve(kJointRows);
    m_orderTmpConstraintPool.reserve(kContacts);
    m_orderFrictionConstraintPool.reserve(2 * kContacts);
    m_orderNonContactConstraintPool.reserve(kJointRows);
    m_tmpConstraintSizesPool.reserve(kJointRows);
    m_kinematicBodyUniqueIdToSolverBodyTable.reserve(kContacts);
}

World& TheWorld() {
    static World& world = *new World;  // never destroyed, since components may outlive every static
    return world;
}

World::World() {
    manifolds.reserve(1024);
    // Room in recycled memory for the nodes of a busy room's trees, so that the casings that come loose for the
    // first time ask the system for none.
    Stock(sizeof(btDbvtNode), 2048);
    solverSettings.m_timeStep = Time::kPhysicsStep;
    // The passes of the contacts, and of every joint but those with stiff drives. Whatever a joint asks for, every
    // contact of the step gets too, since the solver runs its passes over all the rows together; a limp ragdoll's limbs
    // hold together at this count.
    solverSettings.m_numIterations = 10;
    solverSettings.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
    solverSettings.m_restitutionVelocityThreshold = 1.0f;
    // Overlaps are undone by moving bodies apart, not by throwing them apart.
    solverSettings.m_splitImpulsePenetrationThreshold = -0.002f;
    solverSettings.m_linearSlop = 0.001f;
}

void World::Add(Shape& shape) {
    if (std::exchange(shape.inWorld, true)) return;
    shape.hasMoved = false;
    movedColliders.Add(shape.collider);
    shape.Refresh();
    Attach(shape, NearestBody(shape.collider.GetObject()));
}

void World::AddEarly(Shape& shape) {
    Add(shape);
    early.push_back(shape.collider);
}

void World::Remove(Shape& shape) {
    if (!std::exchange(shape.inWorld, false)) return;
    movedColliders.Remove(shape.collider);
    if (std::exchange(shape.seeksPairs, false)) std::erase(seekers, &shape);
    pairs.DropAll(shape);
    Attach(shape, nullptr);
}

void World::Update(Shape& shape) {
    Follow(shape, false);
}

void World::Follow(Shape& shape, bool bodiesPulled) {
    const Vec3 position = shape.position;
    const Quat rotation = shape.rotation;
    const bool isNewForm = shape.Refresh();
    if (!shape.hasMoved && (shape.position != position || shape.rotation != rotation)) {
        shape.hasMoved = true;
        index.Remove(shape);  // it can now meet triggers that stand still
    }
    if (shape.WasReparented()) {
        Body* body = NearestBody(shape.collider.GetObject());
        if (body != shape.body) Attach(shape, body);
    }

    const bool isDynamic = shape.body && shape.body->IsDynamic();
    if (isDynamic && !bodiesPulled) shape.body->Pull();
    if (isDynamic && bodiesPulled && Body::comparing) shape.body->CheckPulled();
    if (isNewForm || (isDynamic && shape.body->HasShifted(shape))) {
        pairs.ResetContacts(shape);
        index.Remove(shape);  // its box may have shrunk
        if (shape.body) shape.body->massChanged = true;
    }
    Pairs::ForEachOf(shape,
                     [&](Pair& pair) { pair.stale = pair.stale || pair.isTrigger || shape.group != Group::Dynamic; });
    Place(shape);
}

void World::Attach(Shape& shape, Body* body) {
    pairs.DropContacts(shape);
    index.Remove(shape);
    if (shape.body) {
        std::erase(shape.body->shapes, &shape);
        shape.body->massChanged = true;
    }
    shape.body = body;
    if (body) {
        body->shapes.push_back(&shape);
        body->massChanged = true;
    }
    if (!shape.inWorld) return;
    shape.WasReparented();
    Place(shape);
}

void World::Place(Shape& shape) {
    if (!shape.volume) return pairs.DropAll(shape);
    if (!index.Place(shape)) return;
    pairs.NoteReboxed(shape);
    if (!std::exchange(shape.seeksPairs, true)) seekers.push_back(&shape);
}

void World::Add(Body& body) {
    body.inWorld = true;
    body.massChanged = true;
    body.Pull();
    body.Wake();
    if (body.IsDynamic()) {
        dynamicBodies.push_back(&body);
        movedBodies.Add(body.owner);
    }

    colliders.clear();
    body.owner.GetObject().CollectComponents(colliders, Inactive::Skip);
    for (const Ref<Collider>& collider : colliders) {
        Shape& shape = Shape::Of(*collider);
        if (shape.inWorld && NearestBody(collider->GetObject()) == &body) Attach(shape, &body);
    }
}

void World::Remove(Body& body) {
    if (!std::exchange(body.inWorld, false)) return;
    std::erase(dynamicBodies, &body);
    movedBodies.Remove(body.owner);
    while (!body.shapes.empty()) Attach(*body.shapes.back(), NearestBody(body.shapes.back()->collider.GetObject()));
}

void World::Sync() {
    // One that is switched off before its enable hook gets no disable hook either.
    std::erase_if(early, [this](const Ref<Collider>& collider) {
        if (!collider || collider->IsActiveAndEnabled()) return true;
        if (collider->IsEnabled() && collider->GetObject().IsActive()) return false;
        Remove(Shape::Of(*collider));
        return true;
    });
    // Every dynamic body is watched, and one that has not moved since it was last pulled sits where it was seen, so its
    // shapes need not pull it again.
    movedBodies.Drain([](Component& body) { Body::Of(static_cast<RigidBody&>(body)).Pull(); });
    movedColliders.Drain([this](Component& collider) { Follow(Shape::Of(static_cast<Collider&>(collider)), true); });
    index.Tidy();
}

Shape& World::Current(Shape& shape) {
    Sync();
    if (!shape.inWorld) shape.Refresh();
    return shape;
}

Body& World::Current(Body& body) {
    Sync();
    body.Pull();
    if (!body.IsDynamic()) body.massChanged = true;  // nothing watches its shapes shift
    body.UpdateMass();
    return body;
}

}  // namespace qh::physics
