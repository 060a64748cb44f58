#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include "engine/physics/internal/world.h"

namespace qh::physics {

#if defined(__SSE2__)
namespace {

/// What a point may ask of its own that the world never sets: a softness, a stiffness or an anchor of its friction.
constexpr int kOwnPointSettings = BT_CONTACT_FLAG_HAS_CONTACT_CFM | BT_CONTACT_FLAG_HAS_CONTACT_ERP |
                                  BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING | BT_CONTACT_FLAG_FRICTION_ANCHOR;

/// Whether a point takes part in the step, as Bullet decides it (a distance that is not a number does not).
bool Touches(const btPersistentManifold& manifold, const btManifoldPoint& point) {
    return point.getDistance() <= manifold.getContactProcessingThreshold();
}

/// A manifold whose points roll or ask for settings of their own is left to Bullet's setup.
bool PlainManifold(const btPersistentManifold& manifold) {
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        const btManifoldPoint& point = manifold.getContactPoint(i);
        if (!Touches(manifold, point)) continue;
        if (point.m_combinedRollingFriction > 0.f || (point.m_contactPointFlags & kOwnPointSettings)) return false;
    }
    return true;
}

// Bullet's vectors four floats at a time: each lane comes of the same products and sums as Bullet's scalar arithmetic,
// and a vector that Bullet's arithmetic makes has a fourth float of zero.

__m128 Load(const btVector3& v) {
    return _mm_loadu_ps(v.m_floats);
}

void Store(btVector3& to, __m128 v) {
    _mm_storeu_ps(to.m_floats, _mm_and_ps(v, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1))));
}

__m128 Negated(__m128 v) {
    return _mm_xor_ps(v, _mm_set1_ps(-0.0f));
}

/// Bullet's cross product, a lane for each of (y z' - z y', z x' - x z', x y' - y x').
__m128 Cross(__m128 a, __m128 b) {
    const __m128 aYZX = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 aZXY = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 bYZX = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 bZXY = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
    return _mm_sub_ps(_mm_mul_ps(aYZX, bZXY), _mm_mul_ps(aZXY, bYZX));
}

/// Of four lane-wise products, the dot products that Bullet sums as (x + y) + z, one in each lane.
__m128 Sums(__m128 p0, __m128 p1, __m128 p2, __m128 p3) {
    _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
    return _mm_add_ps(_mm_add_ps(p0, p1), p2);
}

btScalar Lane(__m128 v, int lane) {
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    return lanes[lane];
}

/// One body of a manifold as its rows read it: Bullet's solver body, the body in the world (none for the fixed body),
/// and the velocities that its three kinds of sum use, each summed once for all the manifold's points.
struct Side {
    Side(btSolverBody& solverBody, const btCollisionObject& object)
        : body(solverBody), rigid(solverBody.m_originalBody), origin(Load(object.getWorldTransform().getOrigin())) {
        if (rigid) {
            const btMatrix3x3& inertia = rigid->getInvInertiaTensorWorld();
            __m128 row0 = Load(inertia[0]), row1 = Load(inertia[1]), row2 = Load(inertia[2]), none = _mm_setzero_ps();
            _MM_TRANSPOSE4_PS(row0, row1, row2, none);
            inertiaX = row0, inertiaY = row1, inertiaZ = row2;
            angularFactor = Load(rigid->getAngularFactor());
            pointLinear = contactLinear = frictionLinear = body.m_linearVelocity + body.m_externalForceImpulse;
            pointAngular = contactAngular = body.m_angularVelocity + body.m_externalTorqueImpulse;
            frictionAngular = body.m_angularVelocity;
        } else {
            const btVector3 none(0, 0, 0);
            pointLinear = pointAngular = frictionLinear = frictionAngular = none;
            contactLinear = body.m_linearVelocity + none;
            contactAngular = body.m_angularVelocity + none;
        }
    }

