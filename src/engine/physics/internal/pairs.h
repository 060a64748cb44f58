#pragma once

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

#include <list>
#include <vector>

#include "engine/physics/internal/body.h"
#include "engine/physics/internal/contact_reports.h"
#include "engine/physics/internal/segment_box.h"
#include "engine/physics/internal/shape_index.h"

namespace qh::physics {

/// Two shapes that are near each other: a trigger and anything, or two solids of which `a` is dynamic.
struct Pair {
    Shape* a = nullptr;
    Shape* b = nullptr;
    std::list<Pair>::iterator place;
    bool isTrigger = false;
    bool touching = false;
    bool stale = true;  ///< The game has moved one of them since they were last tested.
    int testedStep = -1;
    bool mayHavePoints = false;  ///< Bullet may hold contact points for it.

    btCollisionAlgorithm* algorithm = nullptr;
    btPersistentManifold* manifold = nullptr;  ///< Only while the solver has it.
    StandIn standIn;                           ///< For `b`, unless that is dynamic too.
    Vec3 relativeVelocity = kZero;

    /// The neighbours in the list of pairs of `a` (0) and of `b` (1).
    std::array<Pair*, 2> before{};
    std::array<Pair*, 2> after{};

    int SideOf(const Shape& shape) const { return a == &shape ? 0 : 1; }
};

/// Whether two boxes lie further apart than Bullet can find a point between shapes inside them: it keeps points up to
/// 2 cm apart, and a hull's margin lies outside its box. Pairs are made between boxes grown by the slack that a shape
/// may move, and most of those of a figure's limbs and of what lies about them are this far apart.
bool AreFarApart(const Bounds& a, const Bounds& b);
/// The same, through glm's vectors.
bool AreFarApartThroughGlm(const Bounds& a, const Bounds& b);

/// Bullet's dispatcher, with room to list as many contact records as its pool holds: the list grows by doubling, so
/// that otherwise the first moment with more of them than ever before would ask for memory.
class ContactDispatcher : public btCollisionDispatcher {
public:
    explicit ContactDispatcher(btCollisionConfiguration* configuration);
};

/// Who is near whom, and who touches. Bullet tests one pair of colliders at a time here, not one pair of bodies,
/// because layers, materials, ignored pairs and reports all belong to colliders.
class Pairs {
public:
    Pairs();

    void IgnoreLayers(Layer a, Layer b, bool ignore);
    /// Whether layers, ignored pairs, bodies and joints let the two meet.
    bool Allows(const Shape& a, const Shape& b) const;

    /// Pairs the shape with its new neighbours.
    void Seek(Shape& shape, const ShapeIndex& index);
    /// Forgets pairs without a report, and wakes what leant on the shape.
    void DropAll(Shape& shape);
    void DropContacts(Shape& shape);
    /// Forgets the contact points of a shape whose form, or whose place in its body, has changed.
    void ResetContacts(Shape& shape);

    /// Finds the points at which awake bodies touch. True if that woke another, which then needs a call too.
    bool FindContacts(int step, std::vector<btPersistentManifold*>& manifolds);
    /// After solving: bodies that touch fall asleep together.
    void ReportContacts(int step, ContactReports& reports);
    void ReportTriggers(ContactReports& reports);
    /// Notes that the shape's box has changed, so that its pairs may no longer be near.
    void NoteReboxed(Shape& shape);
    /// Drops the pairs that neither touch nor are near, of the shapes noted since the last call.
    void DropDistant();

    btDispatcher& Dispatcher() { return dispatcher; }

    /// Calls `visit(Pair&)` for each pair of the shape, first made first; `visit` must not drop any.
    template <class Visit>
    static void ForEachOf(const Shape& shape, Visit visit) {
        for (Pair* pair = shape.firstPair; pair; pair = pair->after[pair->SideOf(shape)]) visit(*pair);
    }

private:
    void Add(Shape& a, Shape& b);
    void Drop(Pair& pair);
    void ResetContact(Pair& pair);
    btPersistentManifold* Collide(Pair& pair, int step);
    void ClearApart(Pair& pair);

    std::array<LayerMask, kLayerCount> meets;
    btDefaultCollisionConfiguration configuration;
    SegmentBoxCreator capsuleAndBox{false};
    SegmentBoxCreator boxAndCapsule{true};
    ContactDispatcher dispatcher{&configuration};
    btManifoldArray found;
    std::list<Pair> contacts;
    std::list<Pair> triggers;
    std::list<Pair> spare;
    std::vector<Shape*> mayHaveDistantPairs;
    uint64_t seekCount = 0;
};

}  // namespace qh::physics
