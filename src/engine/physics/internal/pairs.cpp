#include "engine/physics/internal/pairs.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/physics/internal/contact_points.h"

namespace qh::physics {
namespace {

constexpr float kTouchingGap = 0.005f;  // metres
constexpr float kSlidingSpeed = 0.05f;  // metres a second
constexpr float kImpactSpeed = 1.0f;    // metres a second
/// Metres between the boxes of two shapes beyond which Bullet can find no point between them: it keeps points up to 2
/// cm apart, and a hull's margin lies outside its box.
constexpr float kFarApart = 0.03f;

constexpr Group kMetByTheUnsimulated[] = {Group::Dynamic, Group::Trigger};

bool IsMobile(const Shape& shape) {
    return shape.body || shape.hasMoved;
}

bool IsAwake(const Shape& shape) {
    return shape.group == Group::Dynamic && !shape.body->asleep;
}

/// By the bounds that the index worked out as it placed the shapes for the step.
bool LieFarApart(const Shape& a, const Shape& b) {
    return AreFarApart(a.placed, b.placed);
}

Ref<RigidBody> OwnerOf(const Shape& shape) {
    return shape.body ? &shape.body->owner : nullptr;
}

btRigidBody& FarSide(Pair& pair) {
    // A dynamic shape always has its body.
    // NOLINTNEXTLINE(clang-analyzer-core.uninitialized.UndefReturn)
    return pair.b->group == Group::Dynamic ? pair.b->body->bullet : pair.standIn;
}

bool WakeBoth(const Pair& pair) {
    bool woke = false;
    for (const Shape* shape : {pair.a, pair.b}) {
        if (shape->group != Group::Dynamic || !shape->body->asleep) continue;
        shape->body->Wake();
        woke = true;
    }
    return woke;
}

float Combined(float a, float b, PhysicsMaterial::Combine rule) {
    switch (rule) {
        case PhysicsMaterial::Combine::Minimum: return std::min(a, b);
        case PhysicsMaterial::Combine::Multiply: return a * b;
        case PhysicsMaterial::Combine::Maximum: return std::max(a, b);
        case PhysicsMaterial::Combine::Average: break;
    }
    return (a + b) * 0.5f;
}

/// Bullet may list the two bodies either way round.
Vec3 NormalTowardsA(const Pair& pair, const btManifoldPoint& point) {
    return FromBullet(point.m_normalWorldOnB) * (pair.manifold->getBody0() == &pair.a->body->bullet ? 1.0f : -1.0f);
}

Vec3 VelocityAt(const btRigidBody& body, const btVector3& point) {
    return FromBullet(body.getVelocityInLocalPoint(point - body.getCenterOfMassPosition()));
}

/// Gives each point its materials. True if the two touch, or will within the step.
bool PrepareContacts(Pair& pair) {
    const PhysicsMaterial& a = pair.a->collider.material;
    const PhysicsMaterial& b = pair.b->collider.material;
    const auto frictionRule = std::max(a.frictionCombine, b.frictionCombine);
    pair.relativeVelocity = FromBullet(FarSide(pair).getLinearVelocity()) - pair.a->body->Velocity();

    bool touches = false;
    for (int i = 0; i < pair.manifold->getNumContacts(); ++i) {
        btManifoldPoint& point = pair.manifold->getContactPoint(i);
        const Vec3 normal = NormalTowardsA(pair, point);
        const Vec3 velocity = VelocityAt(FarSide(pair), point.m_positionWorldOnB) -
                              VelocityAt(pair.a->body->bullet, point.m_positionWorldOnB);
        const float closing = Dot(velocity, normal);
        const bool arrives = point.m_distance1 <= std::max(closing * Time::kPhysicsStep, kTouchingGap);
        // Closing the gap first would spread an impact over two steps, and report only a part of it.
        if (arrives && closing > kImpactSpeed) point.m_distance1 = std::min(point.m_distance1, 0.0f);

        const bool slides = Length(velocity - normal * closing) > kSlidingSpeed;
        point.m_combinedFriction = slides ? Combined(a.dynamicFriction, b.dynamicFriction, frictionRule)
                                          : Combined(a.staticFriction, b.staticFriction, frictionRule);
        point.m_combinedRestitution =
            arrives ? Combined(a.bounciness, b.bounciness, std::max(a.bounceCombine, b.bounceCombine)) : 0.0f;
        touches = touches || arrives;
    }
    return touches;
}

void Link(Shape& shape, Pair& pair) {
    const int side = pair.SideOf(shape);
    pair.before[side] = shape.lastPair;
    pair.after[side] = nullptr;
    if (shape.lastPair) {
        shape.lastPair->after[shape.lastPair->SideOf(shape)] = &pair;
    } else {
        shape.firstPair = &pair;
    }
    shape.lastPair = &pair;
}

void Unlink(Shape& shape, Pair& pair) {
    const int side = pair.SideOf(shape);
    Pair* before = std::exchange(pair.before[side], nullptr);
    Pair* after = std::exchange(pair.after[side], nullptr);
    (before ? before->after[before->SideOf(shape)] : shape.firstPair) = after;
    (after ? after->before[after->SideOf(shape)] : shape.lastPair) = before;
}

Collision CollisionOf(const Pair& pair) {
    Collision collision{pair.a->collider, pair.b->collider, OwnerOf(*pair.b), pair.relativeVelocity};
    for (int i = 0; pair.manifold && i < pair.manifold->getNumContacts(); ++i) {
        const btManifoldPoint& point = pair.manifold->getContactPoint(i);
        if (point.m_distance1 > kTouchingGap && point.m_appliedImpulse <= 0.0f) continue;
        const Vec3 normal = NormalTowardsA(pair, point);
        collision.points[collision.pointCount++] = {FromBullet(point.m_positionWorldOnB), normal};
        collision.impulse += normal * point.m_appliedImpulse;
    }
    return collision;
}

/// Moves the pair to its new state, and says what there is to report.
std::optional<Touch> Transition(Pair& pair, bool touching) {
    const bool was = std::exchange(pair.touching, touching);
    if (touching) return was ? Touch::Stay : Touch::Enter;
    return was ? std::optional(Touch::Exit) : std::nullopt;
}

/// Enough for a level with a room of players and bots, whose pairs come and go as they move.
constexpr size_t kFirstSpares = 256;

}  // namespace

bool AreFarApart(const Bounds& a, const Bounds& b) {
    // Coordinate by coordinate with std::fabs, which costs half of glm::abs's branch on each sign; the two differ only
    // in the sign of a zero or of a NaN, which no comparison below can tell.
    const float x = std::fabs(a.center.x - b.center.x) - (a.extents.x + b.extents.x);
    const float y = std::fabs(a.center.y - b.center.y) - (a.extents.y + b.extents.y);
    const float z = std::fabs(a.center.z - b.center.z) - (a.extents.z + b.extents.z);
    return std::max({x, y, z}) > kFarApart;
}

bool AreFarApartThroughGlm(const Bounds& a, const Bounds& b) {
    const Vec3 gap = glm::abs(a.center - b.center) - (a.extents + b.extents);
    return std::max({gap.x, gap.y, gap.z}) > kFarApart;
}

ContactDispatcher::ContactDispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {
    m_manifoldsPtr.reserve(btDefaultCollisionConstructionInfo().m_defaultMaxPersistentManifoldPoolSize);
}

Pairs::Pairs() {
    dispatcher.setDispatcherFlags(0);  // one contact distance for all, since Bullet's bodies have no shapes here
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleAndBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxAndCapsule);
    meets.fill(LayerMask::All());
    spare.resize(kFirstSpares);
}