    /// The velocity at a point, without the step's changes (Bullet's `getVelocityInLocalPointNoDelta`).
    __m128 PointVelocity(__m128 arm) const {
        if (!rigid) return _mm_setzero_ps();
        return _mm_add_ps(Load(pointLinear), Cross(Load(pointAngular), arm));
    }

    /// The velocity at a point of the body in the world, which decides a bounce.
    __m128 BodyVelocity(__m128 arm) const {
        if (!rigid) return _mm_setzero_ps();
        return _mm_add_ps(Load(rigid->getLinearVelocity()), Cross(Load(rigid->getAngularVelocity()), arm));
    }

    /// A turning axis as the body turns about it: the inverse inertia in the world times the axis, then the angular
    /// factor. Each lane is its row's dot product with the axis, (x + y) + z, summed over the columns.
    __m128 Turn(__m128 axis) const {
        const __m128 x = _mm_shuffle_ps(axis, axis, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 y = _mm_shuffle_ps(axis, axis, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 z = _mm_shuffle_ps(axis, axis, _MM_SHUFFLE(2, 2, 2, 2));
        const __m128 sums =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(inertiaX, x), _mm_mul_ps(inertiaY, y)), _mm_mul_ps(inertiaZ, z));
        return _mm_mul_ps(sums, angularFactor);
    }

    btSolverBody& body;
    btRigidBody* rigid;
    __m128 origin;
    // The columns of the inverse inertia in the world, for a body in the world.
    __m128 inertiaX = _mm_setzero_ps(), inertiaY = _mm_setzero_ps(), inertiaZ = _mm_setzero_ps();
    __m128 angularFactor = _mm_setzero_ps();
    btVector3 pointLinear, pointAngular;      // for the friction's direction
    btVector3 contactLinear, contactAngular;  // for the push's speed along the normal
    btVector3 frictionLinear, frictionAngular;
};

/// Lane 0 A's and lane 2 B's speed along a row, each its linear part plus its angular.
__m128 SpeedsAlong(const btSolverConstraint& row, const btVector3& linearA, const btVector3& angularA,
                   const btVector3& linearB, const btVector3& angularB) {
    const __m128 dots = Sums(_mm_mul_ps(Load(row.m_contactNormal1), Load(linearA)),
                             _mm_mul_ps(Load(row.m_relpos1CrossNormal), Load(angularA)),
                             _mm_mul_ps(Load(row.m_contactNormal2), Load(linearB)),
                             _mm_mul_ps(Load(row.m_relpos2CrossNormal), Load(angularB)));
    return _mm_add_ps(dots, _mm_shuffle_ps(dots, dots, _MM_SHUFFLE(2, 3, 0, 1)));
}

/// A friction row along an axis of a point (Bullet's `setupFrictionConstraint`, with no speed asked for and no slip).
void SetUpFriction(btSolverConstraint& row, const btVector3& axis, const Side& a, const Side& b, int idA, int idB,
                   const btManifoldPoint& point, __m128 armA, __m128 armB, btScalar relaxation) {
    row.m_solverBodyIdA = idA;
    row.m_solverBodyIdB = idB;
    row.m_friction = point.m_combinedFriction;
    row.m_originalContactPoint = nullptr;
    row.m_appliedImpulse = 0.f;
    row.m_appliedPushImpulse = 0.f;
    __m128 massA = _mm_setzero_ps(), massB = _mm_setzero_ps();
    if (a.rigid) {
        row.m_contactNormal1 = axis;
        const __m128 torque = Cross(armA, Load(row.m_contactNormal1));
        const __m128 turn = a.Turn(torque);
        Store(row.m_relpos1CrossNormal, torque);
        Store(row.m_angularComponentA, turn);
        massA = Cross(turn, armA);
    } else {
        row.m_contactNormal1.setZero();
        row.m_relpos1CrossNormal.setZero();
        row.m_angularComponentA.setZero();
    }
    if (b.rigid) {
        row.m_contactNormal2 = -axis;
        const __m128 torque = Cross(armB, Load(row.m_contactNormal2));
        const __m128 turn = b.Turn(torque);
        Store(row.m_relpos2CrossNormal, torque);
        Store(row.m_angularComponentB, turn);
        massB = Cross(Negated(turn), armB);
    } else {
        row.m_contactNormal2.setZero();
        row.m_relpos2CrossNormal.setZero();
        row.m_angularComponentB.setZero();
    }
    const __m128 along = Load(axis);
    const __m128 masses = Sums(_mm_mul_ps(along, massA), _mm_mul_ps(along, massB), _mm_setzero_ps(), _mm_setzero_ps());
    btScalar denomA = 0.f, denomB = 0.f;
    if (a.rigid) denomA = a.rigid->getInvMass() + Lane(masses, 0);
    if (b.rigid) denomB = b.rigid->getInvMass() + Lane(masses, 1);
    row.m_jacDiagABInv = relaxation / (denomA + denomB);

    const __m128 speeds = SpeedsAlong(row, a.frictionLinear, a.frictionAngular, b.frictionLinear, b.frictionAngular);
    const btScalar speed = Lane(speeds, 0) + Lane(speeds, 2);
    const btScalar velocityImpulse = (btScalar(0) - speed) * row.m_jacDiagABInv;
    row.m_rhs = btScalar(0) + velocityImpulse;
    row.m_rhsPenetration = 0.f;
    row.m_cfm = 0.f;
    row.m_lowerLimit = -row.m_friction;
    row.m_upperLimit = row.m_friction;
}

}  // namespace
#endif

