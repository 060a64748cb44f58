/*
 * Solves Bullet's constraint rows with SSE2 arithmetic and runs the solver's passes in place of
 * Bullet's. Setup must come first: it builds the rows and installs the row functions, and the
 * iterations then either hand over to Bullet, when `RunsOwnPasses` says no, or make the missing
 * solver bodies and run the passes. State passes between these steps through the solver's pools,
 * which `RunPasses` loads into `passes` and stores back at the end. With `comparing` set, each
 * group is solved both ways from one starting state, and the results are held against each other
 * byte for byte. Without SSE2, Bullet's own passes and row functions do all the work.
 */
#include "engine/physics/internal/row_solver.h"

#include "engine/physics/internal/world.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qh::physics {

#if defined(__SSE2__)
namespace {

/// Bullet's vectors are aligned to their floats alone here, and a solver body is 248 bytes long.
__m128 Load(const btVector3& v) {
    return _mm_loadu_ps(v);
}

/// The x, y and z lanes, with w cleared.
const __m128 kXYZ = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));

/// Adds the x, y and z of an increment to a velocity and leaves its w as it was.
void Add(btVector3& velocity, __m128 increment) {
    // The store writes all four floats, so the increment's w has to be masked off first; otherwise
    // it would end up in the velocity's fourth float.
    _mm_storeu_ps(velocity, _mm_add_ps(Load(velocity), _mm_and_ps(increment, kXYZ)));
}

/// The speeds along a row of both bodies, lane 0 A's and lane 2 B's.
__m128 SpeedsAlong(const btVector3& normalA, const btVector3& linearA, const btVector3& armA, const btVector3& angularA,
                   const btVector3& normalB, const btVector3& linearB, const btVector3& armB,
                   const btVector3& angularB) {
    // The w lanes are multiplied along with the rest, but `SpeedsOfProducts` never sums them, so
    // whatever the vectors hold there has no effect.
    const __m128 p0 = _mm_mul_ps(Load(normalA), Load(linearA));
    const __m128 p1 = _mm_mul_ps(Load(armA), Load(angularA));
    const __m128 p2 = _mm_mul_ps(Load(normalB), Load(linearB));
    const __m128 p3 = _mm_mul_ps(Load(armB), Load(angularB));
    return SpeedsOfProducts(p0, p1, p2, p3);
}

/// What Bullet's solver body does with an impulse along a row: the linear part as ((normal × inverse mass) × impulse)
/// × linear factor, the angular as turn × (impulse × angular factor), and nothing for a body outside the world.
void ApplyImpulse(btSolverBody& body, btVector3& linear, btVector3& angular, const btVector3& normal,
                  const btVector3& turn, __m128 impulse) {
    if (!body.m_originalBody) return;
    // Float products depend on how they are grouped. Multiplying the impulse by the inverse mass
    // first, say, could change the last bit and break the match with Bullet.
    Add(linear,
        _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Load(normal), Load(body.m_invMass)), impulse), Load(body.m_linearFactor)));
    Add(angular, _mm_mul_ps(Load(turn), _mm_mul_ps(impulse, Load(body.m_angularFactor))));
}

btScalar Lane0(__m128 v) {
    return _mm_cvtss_f32(v);
}
btScalar Lane2(__m128 v) {
    // Moves the upper two lanes down, so that lane 2 becomes lane 0, the one that can be read as a
    // scalar.
    return _mm_cvtss_f32(_mm_movehl_ps(v, v));
}

// One pass over a row: finds the change of impulse that the row still asks for, limits it, and
// applies it to both bodies at once, so that the next row already sees the new velocities. The
// limit is a template argument, so the version without an upper limit carries no test for it.
template <bool kUpperLimit>
btScalar Solve(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    const __m128 speeds =
        SpeedsAlong(c.m_contactNormal1, a.m_deltaLinearVelocity, c.m_relpos1CrossNormal, a.m_deltaAngularVelocity,
                    c.m_contactNormal2, b.m_deltaLinearVelocity, c.m_relpos2CrossNormal, b.m_deltaAngularVelocity);
    // The two speeds are taken off one after the other, A's before B's. Adding them first would
    // save a product but round differently.
    btScalar delta = c.m_rhs - c.m_appliedImpulse * c.m_cfm;
    delta -= Lane0(speeds) * c.m_jacDiagABInv;
    delta -= Lane2(speeds) * c.m_jacDiagABInv;
    // The limits hold for the total impulse, not for this change, so a later pass can take back
    // what an earlier one gave. With a lower limit of 0, an applied impulse of 2 and a delta of
    // -3, the sum is -1: delta becomes -2 and the total 0.
    const btScalar sum = c.m_appliedImpulse + delta;
    if (sum < c.m_lowerLimit) {
        delta = c.m_lowerLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else if (kUpperLimit && sum > c.m_upperLimit) {
        delta = c.m_upperLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_upperLimit;
    } else {
        c.m_appliedImpulse = sum;
    }
    const __m128 impulse = _mm_set1_ps(delta);
    ApplyImpulse(a, a.m_deltaLinearVelocity, a.m_deltaAngularVelocity, c.m_contactNormal1, c.m_angularComponentA,
                 impulse);
    ApplyImpulse(b, b.m_deltaLinearVelocity, b.m_deltaAngularVelocity, c.m_contactNormal2, c.m_angularComponentB,
                 impulse);
    // Turns the change of impulse back into a speed, the row's residual: a delta of 0.5 with an
    // inverse diagonal of 0.25 gives 2. The literal is a double, so the division and product run
    // in double and round to btScalar only on return; 1.0f could change the last bit.
    return delta * (1. / c.m_jacDiagABInv);
}

}  // namespace