void Pairs::IgnoreLayers(Layer a, Layer b, bool ignore) {
    for (const auto& [row, column] : {std::pair(a, b), std::pair(b, a)}) {
        LayerMask& mask = At(meets, row);
        mask = ignore ? mask & ~LayerMask(column) : mask | column;
    }
}

bool Pairs::Allows(const Shape& a, const Shape& b) const {
    LayerMask met;
    for (uint32_t bits = a.collider.Layers().bits; bits != 0; bits &= bits - 1)
        met = met | meets[std::countr_zero(bits)];
    if ((met & b.collider.Layers()).bits == 0 || a.Ignores(b)) return false;
    return !a.body || (a.body != b.body && std::ranges::find(a.body->joined, b.body) == a.body->joined.end());
}

void Pairs::Seek(Shape& shape, const ShapeIndex& index) {
    // Most of what lies near a shape is paired with it already: a figure's limbs all lie within each other's boxes. Its
    // partners are marked first, so that each neighbour is told apart at once rather than by a walk of the pairs.
    const uint64_t mark = ++seekCount;
    ForEachOf(shape, [&](const Pair& pair) { (pair.a == &shape ? pair.b : pair.a)->pairedInSeek = mark; });
    const bool meetsAll = shape.group == Group::Dynamic || shape.group == Group::Trigger;
    index.Within(shape.leaf->volume, meetsAll ? Groups(kAllGroups) : Groups(kMetByTheUnsimulated), [&](Shape& other) {
        if (&other == &shape || other.pairedInSeek == mark || (shape.body && shape.body == other.body) ||
            !(IsMobile(shape) || IsMobile(other)))
            return;
        shape.group == Group::Dynamic ? Add(shape, other) : Add(other, shape);
    });
}

