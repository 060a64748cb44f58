#pragma once

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qh::physics {

/// The solver's passes over its rows, four floats at a time where the processor has SSE2. Each gives the same result
/// to the bit as Bullet's scalar functions: the same products and sums in the same order, each dot product summed as
/// (x + y) + z, with nothing fused. The lanes past z of a body's velocities are left as they are. Elsewhere the solver
/// keeps Bullet's own.
#if defined(__SSE2__)

/// A row held between its lower and upper limits (a joint's row, a contact's friction).
btScalar SolveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row);
/// A row held above its lower limit only (a contact's push apart).
btScalar SolveRowAboveLimit(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row);
/// A contact's correction of overlap, which moves the bodies apart through their push and turn velocities.
btScalar SolvePushApart(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row);

/// Of four lane-wise products, the speeds along a row of both bodies: lane 0 is A's (p0 its linear part, p1 its
/// angular) and lane 2 B's (p2 and p3). Each dot product is summed as (x + y) + z, four at once after a transpose, and
/// then each body's linear part is added to its angular.
inline __m128 SpeedsOfProducts(__m128 p0, __m128 p1, __m128 p2, __m128 p3) {
    const __m128 low01 = _mm_unpacklo_ps(p0, p1);   // x0 x1 y0 y1
    const __m128 low23 = _mm_unpacklo_ps(p2, p3);   // x2 x3 y2 y3
    const __m128 high01 = _mm_unpackhi_ps(p0, p1);  // z0 z1 w0 w1
    const __m128 high23 = _mm_unpackhi_ps(p2, p3);  // z2 z3 w2 w3
    const __m128 x = _mm_movelh_ps(low01, low23);
    const __m128 y = _mm_movehl_ps(low23, low01);
    const __m128 z = _mm_movelh_ps(high01, high23);
    const __m128 dots = _mm_add_ps(_mm_add_ps(x, y), z);  // linear A, angular A, linear B, angular B
    return _mm_add_ps(dots, _mm_shuffle_ps(dots, dots, _MM_SHUFFLE(2, 3, 0, 1)));
}
#endif

}  // namespace qh::physics
