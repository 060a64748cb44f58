#include <algorithm>

#include "engine/physics/internal/joint_constraint.h"
#include "engine/physics/internal/world.h"

namespace qh::physics {

/// As Bullet's own, which asks each constraint for its row count and rows through `getInfo1` and `getInfo2` after
/// clearing every row, and then multiplies each row's turning axes by the inverse inertia twice over; here each
/// constraint fills its rows once (`JointConstraint::Fill`). The solver's bodies are taken in the same order.
void Solver::convertJoints(btTypedConstraint** constraints, int count, const btContactSolverInfo& settings) {
    int rows = 0;
    m_tmpConstraintSizesPool.resizeNoInitialize(count);
    for (int i = 0; i < count; ++i) {
        auto& constraint = static_cast<JointConstraint&>(*constraints[i]);
        constraint.internalSetAppliedImpulse(0.0f);
        if (btJointFeedback* load = constraint.getJointFeedback()) {
            load->m_appliedForceBodyA.setZero();
            load->m_appliedTorqueBodyA.setZero();
            load->m_appliedForceBodyB.setZero();
            load->m_appliedTorqueBodyB.setZero();
        }
        btTypedConstraint::btConstraintInfo1& sizes = m_tmpConstraintSizesPool[i];
        sizes.m_numConstraintRows = constraint.isEnabled() ? constraint.RowCount() : 0;
        sizes.nub = 0;
        rows += sizes.m_numConstraintRows;
    }
    m_tmpSolverNonContactConstraintPool.resizeNoInitialize(rows);

    int row = 0;
    for (int i = 0; i < count; ++i) {
        const int rowCount = m_tmpConstraintSizesPool[i].m_numConstraintRows;
        if (rowCount == 0) continue;
        auto& constraint = static_cast<JointConstraint&>(*constraints[i]);
        const int a = getOrInitSolverBody(constraint.getRigidBodyA(), settings.m_timeStep);
        const int b = getOrInitSolverBody(constraint.getRigidBodyB(), settings.m_timeStep);
        const int passes = constraint.getOverrideNumSolverIterations() > 0 ? constraint.getOverrideNumSolverIterations()
                                                                           : settings.m_numIterations;
        m_maxOverrideNumSolverIterations = std::max(m_maxOverrideNumSolverIterations, passes);
        constraint.Fill(&m_tmpSolverNonContactConstraintPool[row], m_tmpSolverBodyPool[a], a, m_tmpSolverBodyPool[b], b,
                        passes, settings);
        row += rowCount;
    }
}

}  // namespace qh::physics