/// As Bullet's own, a manifold at a time, a point at a time: the push apart along the normal, then its friction along
/// the direction of sliding or, where there is hardly any, across the normal, and the warm start from the point's last
/// push. What a manifold's points share (the bodies, their velocities, the step's constants) is found once for them
/// all, and the cross and dot products are worked out four floats at a time; every lane comes of the same products
/// and sums in the same order as Bullet's scalar arithmetic, so the rows, the bodies' warm start and the points'
/// friction directions are Bullet's to the bit (`ContactRows` compares them on real steps). Without SSE2, and with the
/// friction's directions cached from step to step, Bullet's own setup runs.
void Solver::convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& settings) {
#if defined(__SSE2__)
    if (comparing && !comparingContacts) {
        CompareContacts(manifolds, count, settings);
        return;
    }
    if (!(settings.m_solverMode & SOLVER_ENABLE_FRICTION_DIRECTION_CACHING)) {
        for (int i = 0; i < count; ++i) ConvertContact(*manifolds[i], settings);
        return;
    }
#endif
    btSequentialImpulseConstraintSolver::convertContacts(manifolds, count, settings);
}

#if defined(__SSE2__)
void Solver::ConvertContact(btPersistentManifold& manifold, const btContactSolverInfo& settings) {
    if (!PlainManifold(manifold)) {
        convertContact(&manifold, settings);
        return;
    }
    auto* objectA = const_cast<btCollisionObject*>(manifold.getBody0());
    auto* objectB = const_cast<btCollisionObject*>(manifold.getBody1());
    const int idA = getOrInitSolverBody(*objectA, settings.m_timeStep);
    const int idB = getOrInitSolverBody(*objectB, settings.m_timeStep);
    btSolverBody& bodyA = m_tmpSolverBodyPool[idA];
    btSolverBody& bodyB = m_tmpSolverBodyPool[idB];
    // Two bodies that nothing moves push nothing apart.
    if (bodyA.m_invMass.fuzzyZero() && bodyB.m_invMass.fuzzyZero()) return;

    const Side a(bodyA, *objectA), b(bodyB, *objectB);
    const btScalar relaxation = settings.m_sor;
    const btScalar invTimeStep = btScalar(1) / settings.m_timeStep;
    btScalar cfm = settings.m_globalCfm;
    cfm *= invTimeStep;
    const btScalar erp = settings.m_erp2;
    const bool warmStart = settings.m_solverMode & SOLVER_USE_WARMSTARTING;
    const bool twoDirections = settings.m_solverMode & SOLVER_USE_2_FRICTION_DIRECTIONS;
    const bool slidingDirection = !(settings.m_solverMode & SOLVER_DISABLE_VELOCITY_DEPENDENT_FRICTION_DIRECTION);
    const bool anisotropic = objectA->hasAnisotropicFriction(btCollisionObject::CF_ANISOTROPIC_FRICTION) ||
                             objectB->hasAnisotropicFriction(btCollisionObject::CF_ANISOTROPIC_FRICTION);
    const auto scaleFriction = [&](btVector3& direction) {
        if (!anisotropic) return;
        applyAnisotropicFriction(objectA, direction, btCollisionObject::CF_ANISOTROPIC_FRICTION);
        applyAnisotropicFriction(objectB, direction, btCollisionObject::CF_ANISOTROPIC_FRICTION);
    };

    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        btManifoldPoint& point = manifold.getContactPoint(i);
        if (!Touches(manifold, point)) continue;
        const int contactIndex = m_tmpSolverContactConstraintPool.size();
        btSolverConstraint& row = m_tmpSolverContactConstraintPool.expandNonInitializing();
        row.m_solverBodyIdA = idA;
        row.m_solverBodyIdB = idB;
        row.m_originalContactPoint = &point;
        const __m128 normal = Load(point.m_normalWorldOnB);
        const __m128 armA = _mm_sub_ps(Load(point.getPositionWorldOnA()), a.origin);
        const __m128 armB = _mm_sub_ps(Load(point.getPositionWorldOnB()), b.origin);
        const __m128 sliding = _mm_sub_ps(a.PointVelocity(armA), b.PointVelocity(armB));

        // The push apart (Bullet's `setupContactConstraint`).
        const __m128 torqueA = Cross(armA, normal);
        const __m128 torqueB = Cross(armB, normal);
        const __m128 turnA = a.rigid ? a.Turn(torqueA) : _mm_setzero_ps();
        const __m128 turnB = b.rigid ? b.Turn(Negated(torqueB)) : _mm_setzero_ps();
        Store(row.m_angularComponentA, turnA);
        Store(row.m_angularComponentB, turnB);
        const __m128 dots = Sums(_mm_mul_ps(normal, Cross(turnA, armA)),
                                 _mm_mul_ps(normal, Cross(Negated(turnB), armB)), _mm_mul_ps(normal, sliding),
                                 _mm_mul_ps(normal, _mm_sub_ps(a.BodyVelocity(armA), b.BodyVelocity(armB))));
        btScalar denomA = 0.f, denomB = 0.f;
        if (a.rigid) denomA = a.rigid->getInvMass() + Lane(dots, 0);
        if (b.rigid) denomB = b.rigid->getInvMass() + Lane(dots, 1);
        const btScalar slidingAlongNormal = Lane(dots, 2);
        const btScalar approach = Lane(dots, 3);
        row.m_jacDiagABInv = relaxation / (denomA + denomB + cfm);
        if (a.rigid) {
            row.m_contactNormal1 = point.m_normalWorldOnB;
            Store(row.m_relpos1CrossNormal, torqueA);
        } else {
            row.m_contactNormal1.setZero();
            row.m_relpos1CrossNormal.setZero();
        }
        if (b.rigid) {
            row.m_contactNormal2 = -point.m_normalWorldOnB;
            Store(row.m_relpos2CrossNormal, Negated(torqueB));
        } else {
            row.m_contactNormal2.setZero();
            row.m_relpos2CrossNormal.setZero();
        }
        const btScalar penetration = point.getDistance() + settings.m_linearSlop;
        row.m_friction = point.m_combinedFriction;
        btScalar restitution = 0.f;
        if (!(btFabs(approach) < settings.m_restitutionVelocityThreshold))
            restitution = point.m_combinedRestitution * -approach;
        if (restitution <= btScalar(0.)) restitution = 0.f;
        if (warmStart) {
            row.m_appliedImpulse = point.m_appliedImpulse * settings.m_warmstartingFactor;
            if (a.rigid)
                bodyA.internalApplyImpulse(row.m_contactNormal1 * bodyA.internalGetInvMass(), row.m_angularComponentA,
                                           row.m_appliedImpulse);
            if (b.rigid)
                bodyB.internalApplyImpulse(-row.m_contactNormal2 * bodyB.internalGetInvMass(), -row.m_angularComponentB,
                                           -btScalar(row.m_appliedImpulse));
        } else {
            row.m_appliedImpulse = 0.f;
        }
        row.m_appliedPushImpulse = 0.f;
        {
            const __m128 speeds =
                SpeedsAlong(row, a.contactLinear, a.contactAngular, b.contactLinear, b.contactAngular);
            const btScalar speed = Lane(speeds, 0) + Lane(speeds, 2);
            btScalar positionalError = 0.f;
            btScalar velocityError = restitution - speed;
            if (penetration > 0) {
                velocityError -= penetration * invTimeStep;
            } else {
                positionalError = -penetration * erp * invTimeStep;
            }
            const btScalar penetrationImpulse = positionalError * row.m_jacDiagABInv;
            const btScalar velocityImpulse = velocityError * row.m_jacDiagABInv;
            if (!settings.m_splitImpulse || penetration > settings.m_splitImpulsePenetrationThreshold) {
                row.m_rhs = penetrationImpulse + velocityImpulse;
                row.m_rhsPenetration = 0.f;
            } else {
                row.m_rhs = velocityImpulse;
                row.m_rhsPenetration = penetrationImpulse;
            }
            row.m_cfm = cfm * row.m_jacDiagABInv;
            row.m_lowerLimit = 0;
            row.m_upperLimit = 1e10f;
        }

        // Its friction. The rows start from no impulse: Bullet's setup warm-starts no friction.
        row.m_frictionIndex = m_tmpSolverContactFrictionConstraintPool.size();
        const auto addFriction = [&](const btVector3& axis) {
            btSolverConstraint& friction = m_tmpSolverContactFrictionConstraintPool.expandNonInitializing();
            friction.m_frictionIndex = contactIndex;
            SetUpFriction(friction, axis, a, b, idA, idB, point, armA, armB, relaxation);
        };
        Store(point.m_lateralFrictionDir1, _mm_sub_ps(sliding, _mm_mul_ps(normal, _mm_set1_ps(slidingAlongNormal))));
        const btScalar slidingSquared = point.m_lateralFrictionDir1.length2();
        if (slidingDirection && slidingSquared > SIMD_EPSILON) {
            point.m_lateralFrictionDir1 *= 1.f / btSqrt(slidingSquared);
            scaleFriction(point.m_lateralFrictionDir1);
            addFriction(point.m_lateralFrictionDir1);
            if (twoDirections) {
                point.m_lateralFrictionDir2 = point.m_lateralFrictionDir1.cross(point.m_normalWorldOnB);
                point.m_lateralFrictionDir2.normalize();
                scaleFriction(point.m_lateralFrictionDir2);
                addFriction(point.m_lateralFrictionDir2);
            }
        } else {
            btPlaneSpace1(point.m_normalWorldOnB, point.m_lateralFrictionDir1, point.m_lateralFrictionDir2);
            scaleFriction(point.m_lateralFrictionDir1);
            addFriction(point.m_lateralFrictionDir1);
            if (twoDirections) {
                scaleFriction(point.m_lateralFrictionDir2);
                addFriction(point.m_lateralFrictionDir2);
                if (!slidingDirection) point.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
            }
        }
    }
}

