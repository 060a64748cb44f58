/*
 * Takes each point that a pair's collision test finds and brings the pair's manifold up to date
 * with it. Every point enters through addContactPoint, which tries AddInPlace first and turns to
 * btManifoldResult when that returns false. AddInPlace returns false only before it has written to
 * the manifold, so Bullet's own then starts from an unchanged one. The combined values that it
 * keeps between calls hold for one manifold and one pair of objects. With a comparison set,
 * Bullet's result is made in a copy first, and Compare counts and names what differs.
 */
#include "engine/physics/internal/contact_points.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <bit>
#include <cstdint>
#include <string>

namespace qh::physics {
namespace {

// Under any of these flags Bullet does more with a point than AddInPlace writes, so one of them on
// either body sends the whole pair to Bullet's own.
constexpr int kAsksForMore = btCollisionObject::CF_HAS_CONTACT_STIFFNESS_DAMPING |
                             btCollisionObject::CF_HAS_FRICTION_ANCHOR | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;

// By bits, since == would take 0.0 and -0.0 for equal and a NaN for different from itself.
bool Same(btScalar a, btScalar b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// The fourth float is padding that carries no coordinate, so it may differ without counting.
bool Same(const btVector3& a, const btVector3& b) {
    return Same(a.x(), b.x()) && Same(a.y(), b.y()) && Same(a.z(), b.z());
}

/// The first field of the two points that is apart, or null.
const char* Apart(const btManifoldPoint& a, const btManifoldPoint& b) {
    // The order decides what is reported: where both the local point on A and the distance differ,
    // only the former is named.
    if (!Same(a.m_localPointA, b.m_localPointA)) return "local point on A";
    if (!Same(a.m_localPointB, b.m_localPointB)) return "local point on B";
    if (!Same(a.m_positionWorldOnB, b.m_positionWorldOnB)) return "world point on B";
    if (!Same(a.m_positionWorldOnA, b.m_positionWorldOnA)) return "world point on A";
    if (!Same(a.m_normalWorldOnB, b.m_normalWorldOnB)) return "normal";
    if (!Same(a.m_distance1, b.m_distance1)) return "distance";
    if (!Same(a.m_combinedFriction, b.m_combinedFriction)) return "friction";
    if (!Same(a.m_combinedRollingFriction, b.m_combinedRollingFriction)) return "rolling friction";
    if (!Same(a.m_combinedSpinningFriction, b.m_combinedSpinningFriction)) return "spinning friction";
    if (!Same(a.m_combinedRestitution, b.m_combinedRestitution)) return "restitution";
    if (a.m_partId0 != b.m_partId0 || a.m_partId1 != b.m_partId1) return "parts";
    if (a.m_index0 != b.m_index0 || a.m_index1 != b.m_index1) return "indices";
    if (a.m_userPersistentData != b.m_userPersistentData) return "user data";
    if (a.m_contactPointFlags != b.m_contactPointFlags) return "flags";
    // AddInPlace leaves the impulses, the right-hand side and the lifetime as they stand in the
    // slot, so a difference here can mean that it chose another slot than Bullet did.
    if (!Same(a.m_appliedImpulse, b.m_appliedImpulse)) return "impulse";
    if (!Same(a.m_prevRHS, b.m_prevRHS)) return "previous right-hand side";
    if (!Same(a.m_appliedImpulseLateral1, b.m_appliedImpulseLateral1)) return "first lateral impulse";
    if (!Same(a.m_appliedImpulseLateral2, b.m_appliedImpulseLateral2)) return "second lateral impulse";
    if (!Same(a.m_contactMotion1, b.m_contactMotion1) || !Same(a.m_contactMotion2, b.m_contactMotion2))
        return "motions";
    if (!Same(a.m_contactCFM, b.m_contactCFM) || !Same(a.m_contactERP, b.m_contactERP)) return "mixing";
    if (!Same(a.m_frictionCFM, b.m_frictionCFM)) return "friction mixing";
    if (a.m_lifeTime != b.m_lifeTime) return "lifetime";
    if (!Same(a.m_lateralFrictionDir1, b.m_lateralFrictionDir1)) return "first friction direction";
    if (!Same(a.m_lateralFrictionDir2, b.m_lateralFrictionDir2)) return "second friction direction";
    return nullptr;
}

}  // namespace

void ContactPoints::addContactPoint(const btVector3& normalOnBInWorld, const btVector3& pointInWorld, btScalar depth) {
    if (!comparing) {
        if (!AddInPlace(normalOnBInWorld, pointInWorld, depth))
            btManifoldResult::addContactPoint(normalOnBInWorld, pointInWorld, depth);
        return;
    }
    btPersistentManifold* const own = m_manifoldPtr;
    // The copy has to be taken before either way changes the manifold, so that both start from the
    // same points.
    btPersistentManifold bullets = *own;
    m_manifoldPtr = &bullets;
    btManifoldResult::addContactPoint(normalOnBInWorld, pointInWorld, depth);
    // Put back before AddInPlace runs, which would otherwise write into the local copy and
    // remember its address as the manifold that the combined values belong to.
    m_manifoldPtr = own;
    const bool inPlace = AddInPlace(normalOnBInWorld, pointInWorld, depth);
    if (!inPlace) btManifoldResult::addContactPoint(normalOnBInWorld, pointInWorld, depth);
    Compare(*own, bullets, inPlace);
}

bool ContactPoints::AddInPlace(const btVector3& normalOnBInWorld, const btVector3& pointInWorld, btScalar depth) {
    btPersistentManifold& manifold = *m_manifoldPtr;
    const btCollisionObject* const first = m_body0Wrap->getCollisionObject();
    const btCollisionObject* const second = m_body1Wrap->getCollisionObject();
    // The first call always enters, as combinedFor starts out null. Afterwards the values stay
    // until one of the three pointers changes, so a friction, flag or callback changed in between
    // is not noticed for the same pair.
    if (combinedFor != &manifold || combinedA != first || combinedB != second) {
        combinedFor = &manifold;
        combinedA = first;
        combinedB = second;
        plain = ((first->getCollisionFlags() | second->getCollisionFlags()) & kAsksForMore) == 0 &&
                !gContactAddedCallback && !gContactStartedCallback;
        reach = manifold.getContactBreakingThreshold();
        // In Bullet's order, through the same pointers, so that a world that sets its own rules gets them here too.
        friction = gCalculateCombinedFrictionCallback(first, second);
        restitution = gCalculateCombinedRestitutionCallback(first, second);
        rollingFriction = gCalculateCombinedRollingFrictionCallback(first, second);
        spinningFriction = gCalculateCombinedSpinningFrictionCallback(first, second);
    }
    if (!plain) return false;
    // True with nothing written keeps addContactPoint from handing the point on. With a reach of
    // 0.02, a gap of 0.03 ends here, while 0.02 itself and an overlap of -0.01 go on.
    if (depth > reach) return true;

    // The manifold may hold the two bodies the other way round than this result does. Local
    // points, parts and indices follow the manifold's order; the world points and the normal are
    // stored as they come.
    const bool isSwapped = manifold.getBody0() != first;
    // The depth is negative in an overlap: with the normal (0, 1, 0), a point on B at height 1 and
    // a depth of -0.02, the point on A lies at 0.98.
    const btVector3 pointA = pointInWorld + normalOnBInWorld * depth;
    const btVector3 localA = (isSwapped ? second : first)->getWorldTransform().invXform(pointA);

    // The slot that Bullet would replace: the nearest on A within the threshold, the first of equals.
    int nearest = -1;
    // Squared, like the distances below. A reach of 0.02 gives 0.0004, so a stored point 0.01 away
    // (0.0001) is taken, and one at exactly the reach is not.
    btScalar shortest = reach * reach;
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        const btVector3 gap = manifold.getContactPoint(i).m_localPointA - localA;
        const btScalar distance = gap.dot(gap);
        if (distance < shortest) {
            shortest = distance;
            nearest = i;
        }
    }
    if (nearest < 0) return false;  // a new point, which may push out another: Bullet's own sorts them

