#pragma once

#include <BulletDynamics/ConstraintSolver/btContactSolverInfo.h>
#include <BulletDynamics/ConstraintSolver/btSolverBody.h>
#include <BulletDynamics/ConstraintSolver/btSolverConstraint.h>
#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

#include <new>
#include <string>

#include "engine/physics/joint_freedom.h"

namespace qh::physics {

/// Where one body holds a joint, in the world. The x axis of `rotation` is the axis of twist.
struct JointFrame {
    Vec3 anchor;
    Quat rotation;
};

/// The equations of one joint for one step. Bullet's own six-axis joint works in Euler angles, so it locks up at a
/// quarter turn, and its springs blow up when stiff; this one splits twist from swing and takes any stiffness.
class JointConstraint final : public btTypedConstraint {
public:
    JointConstraint(btRigidBody& own, const JointFrame& ownFrame, btRigidBody& base, const JointFrame& baseFrame,
                    const JointFreedom& freedom, float step);

    /// Asks the solver to measure the load. The constraint must not be moved afterwards.
    void MeasureLoad() { setJointFeedback(&load); }
    bool MeasuresLoad() const { return getJointFeedback() != nullptr; }
    float Force() const;
    /// About the anchor.
    float Torque() const;

    /// Where set, each step's joint rows are set up twice, by `Fill` and by Bullet's own setup from `getInfo2`, and the
    /// rows that do not come out the same (but for the sign of a zero) are counted: a check on real steps for the
    /// tests.
    struct Comparison {
        int steps = 0;
        long rows = 0;
        long alike = 0;  ///< Rows whose direction is the row's before it in the same joint, as a limit's two sides.
        int apart = 0;   ///< Steps with any row apart.
        std::string first;
    };
    static inline Comparison* comparing = nullptr;

    int RowCount() const { return int(rowCount); }
    /// Sets up the solver's rows for this step, as Bullet's own setup would from `getInfo2`, but without clearing
    /// each row first or working out what is known to be zero. `a` and `b` are the solver's bodies for the two sides.
    void Fill(btSolverConstraint* out, const btSolverBody& a, int idA, const btSolverBody& b, int idB, int passes,
              const btContactSolverInfo& settings);

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0f; }

private:
    /// One way in which the bodies can move against each other. Left unset until a row is added, since a constraint
    /// is made for every awake joint at every step and seldom fills half of its rows.
    struct Direction {
        Vec3 linear;
        Vec3 angular;
        bool turning;  ///< `linear` is zero.

        static Direction Sliding(Vec3 axis) { return {axis, kZero, axis == kZero}; }
        static Direction Turning(Vec3 axis) { return {kZero, axis, true}; }
    };
    struct Row {
        Direction direction;
        float speed;
        float minImpulse;
        float maxImpulse;
        /// The direction of the row before, as both sides of one limit are, so that all but its speed and bounds
        /// come out as that row's.
        bool asBefore = false;
    };

    void LimitRotation(Quat turn, Quat baseRotation, const JointFreedom& freedom);
    void DriveRotation(Quat ownRotation, Quat baseRotation, const JointFreedom& freedom);
    void Limit(const Direction& direction, float value, JointMotion motion, float min, float max);
    /// For a limited motion.
    void Bound(const Direction& direction, float value, float min, float max);
    /// The speed that takes out the share of an error that one step takes out.
    float Correcting(float error) const;
    /// For a drive that pushes (`Pushes`), whose damper and spring resist by `resistance` for each unit of speed.
    void Drive(const Direction& direction, float error, const JointDrive& drive, float resistance);
    /// How fast the bodies move against each other in that direction as the step begins.
    float SpeedAlong(const Direction& direction) const;
    void Add(const Row& row) { ::new (rowRoom + rowCount++ * sizeof(Row)) Row(row); }
    const Row& RowAt(size_t i) const { return *std::launder(reinterpret_cast<const Row*>(rowRoom + i * sizeof(Row))); }

    float step;
    Vec3 ownArm;  ///< From the centre of mass to the anchor.
    Vec3 baseArm;
    Vec3 spin;  ///< Of the own body against the base as the step begins.
    /// Room for two limits and a drive for each of six axes, left unset: a constraint is made for every awake joint at
    /// every step, and clearing the rows that it never fills cost as much as some of those that it does.
    alignas(Row) unsigned char rowRoom[18 * sizeof(Row)];
    size_t rowCount = 0;
    btJointFeedback load;
};

}  // namespace qh::physics