btScalar SolveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row) {
    return Solve<true>(a, b, row);
}

btScalar SolveRowAboveLimit(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row) {
    return Solve<false>(a, b, row);
}

btScalar SolvePushApart(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    btScalar delta = 0.0f;
    // A row with no overlap to correct changes neither the bodies nor its push impulse, and
    // returns a residual of 0.
    if (c.m_rhsPenetration) {
        // The push and turn velocities are separate from the delta velocities that `Solve`
        // changes, so correcting an overlap adds no speed to the velocity solution.
        const __m128 speeds =
            SpeedsAlong(c.m_contactNormal1, a.m_pushVelocity, c.m_relpos1CrossNormal, a.m_turnVelocity,
                        c.m_contactNormal2, b.m_pushVelocity, c.m_relpos2CrossNormal, b.m_turnVelocity);
        delta = c.m_rhsPenetration - c.m_appliedPushImpulse * c.m_cfm;
        delta -= Lane0(speeds) * c.m_jacDiagABInv;
        delta -= Lane2(speeds) * c.m_jacDiagABInv;
        const btScalar sum = c.m_appliedPushImpulse + delta;
        // Only the lower limit is tested, again against the total, here the push impulse that the
        // row has gathered over the passes.
        if (sum < c.m_lowerLimit) {
            delta = c.m_lowerLimit - c.m_appliedPushImpulse;
            c.m_appliedPushImpulse = c.m_lowerLimit;
        } else {
            c.m_appliedPushImpulse = sum;
        }
        const __m128 impulse = _mm_set1_ps(delta);
        ApplyImpulse(a, a.m_pushVelocity, a.m_turnVelocity, c.m_contactNormal1, c.m_angularComponentA, impulse);
        ApplyImpulse(b, b.m_pushVelocity, b.m_turnVelocity, c.m_contactNormal2, c.m_angularComponentB, impulse);
    }
    return delta * (1. / c.m_jacDiagABInv);
}
#endif

btScalar Solver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int bodyCount,
                                              btPersistentManifold** manifolds, int manifoldCount,
                                              btTypedConstraint** constraints, int constraintCount,
                                              const btContactSolverInfo& settings, btIDebugDraw* drawer) {
    const btScalar result = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, bodyCount, manifolds, manifoldCount, constraints, constraintCount, settings, drawer);
    bulletsRow = m_resolveSingleConstraintRowGeneric;
    bulletsRowAboveLimit = m_resolveSingleConstraintRowLowerLimit;
    bulletsPushApart = m_resolveSplitPenetrationImpulse;
#if defined(__SSE2__)
    // These come after the base setup because it can choose the row functions anew when the solver
    // mode changes. Bullet's own passes call rows through the same pointers, so a group that
    // `RunsOwnPasses` turns down is still solved with these functions.
    m_resolveSingleConstraintRowGeneric = SolveRow;
    m_resolveSingleConstraintRowLowerLimit = SolveRowAboveLimit;
    m_resolveSplitPenetrationImpulse = SolvePushApart;
#endif
    return result;
}

/// Our passes follow Bullet's for rows in the order that its setup leaves them, contacts and their friction solved one
/// after the other and without rolling friction; any other mode keeps Bullet's own.
bool Solver::RunsOwnPasses(const btContactSolverInfo& settings) const {
#if defined(__SSE2__)
    // Needs the base setup to have run, since it reads the pool filled there. Rolling friction
    // rules our passes out because `RunPasses` hands over only the joint, contact and friction
    // rows; rolling rows would go unsolved.
    return !(settings.m_solverMode & (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS)) &&
           m_tmpSolverContactRollingFrictionConstraintPool.size() == 0;
#else
    return false;
#endif
}

