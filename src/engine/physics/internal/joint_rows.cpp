/*
 * Turns a step's joints into the rows that the solver iterates over. A first pass counts each
 * constraint's rows and sizes one shared pool, and a second lets each constraint fill its own
 * stretch of it, in the order of the array. Where a comparison is set, the finished rows are
 * copied aside, Bullet's own conversion runs over the same constraints, and the two results are
 * matched field by field. The copied rows then go back into the pool, so comparing leaves the rows
 * to be solved unchanged.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/physics/internal/joint_constraint.h"
#include "engine/physics/internal/world.h"

namespace qh::physics {
namespace {

// Neither test is enough alone: 0.0f and -0.0f are equal but differ in their bits, while a NaN
// equals nothing, itself included, and matches only by its bits.
bool Same(float a, float b) {
    return a == b || std::memcmp(&a, &b, sizeof a) == 0;  // a zero of either sign, or the same bits
}

bool Same(const btVector3& a, const btVector3& b) {
    return Same(a.x(), b.x()) && Same(a.y(), b.y()) && Same(a.z(), b.z());
}

/// The first field of the two rows that is apart, or null.
const char* Apart(const btSolverConstraint& a, const btSolverConstraint& b) {
    // The order of the tests decides which name is reported: a row with other normals and hence
    // another effective mass comes out as "the normals".
    if (!Same(a.m_contactNormal1, b.m_contactNormal1) || !Same(a.m_contactNormal2, b.m_contactNormal2))
        return "the normals";
    if (!Same(a.m_relpos1CrossNormal, b.m_relpos1CrossNormal) || !Same(a.m_relpos2CrossNormal, b.m_relpos2CrossNormal))
        return "the turning axes";
    if (!Same(a.m_angularComponentA, b.m_angularComponentA) || !Same(a.m_angularComponentB, b.m_angularComponentB))
        return "the turns";
    if (!Same(a.m_jacDiagABInv, b.m_jacDiagABInv)) return "the effective mass";
    if (!Same(a.m_rhs, b.m_rhs)) return "the speed";
    if (!Same(a.m_lowerLimit, b.m_lowerLimit) || !Same(a.m_upperLimit, b.m_upperLimit)) return "the bounds";
    if (!Same(a.m_cfm, b.m_cfm) || !Same(a.m_friction, b.m_friction) || !Same(a.m_rhsPenetration, b.m_rhsPenetration) ||
        !Same(a.m_appliedImpulse, b.m_appliedImpulse) || !Same(a.m_appliedPushImpulse, b.m_appliedPushImpulse))
        return "the impulses";
    if (a.m_originalContactPoint != b.m_originalContactPoint || a.m_frictionIndex != b.m_frictionIndex ||
        a.m_overrideNumSolverIterations != b.m_overrideNumSolverIterations || a.m_solverBodyIdA != b.m_solverBodyIdA ||
        a.m_solverBodyIdB != b.m_solverBodyIdB)
        return "the joint, passes or bodies";
    return nullptr;
}

}  // namespace

/// As Bullet's own, which asks each constraint for its row count and rows through `getInfo1` and `getInfo2` after
/// clearing every row, and then multiplies each row's turning axes by the inverse inertia twice over; here each
/// constraint fills its rows once (`JointConstraint::Fill`). The solver's bodies are taken in the same order.
void Solver::convertJoints(btTypedConstraint** constraints, int count, const btContactSolverInfo& settings) {
    int rows = 0;
    m_tmpConstraintSizesPool.resizeNoInitialize(count);
    for (int i = 0; i < count; ++i) {
        // The cast is unchecked, so each constraint given to this solver must be a
        // `JointConstraint`.
        auto& constraint = static_cast<JointConstraint&>(*constraints[i]);
        constraint.internalSetAppliedImpulse(0.0f);
        // Bullet adds the rows' shares to the load after solving, so the sums have to start from
        // zero.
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
    // The rows hold leftovers after this, so `Fill` has to write each field that the solver reads.
    m_tmpSolverNonContactConstraintPool.resizeNoInitialize(rows);

    // Where the next constraint's rows begin. With row counts of 3, 0 and 6 the pool has 9 rows,
    // and the first and third constraints start at 0 and 3.
    int row = 0;
    for (int i = 0; i < count; ++i) {
        const int rowCount = m_tmpConstraintSizesPool[i].m_numConstraintRows;
        if (rowCount == 0) continue;
        auto& constraint = static_cast<JointConstraint&>(*constraints[i]);
        // Both ids are fetched before either body is looked up in the pool, since adding a body
        // can move the pool's contents.
        const int a = getOrInitSolverBody(constraint.getRigidBodyA(), settings.m_timeStep);
        const int b = getOrInitSolverBody(constraint.getRigidBodyB(), settings.m_timeStep);
        // A constraint's own pass count applies only when positive. The greatest is kept, so that
        // with 10 passes in the settings a joint asking for 30 still gets them.
        const int passes = constraint.getOverrideNumSolverIterations() > 0 ? constraint.getOverrideNumSolverIterations()
                                                                           : settings.m_numIterations;
        m_maxOverrideNumSolverIterations = std::max(m_maxOverrideNumSolverIterations, passes);
        constraint.Fill(&m_tmpSolverNonContactConstraintPool[row], m_tmpSolverBodyPool[a], a, m_tmpSolverBodyPool[b], b,
                        passes, settings);
        row += rowCount;
    }

    JointConstraint::Comparison* const comparison = JointConstraint::comparing;
    if (!comparison) return;
    const btSolverConstraint* const ours = rows > 0 ? &m_tmpSolverNonContactConstraintPool[0] : nullptr;
    // The copy has to come first, as Bullet's conversion writes to the same pool.
    const std::vector<btSolverConstraint> kept(ours, ours + rows);
    const int passes = m_maxOverrideNumSolverIterations;
    btSequentialImpulseConstraintSolver::convertJoints(constraints, count, settings);
    ++comparison->steps;
    std::string apart;
    if (m_tmpSolverNonContactConstraintPool.size() != rows || m_maxOverrideNumSolverIterations != passes)
        apart = "the row count or passes";
    // Stops after the first row that is apart, so `rows` and `alike` leave out the rows behind it.
    // If the sizes differ, no row is read at all.
    for (int i = 0; i < rows && apart.empty(); ++i) {
        const btSolverConstraint& theirs = m_tmpSolverNonContactConstraintPool[i];
        if (const char* field = Apart(kept[size_t(i)], theirs)) apart = "row " + std::to_string(i) + ": " + field;
        comparison->alike += i > 0 &&
                             kept[size_t(i)].m_originalContactPoint == kept[size_t(i) - 1].m_originalContactPoint &&
                             kept[size_t(i)].m_relpos1CrossNormal == kept[size_t(i) - 1].m_relpos1CrossNormal &&
                             kept[size_t(i)].m_contactNormal1 == kept[size_t(i) - 1].m_contactNormal1;
        ++comparison->rows;
    }
    // The step goes on with the rows as the world's own setup made them.
    m_tmpSolverNonContactConstraintPool.resizeNoInitialize(rows);
    if (rows > 0) std::copy(kept.begin(), kept.end(), &m_tmpSolverNonContactConstraintPool[0]);
    m_maxOverrideNumSolverIterations = passes;
    // Each step apart is counted, but only the first is described, as in "step 4, row 2: the
    // speed".
    if (!apart.empty() && comparison->apart++ == 0)
        comparison->first = "step " + std::to_string(comparison->steps) + ", " + apart;
}

}  // namespace qh::physics