void Pairs::Add(Shape& a, Shape& b) {
    const bool isTrigger = a.group == Group::Trigger || b.group == Group::Trigger;
    std::list<Pair>& list = isTrigger ? triggers : contacts;
    // Records grow in steps as large as what is in use, so that a world reaches its most pairs after a few.
    if (spare.empty()) spare.resize(std::max<size_t>(1, contacts.size() + triggers.size()));
    list.splice(list.end(), spare, spare.begin());

    Pair& pair = list.back();
    pair.a = &a;
    pair.b = &b;
    pair.place = std::prev(list.end());
    pair.isTrigger = isTrigger;
    pair.touching = false;
    pair.stale = true;
    Link(a, pair);
    Link(b, pair);
}

void Pairs::Drop(Pair& pair) {
    ResetContact(pair);
    Unlink(*pair.a, pair);
    Unlink(*pair.b, pair);
    spare.splice(spare.begin(), pair.isTrigger ? triggers : contacts, pair.place);
}

void Pairs::DropAll(Shape& shape) {
    DropContacts(shape);
    while (shape.lastPair) Drop(*shape.lastPair);
    if (std::exchange(shape.mayHaveDistantPairs, false)) std::erase(mayHaveDistantPairs, &shape);
}

void Pairs::DropContacts(Shape& shape) {
    // From the last made, as the bodies were woken before.
    for (Pair* pair = shape.lastPair; pair;) {
        Pair* before = pair->before[pair->SideOf(shape)];
        if (!pair->isTrigger) {
            if (pair->touching) WakeBoth(*pair);
            Drop(*pair);
        }
        pair = before;
    }
}

void Pairs::ResetContacts(Shape& shape) {
    ForEachOf(shape, [this](Pair& pair) { ResetContact(pair); });
}

void Pairs::ResetContact(Pair& pair) {
    pair.stale = true;
    pair.manifold = nullptr;
    if (!pair.algorithm) return;
    pair.algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(std::exchange(pair.algorithm, nullptr));
}

bool Pairs::FindContacts(int step, std::vector<btPersistentManifold*>& manifolds) {
    bool woke = false;
    for (Pair& pair : contacts) {
        if (pair.testedStep == step || !(pair.stale || IsAwake(*pair.a) || IsAwake(*pair.b))) continue;
        pair.testedStep = step;
        pair.stale = false;
        // Most pairs lie apart, and that is the cheaper test; it is made here, as the call would cost as much again.
        if (LieFarApart(*pair.a, *pair.b)) {
            // A pair stays apart for many steps, with nothing left to drop after the first.
            if (pair.algorithm && pair.mayHavePoints) ClearApart(pair);
            pair.manifold = nullptr;
        } else {
            pair.manifold = Collide(pair, step);
        }
        if (!pair.manifold) {
            // Without points: it lies apart, its shapes may not meet, or they found none.
            if (pair.touching) woke = WakeBoth(pair) || woke;
            continue;
        }
        if (PrepareContacts(pair) || pair.touching) woke = WakeBoth(pair) || woke;

        const bool anyAsleep = pair.a->body->asleep || (pair.b->group == Group::Dynamic && pair.b->body->asleep);
        if (anyAsleep) {
            pair.manifold = nullptr;
            continue;
        }
        pair.standIn.setWorldArrayIndex(int(manifolds.size()) + 1);  // the solver tells kinematic bodies apart by this
        manifolds.push_back(pair.manifold);
    }
    return woke;
}