/// Bullet's first pass asks each enabled constraint for its bodies' solver bodies, which makes any not yet made, and
/// hands them to its obsolete solve, which a `JointConstraint` leaves as it is. The later passes find them made.
void Solver::FindBodies(btTypedConstraint** constraints, int count, const btContactSolverInfo& settings) {
    if (settings.m_numIterations <= 0) return;
    for (int i = 0; i < count; ++i) {
        if (!constraints[i]->isEnabled()) continue;
        // Called for its effect alone: it may add a body to the solver's pool, and the index it
        // returns is not needed here.
        getOrInitSolverBody(constraints[i]->getRigidBodyA(), settings.m_timeStep);
        getOrInitSolverBody(constraints[i]->getRigidBodyB(), settings.m_timeStep);
    }
}

void Solver::RunPasses(btCollisionObject** bodies, int bodyCount, int manifoldCount,
                       const btContactSolverInfo& settings) {
#if defined(__SSE2__)
    passes.Load(m_tmpSolverBodyPool, m_tmpSolverNonContactConstraintPool, m_tmpSolverContactConstraintPool,
                m_tmpSolverContactFrictionConstraintPool);
    if (settings.m_splitImpulse) passes.PushApart(settings.m_numIterations, settings.m_leastSquaresResidualThreshold);
    // A constraint may ask for more passes than the settings do: with 10 in the settings and an
    // override of 20, the most is 20. `Solve` is given both numbers.
    const int mostPasses = std::max(m_maxOverrideNumSolverIterations, settings.m_numIterations);
    int passesRun = 0;
    const float residual =
        passes.Solve(settings.m_numIterations, mostPasses, settings.m_leastSquaresResidualThreshold, passesRun);
    // When no pass ran, the residual and the analytics keep their earlier values, as they do in
    // Bullet, which writes them from inside its loop.
    if (passesRun > 0) {
        m_leastSquaresResidual = residual;
        m_analyticsData.m_numSolverCalls++;
        m_analyticsData.m_numIterationsUsed = passesRun;
        // A group without bodies gets -2, and `bodies[0]` is not read.
        m_analyticsData.m_islandId = bodyCount > 0 ? bodies[0]->getCompanionId() : -2;
        m_analyticsData.m_numBodies = bodyCount;
        m_analyticsData.m_numContactManifolds = manifoldCount;
        m_analyticsData.m_remainingLeastSquaresResidual = residual;
    }
    // Bullet's finishing step reads the results from its own pools, and so does `Compare`, so
    // nothing the passes did counts until it is written back.
    passes.Store(m_tmpSolverBodyPool, m_tmpSolverNonContactConstraintPool, m_tmpSolverContactConstraintPool,
                 m_tmpSolverContactFrictionConstraintPool);
#else
    (void)bodies, (void)bodyCount, (void)manifoldCount, (void)settings;
#endif
}

btScalar Solver::solveGroupCacheFriendlyIterations(btCollisionObject** bodies, int bodyCount,
                                                   btPersistentManifold** manifolds, int manifoldCount,
                                                   btTypedConstraint** constraints, int constraintCount,
                                                   const btContactSolverInfo& settings, btIDebugDraw* drawer) {
    if (!RunsOwnPasses(settings)) {
        return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyIterations(
            bodies, bodyCount, manifolds, manifoldCount, constraints, constraintCount, settings, drawer);
    }
    // Has to come before both branches: the body pool must have its final size before `RunPasses`
    // loads it and before `Compare` copies it.
    FindBodies(constraints, constraintCount, settings);
    if (comparing) {
        Compare(bodies, bodyCount, manifolds, manifoldCount, constraints, constraintCount, settings);
    } else {
        RunPasses(bodies, bodyCount, manifoldCount, settings);
    }
    return 0.0f;
}

namespace {

/// The bytes of a list of the solver's, to set it back or compare it.
template <typename T>
std::vector<unsigned char> Bytes(const btAlignedObjectArray<T>& list) {
    std::vector<unsigned char> bytes(size_t(list.size()) * sizeof(T));
    // An empty list has no first element to take the address of.
    if (!bytes.empty()) std::memcpy(bytes.data(), &list[0], bytes.size());
    return bytes;
}

// The list must still have the size it had when the bytes were taken, since only the contents are
// written and the list is never resized.
template <typename T>
void SetBack(btAlignedObjectArray<T>& list, const std::vector<unsigned char>& bytes) {
    if (!bytes.empty()) std::memcpy(&list[0], bytes.data(), bytes.size());
}

}  // namespace

