#pragma once

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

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
#endif

}  // namespace qh::physics