void Pairs::ClearApart(Pair& pair) {
    // As Bullet would have dropped them, had it looked.
    const Shape& a = *pair.a;
    const Shape& b = *pair.b;
    found.resize(0);
    pair.algorithm->getAllContactManifolds(found);
    pair.mayHavePoints = false;
    for (int i = 0; i < found.size(); ++i) {
        if (found[i]->getNumContacts() == 0) continue;
        // Those that may not meet keep theirs, as they are not looked at.
        if (a.MeetsOthers() && b.MeetsOthers() && Allows(a, b)) {
            found[i]->clearManifold();
        } else {
            pair.mayHavePoints = true;
        }
    }
}

/// For a pair whose shapes may touch.
btPersistentManifold* Pairs::Collide(Pair& pair, int step) {
    const Shape& a = *pair.a;
    const Shape& b = *pair.b;
    if (!a.MeetsOthers() || !b.MeetsOthers() || !Allows(a, b)) return nullptr;

    const btTransform poseA = a.Pose();
    const btTransform poseB = b.Pose();
    pair.standIn.setWorldTransform(poseB);
    pair.standIn.setLinearVelocity(ToBullet(b.body ? b.body->CarriedVelocity(step) : kZero));
    const btCollisionObjectWrapper sideA(nullptr, &a.volume->BulletShape(), &a.body->bullet, poseA, -1, -1);
    const btCollisionObjectWrapper sideB(nullptr, &b.volume->BulletShape(), &FarSide(pair), poseB, -1, -1);
    if (!pair.algorithm)
        pair.algorithm = dispatcher.findAlgorithm(&sideA, &sideB, nullptr, BT_CONTACT_POINT_ALGORITHMS);

    ContactPoints result(&sideA, &sideB);
    pair.algorithm->processCollision(&sideA, &sideB, btDispatcherInfo(), &result);
    pair.mayHavePoints = true;
    found.resize(0);
    pair.algorithm->getAllContactManifolds(found);
    return found.size() > 0 && found[0]->getNumContacts() > 0 ? found[0] : nullptr;
}

void Pairs::ReportContacts(int step, ContactReports& reports) {
    for (Pair& pair : contacts) {
        // Without points, and not touching before, there is nothing to tell.
        if (pair.testedStep != step || (!pair.manifold && !pair.touching)) continue;
        const Collision collision = CollisionOf(pair);
        if (const auto touch = Transition(pair, collision.pointCount > 0)) {
            reports.AddCollision(*touch, collision, OwnerOf(*pair.a));
            if (touch == Touch::Exit) NoteReboxed(*pair.a);
        }
        if (pair.manifold && pair.b->group == Group::Dynamic) {
            pair.a->body->restSecs = pair.b->body->restSecs = std::min(pair.a->body->restSecs, pair.b->body->restSecs);
        }
    }
}

void Pairs::ReportTriggers(ContactReports& reports) {
    for (Pair& pair : triggers) {
        const Shape& a = *pair.a;
        const Shape& b = *pair.b;
        const bool allowed = a.MeetsOthers() && b.MeetsOthers() && Allows(a, b);
        // Boxes that lie apart hold shapes that do, which is far cheaper to show than the overlap itself.
        const bool touching =
            allowed &&
            (pair.stale ? !LieFarApart(a, b) && Overlap(*a.volume, a.Pose(), *b.volume, b.Pose()) : pair.touching);
        pair.stale = !allowed;
        if (const auto touch = Transition(pair, touching)) {
            reports.AddTrigger(*touch, a.collider, b.collider, OwnerOf(a), OwnerOf(b));
            if (touch == Touch::Exit) NoteReboxed(*pair.a);
        }
    }
}

void Pairs::NoteReboxed(Shape& shape) {
    if (!std::exchange(shape.mayHaveDistantPairs, true)) mayHaveDistantPairs.push_back(&shape);
}

void Pairs::DropDistant() {
    // A pair is made where the boxes meet, so it can only come apart once a box changes or the two stop touching.
    for (Shape* shape : mayHaveDistantPairs) {
        shape->mayHaveDistantPairs = false;
        for (Pair* pair = shape->firstPair; pair;) {
            Pair* next = pair->after[pair->SideOf(*shape)];
            if (!pair->touching && !Intersect(pair->a->leaf->volume, pair->b->leaf->volume)) Drop(*pair);
            pair = next;
        }
    }
    mayHaveDistantPairs.clear();
}

}  // namespace qh::physics