// Solves the group with Bullet's passes, rewinds, solves it again with ours and records the first
// difference. It costs two solves and several copies of all the pools.
void Solver::Compare(btCollisionObject** bodies, int bodyCount, btPersistentManifold** manifolds, int manifoldCount,
                     btTypedConstraint** constraints, int constraintCount, const btContactSolverInfo& settings) {
    struct State {
        std::vector<unsigned char> bodies, joints, contacts, frictions;
        btScalar residual;
        btSolverAnalyticsData analytics;
    };
    // Reads the members at the moment of each call, so the same lambda gives the start, Bullet's
    // result and ours.
    const auto take = [&] {
        return State{Bytes(m_tmpSolverBodyPool),
                     Bytes(m_tmpSolverNonContactConstraintPool),
                     Bytes(m_tmpSolverContactConstraintPool),
                     Bytes(m_tmpSolverContactFrictionConstraintPool),
                     m_leastSquaresResidual,
                     m_analyticsData};
    };
    const State start = take();

    const btSingleConstraintRowSolver ours[] = {
        m_resolveSingleConstraintRowGeneric, m_resolveSingleConstraintRowLowerLimit, m_resolveSplitPenetrationImpulse};
    m_resolveSingleConstraintRowGeneric = bulletsRow;
    m_resolveSingleConstraintRowLowerLimit = bulletsRowAboveLimit;
    m_resolveSplitPenetrationImpulse = bulletsPushApart;
    // The qualified name calls the base version directly; a virtual call would come back to our
    // override and from there into `Compare` again.
    btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyIterations(
        bodies, bodyCount, manifolds, manifoldCount, constraints, constraintCount, settings, nullptr);
    m_resolveSingleConstraintRowGeneric = ours[0];
    m_resolveSingleConstraintRowLowerLimit = ours[1];
    m_resolveSplitPenetrationImpulse = ours[2];
    const State bullets = take();

    // The rows go back along with the bodies because they hold the applied impulses, from which a
    // second solve would otherwise carry on. The analytics go back too, or the count of solver
    // calls would be one too high.
    SetBack(m_tmpSolverBodyPool, start.bodies);
    SetBack(m_tmpSolverNonContactConstraintPool, start.joints);
    SetBack(m_tmpSolverContactConstraintPool, start.contacts);
    SetBack(m_tmpSolverContactFrictionConstraintPool, start.frictions);
    m_leastSquaresResidual = start.residual;
    m_analyticsData = start.analytics;
    RunPasses(bodies, bodyCount, manifoldCount, settings);
    const State own = take();
    if (settings.m_splitImpulse) comparing->overlaps += passes.Overlaps();

    ++comparing->steps;
    comparing->rows += m_tmpSolverNonContactConstraintPool.size() + m_tmpSolverContactConstraintPool.size() +
                       m_tmpSolverContactFrictionConstraintPool.size();
    std::string apart;
    const auto check = [&](const char* what, const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        // Keeps only the first part that differs, so the order of the checks decides which name is
        // reported.
        if (apart.empty() && a != b) apart = what;
    };
    check("the bodies", own.bodies, bullets.bodies);
    check("the joints' rows", own.joints, bullets.joints);
    check("the contacts' rows", own.contacts, bullets.contacts);
    check("the friction rows", own.frictions, bullets.frictions);
    // Compares bits rather than values: 0 and -0 count as different, while two NaNs with the same
    // bits count as equal.
    if (apart.empty() && std::memcmp(&own.residual, &bullets.residual, sizeof own.residual) != 0)
        apart = "the residual";
    const btSolverAnalyticsData& a = own.analytics;
    const btSolverAnalyticsData& b = bullets.analytics;
    // Compared field by field, because padding between the members of the struct may differ
    // without meaning anything.
    if (apart.empty() &&
        (a.m_numIterationsUsed != b.m_numIterationsUsed || a.m_numSolverCalls != b.m_numSolverCalls ||
         a.m_islandId != b.m_islandId || a.m_numBodies != b.m_numBodies ||
         a.m_numContactManifolds != b.m_numContactManifolds ||
         std::memcmp(&a.m_remainingLeastSquaresResidual, &b.m_remainingLeastSquaresResidual, sizeof(double)) != 0)) {
        apart = "the passes run";
    }
    if (apart.empty()) return;
    // `comparing->apart` counts the differing steps, while `first` describes just the earliest. If
    // steps 5 and 9 differ, the count is 2 and the text begins with "step 5".
    if (comparing->apart++ == 0) comparing->first = "step " + std::to_string(comparing->steps) + ": " + apart;
    // Bullet's result stands, so that the steps after compare from the same start.
    SetBack(m_tmpSolverBodyPool, bullets.bodies);
    SetBack(m_tmpSolverNonContactConstraintPool, bullets.joints);
    SetBack(m_tmpSolverContactConstraintPool, bullets.contacts);
    SetBack(m_tmpSolverContactFrictionConstraintPool, bullets.frictions);
    m_leastSquaresResidual = bullets.residual;
    m_analyticsData = bullets.analytics;
}

}  // namespace qh::physics
