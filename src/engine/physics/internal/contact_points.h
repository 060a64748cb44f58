#pragma once

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <string>

namespace qh::physics {

/// Where a pair's test puts the points that it finds. Bullet's own builds each point whole, works out the two bodies'
/// combined frictions and bounce through four pointers, and copies the point over the one of the manifold that lies
/// nearest it, which is nearly every point of a pair that stays in touch. This writes such a point in its slot, with
/// the combined values worked out once for the pair, and leaves the rest (a new point, a body that asks for anchors,
/// stiffness or a callback) to Bullet's own, so that every manifold comes out the same.
class ContactPoints final : public btManifoldResult {
public:
    /// When set, each point is also made by Bullet's own in a copy of the manifold, and the two are compared field by
    /// field (each vector's three coordinates): a check on real steps for the tests.
    struct Comparison {
        long points = 0;
        long inPlace = 0;  ///< Points written in their slot.
        long apart = 0;
        std::string first;
    };
    static inline Comparison* comparing = nullptr;

    ContactPoints(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) : btManifoldResult(a, b) {}

    void addContactPoint(const btVector3& normalOnBInWorld, const btVector3& pointInWorld, btScalar depth) override;

private:
    /// True if it wrote the point, or refused it as Bullet would; false to leave it to Bullet's own.
    bool AddInPlace(const btVector3& normalOnBInWorld, const btVector3& pointInWorld, btScalar depth);
    void Compare(const btPersistentManifold& own, const btPersistentManifold& bullets, bool inPlace);

    /// What the values below were worked out for: a test of a compound may switch the manifold and the sides.
    const btPersistentManifold* combinedFor = nullptr;
    const btCollisionObject* combinedA = nullptr;
    const btCollisionObject* combinedB = nullptr;
    bool plain = false;     ///< Neither body asks for more than Bullet's plain point, and nothing listens for one.
    btScalar reach = 0.0f;  ///< The manifold's breaking threshold.
    btScalar friction = 0.0f;
    btScalar restitution = 0.0f;
    btScalar rollingFriction = 0.0f;
    btScalar spinningFriction = 0.0f;
};

}  // namespace qh::physics