    btManifoldPoint& point = manifold.getContactPoint(nearest);
    // What Bullet keeps of the point that it replaces: its user data, impulses, right-hand side and lifetime.
    point.m_localPointA = localA;
    point.m_localPointB = (isSwapped ? first : second)->getWorldTransform().invXform(pointInWorld);
    point.m_positionWorldOnB = pointInWorld;
    point.m_positionWorldOnA = pointA;
    point.m_normalWorldOnB = normalOnBInWorld;
    point.m_distance1 = depth;
    point.m_combinedFriction = friction;
    point.m_combinedRollingFriction = rollingFriction;
    point.m_combinedSpinningFriction = spinningFriction;
    point.m_combinedRestitution = restitution;
    point.m_partId0 = isSwapped ? m_partId1 : m_partId0;
    point.m_partId1 = isSwapped ? m_partId0 : m_partId1;
    point.m_index0 = isSwapped ? m_index1 : m_index0;
    point.m_index1 = isSwapped ? m_index0 : m_index1;
    // The slot still holds the old point's values, where Bullet would copy in a fresh point with
    // these at zero. Without the resets they would carry over.
    point.m_contactPointFlags = 0;
    point.m_contactMotion1 = 0.0f;
    point.m_contactMotion2 = 0.0f;
    point.m_contactCFM = 0.0f;
    point.m_contactERP = 0.0f;
    point.m_frictionCFM = 0.0f;
    point.m_lateralFrictionDir1.setValue(0.0f, 0.0f, 0.0f);
    point.m_lateralFrictionDir2.setValue(0.0f, 0.0f, 0.0f);
    // Needs the new normal, from which it makes two directions across it: (0, 1, 0) gives (-1, 0,
    // 0) and (0, 0, 1).
    btPlaneSpace1(point.m_normalWorldOnB, point.m_lateralFrictionDir1, point.m_lateralFrictionDir2);
    return true;
}

void ContactPoints::Compare(const btPersistentManifold& own, const btPersistentManifold& bullets, bool inPlace) {
    ++comparing->points;
    // Points refused for their distance count here too, as AddInPlace returns true for them.
    if (inPlace) ++comparing->inPlace;
    std::string apart;
    if (own.getNumContacts() != bullets.getNumContacts()) {
        apart = "the count of points";
    } else {
        for (int i = 0; i < own.getNumContacts() && apart.empty(); ++i) {
            if (const char* field = Apart(own.getContactPoint(i), bullets.getContactPoint(i)))
                apart = std::string(field) + " of point " + std::to_string(i);
        }
    }
    if (apart.empty()) return;
    // Only the first difference is described, though all are counted. The count has already gone
    // up, so the very first point reads as "point 1: normal of point 0", the second number being
    // its slot.
    if (comparing->apart++ == 0) comparing->first = "point " + std::to_string(comparing->points) + ": " + apart;
}

}  // namespace qh::physics