namespace {

template <typename T>
std::vector<unsigned char> BytesFrom(const btAlignedObjectArray<T>& list, int first) {
    const size_t count = size_t(list.size() - first);
    std::vector<unsigned char> bytes(count * sizeof(T));
    if (count > 0) std::memcpy(bytes.data(), &list[first], bytes.size());
    return bytes;
}

/// Sets the list back to `first` items, with the same bytes in the room past them, so that the fields that a setup
/// leaves unset are alike whichever setup runs.
template <typename T>
void Rewind(btAlignedObjectArray<T>& list, int first, int room) {
    list.resizeNoInitialize(first + room);
    if (room > 0) std::memset(static_cast<void*>(&list[first]), 0xa5, size_t(room) * sizeof(T));
    list.resizeNoInitialize(first);
}

template <typename T>
void Put(btAlignedObjectArray<T>& list, int first, const std::vector<unsigned char>& bytes) {
    list.resizeNoInitialize(first + int(bytes.size() / sizeof(T)));
    if (!bytes.empty()) std::memcpy(static_cast<void*>(&list[first]), bytes.data(), bytes.size());
}

}  // namespace

void Solver::CompareContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& settings) {
    // Every body that either setup would make is made first, in the order in which they would make it.
    for (int i = 0; i < count; ++i) {
        getOrInitSolverBody(*const_cast<btCollisionObject*>(manifolds[i]->getBody0()), settings.m_timeStep);
        getOrInitSolverBody(*const_cast<btCollisionObject*>(manifolds[i]->getBody1()), settings.m_timeStep);
    }
    struct State {
        std::vector<unsigned char> bodies, contacts, frictions;
        std::vector<btManifoldPoint> points;
    };
    const int firstContact = m_tmpSolverContactConstraintPool.size();
    const int firstFriction = m_tmpSolverContactFrictionConstraintPool.size();
    const auto take = [&] {
        State state{BytesFrom(m_tmpSolverBodyPool, 0),
                    BytesFrom(m_tmpSolverContactConstraintPool, firstContact),
                    BytesFrom(m_tmpSolverContactFrictionConstraintPool, firstFriction),
                    {}};
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < manifolds[i]->getNumContacts(); ++j)
                state.points.push_back(manifolds[i]->getContactPoint(j));
        }
        return state;
    };
    const auto put = [&](const State& state) {
        Put(m_tmpSolverBodyPool, 0, state.bodies);
        Put(m_tmpSolverContactConstraintPool, firstContact, state.contacts);
        Put(m_tmpSolverContactFrictionConstraintPool, firstFriction, state.frictions);
        size_t k = 0;
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < manifolds[i]->getNumContacts(); ++j)
                std::memcpy(static_cast<void*>(&manifolds[i]->getContactPoint(j)), &state.points[k++],
                            sizeof(btManifoldPoint));
        }
    };
    const int room = MANIFOLD_CACHE_SIZE * count;
    const State start = take();
    Rewind(m_tmpSolverContactConstraintPool, firstContact, room);
    Rewind(m_tmpSolverContactFrictionConstraintPool, firstFriction, 2 * room);
    btSequentialImpulseConstraintSolver::convertContacts(manifolds, count, settings);
    const State bullets = take();

    put(start);
    Rewind(m_tmpSolverContactConstraintPool, firstContact, room);
    Rewind(m_tmpSolverContactFrictionConstraintPool, firstFriction, 2 * room);
    comparingContacts = true;
    convertContacts(manifolds, count, settings);
    comparingContacts = false;
    const State own = take();

    ++comparing->contactSteps;
    comparing->contactRows += m_tmpSolverContactConstraintPool.size() - firstContact +
                              m_tmpSolverContactFrictionConstraintPool.size() - firstFriction;
    std::string apart;
    if (own.contacts != bullets.contacts)
        apart = "the contacts' rows";
    else if (own.frictions != bullets.frictions)
        apart = "the friction rows";
    else if (own.bodies != bullets.bodies)
        apart = "the bodies' warm start";
    else if (own.points.size() != bullets.points.size() ||
             (!own.points.empty() &&
              std::memcmp(own.points.data(), bullets.points.data(), own.points.size() * sizeof(btManifoldPoint)) != 0))
        apart = "the points";  // a step without points holds no list to compare
    if (apart.empty()) return;
    if (comparing->contactsApart++ == 0)
        comparing->firstContactApart = "step " + std::to_string(comparing->contactSteps) + ": " + apart;
    put(bullets);  // Bullet's rows stand, so that the steps after compare from the same start
}

#endif

}  // namespace qh::physics
