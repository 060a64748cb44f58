/*
 * Checks that the world's setup of joint rows gives the solver the same rows as Bullet's setup.
 * The first test builds pairs of bodies by hand, runs both setups over the same constraints
 * through one solver and compares the rows field by field. The second has the comparison made
 * during the real steps of falling figures, through a static pointer that is set before the
 * stepping and cleared after it.
 */
#include <cstring>
#include <memory>
#include <vector>

#include "engine/animation/ik/full_body_ik.h"
#include "engine/physics/internal/convert.h"
#include "engine/physics/internal/joint_constraint.h"
#include "engine/physics/internal/world.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "falling_figures.h"
#include "support/stage.h"

namespace qh::physics {
namespace {

/// Sets a step's rows up both ways: by Bullet's own setup, which asks each constraint for its rows, and by the world's.
struct RowsOfAStep : Solver {
    // Does by hand what the solver does at the start of a step: the fixed body's id and the pass
    // count are reset, then the bodies are entered before the joints, whose rows refer to them by
    // index. The rows are copied out because the next call reuses the pool. At least one row must
    // come out, as the first is addressed.
    std::vector<btSolverConstraint> Rows(std::span<btRigidBody*> bodies, std::span<btTypedConstraint*> joints,
                                         bool bullets) {
        btContactSolverInfo settings;
        settings.m_timeStep = Time::kPhysicsStep;
        settings.m_numIterations = 10;
        m_fixedBodyId = -1;
        m_maxOverrideNumSolverIterations = 0;
        convertBodies(reinterpret_cast<btCollisionObject**>(bodies.data()), int(bodies.size()), settings);
        // The qualified call goes round virtual dispatch and so runs Bullet's own version.
        if (bullets)
            btSequentialImpulseConstraintSolver::convertJoints(joints.data(), int(joints.size()), settings);
        else
            convertJoints(joints.data(), int(joints.size()), settings);
        passes = m_maxOverrideNumSolverIterations;
        const btSolverConstraint* rows = &m_tmpSolverNonContactConstraintPool[0];
        return {rows, rows + m_tmpSolverNonContactConstraintPool.size()};
    }

    // The most solver passes that a joint of the last call asked for, or 0 when none did.
    int passes = 0;
};

bool Same(float a, float b) {
    return a == b || std::memcmp(&a, &b, sizeof a) == 0;  // a zero of either sign, or the same bits
}

// Bullet's vectors carry a fourth float, which is left out here.
bool Same(const btVector3& a, const btVector3& b) {
    return Same(a.x(), b.x()) && Same(a.y(), b.y()) && Same(a.z(), b.z());
}

// The two bodies of a joint. The pointers keep each body at one address while the vector of pairs
// grows, which matters because the constraints refer to their bodies.
struct Pair {
    std::unique_ptr<btRigidBody> own;
    std::unique_ptr<btRigidBody> base;
};

// A mass of 0 makes a body that nothing moves, with no inertia. Otherwise the inertia differs by
// axis, 0.04, 0.1 and 0.06 for a mass of 2, so that a mistake in turning it into world space
// shows.
std::unique_ptr<btRigidBody> MakeBody(float mass, Vec3 position, Quat rotation, Vec3 velocity, Vec3 spin) {
    const btVector3 inertia(0.02f * mass, 0.05f * mass, 0.03f * mass);
    auto body = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, nullptr, mass > 0.0f ? inertia : btVector3(0, 0, 0)));
    body->setWorldTransform(btTransform(ToBullet(rotation), ToBullet(position)));
    // Setting the transform does not refresh the inertia in world space, so this has to come after
    // it.
    body->updateInertiaTensor();
    body->setLinearVelocity(ToBullet(velocity));
    body->setAngularVelocity(ToBullet(spin));
    return body;
}

TEST(JointRows, AreSetUpForTheSolverAsBulletsOwnSetupWouldFromTheSameRows) {
    JointFreedom limp;  // a dead body's elbow: held at the anchor, swung near its limits, with a weak drive
    limp.SetLinearMotion(JointMotion::Locked);
    limp.SetAngularMotion(JointMotion::Limited);
    limp.highAngularXLimit = 145.0f;
    limp.angularYLimit = 5.0f;
    limp.angularZLimit = 10.0f;
    limp.slerpDrive = {.spring = 3.0f, .damper = 0.3f, .maxForce = 10.0f};
    JointFreedom shoulder;  // free to turn
    shoulder.SetLinearMotion(JointMotion::Locked);
    shoulder.slerpDrive = limp.slerpDrive;
    JointFreedom slide;  // limited along its axes, with a drive along them and a stiff one about them
    slide.SetLinearMotion(JointMotion::Limited);
    slide.linearLimit = 0.05f;
    slide.linearDrive = {.spring = 50.0f, .damper = 2.0f};
    slide.slerpDrive = {.spring = 100.0f, .damper = 10.0f};
    slide.targetRotation = Euler(10, 20, 30);

    // Declared before the joints and so destroyed after them, since the joints refer to these
    // bodies.
    std::vector<Pair> pairs;
    std::vector<std::unique_ptr<JointConstraint>> joints;
    const auto add = [&](const JointFreedom& freedom, float baseMass, Vec3 turned) {
        Pair& pair = pairs.emplace_back(
            MakeBody(2.0f, {0.1f, 1.2f, 0.3f}, Euler(turned), {0.3f, -1.1f, 0.2f}, {2.5f, -0.7f, 1.3f}),
            MakeBody(baseMass, {0.0f, 1.5f, 0.25f}, Euler(5, 0, -8), {0.1f, 0.2f, 0.0f}, {-0.4f, 0.9f, 0.1f}));
        // The anchors lie 0.02, 0.02 and 0.01 apart, 0.03 in all: an error for the locked joints
        // to correct, yet inside the slide's limit of 0.05.
        const JointFrame ownFrame{{0.02f, 1.38f, 0.29f}, Euler(turned) * Euler(0, 90, 0)};
        const JointFrame baseFrame{{0.0f, 1.4f, 0.3f}, Euler(5, 0, -8) * Euler(0, 90, 0)};
        joints.push_back(
            std::make_unique<JointConstraint>(*pair.own, ownFrame, *pair.base, baseFrame, freedom, Time::kPhysicsStep));
    };
    add(limp, 3.0f, {4, 1, 3});
    add(limp, 3.0f, {-4, -3, -9});  // past the other sides of its swing
    add(shoulder, 20.0f, {30, 40, 50});
    add(slide, 0.0f, {0, 0, 0});  // against a body that nothing moves
    add(limp, 1.0f, {1, 2, 3});
    // Unequal factors, one of them zero, make the rows differ if a setup leaves the factor out or
    // applies it to the wrong axis.
    pairs.back().own->setAngularFactor(btVector3(1.0f, 0.5f, 0.0f));

    std::vector<btRigidBody*> bodies;
    std::vector<btTypedConstraint*> constraints;
    for (const Pair& pair : pairs) {
        bodies.push_back(pair.own.get());
        // A base without mass is not listed; the solver meets it only through its joint and uses
        // its fixed body for it.
        if (pair.base->getInvMass() > 0.0f) bodies.push_back(pair.base.get());
    }
    for (const auto& joint : joints) constraints.push_back(joint.get());

    RowsOfAStep solver;
    const std::vector<btSolverConstraint> theirs = solver.Rows(bodies, constraints, true);
    const int theirPasses = solver.passes;
    const std::vector<btSolverConstraint> ours = solver.Rows(bodies, constraints, false);
    EXPECT_EQ(solver.passes, theirPasses);
    ASSERT_EQ(ours.size(), theirs.size());
    // Five joints with over 30 rows have more than six each on average, so some axes must have
    // given more than one row.
    ASSERT_GT(ours.size(), 30u);
    for (size_t i = 0; i < ours.size(); ++i) {
        const btSolverConstraint& a = ours[i];
        const btSolverConstraint& b = theirs[i];
        SCOPED_TRACE(testing::Message() << "row " << i);
        EXPECT_TRUE(Same(a.m_contactNormal1, b.m_contactNormal1) && Same(a.m_contactNormal2, b.m_contactNormal2));
        EXPECT_TRUE(Same(a.m_relpos1CrossNormal, b.m_relpos1CrossNormal) &&
                    Same(a.m_relpos2CrossNormal, b.m_relpos2CrossNormal));
        EXPECT_TRUE(Same(a.m_angularComponentA, b.m_angularComponentA) &&
                    Same(a.m_angularComponentB, b.m_angularComponentB));
        EXPECT_TRUE(Same(a.m_jacDiagABInv, b.m_jacDiagABInv)) << a.m_jacDiagABInv << " " << b.m_jacDiagABInv;
        EXPECT_TRUE(Same(a.m_rhs, b.m_rhs)) << a.m_rhs << " " << b.m_rhs;
        EXPECT_TRUE(Same(a.m_lowerLimit, b.m_lowerLimit) && Same(a.m_upperLimit, b.m_upperLimit));
        EXPECT_TRUE(Same(a.m_cfm, b.m_cfm) && Same(a.m_friction, b.m_friction) &&
                    Same(a.m_rhsPenetration, b.m_rhsPenetration) && Same(a.m_appliedImpulse, b.m_appliedImpulse) &&
                    Same(a.m_appliedPushImpulse, b.m_appliedPushImpulse));
        EXPECT_EQ(a.m_originalContactPoint, b.m_originalContactPoint);
        EXPECT_EQ(a.m_overrideNumSolverIterations, b.m_overrideNumSolverIterations);
        EXPECT_EQ(a.m_solverBodyIdA, b.m_solverBodyIdA);
        EXPECT_EQ(a.m_solverBodyIdB, b.m_solverBodyIdB);
        EXPECT_EQ(a.m_frictionIndex, b.m_frictionIndex);
    }
}

/// Real steps: figures that are thrown down limp onto one another, one with stiff drives, and one that is dragged by
/// its hips, so that their joints come near their limits on both sides, turn fast and are pulled apart. Every step's
/// joint rows are set up by the world and again by Bullet's own setup from the same constraints, and every field must
/// come out the same.
TEST(JointRows, ComeOutAsBulletsOwnSetupOnEveryStepOfFallingFigures) {
    Stage stage;
    AddGround(stage);
    std::vector<FullBodyIK*> figures;
    for (int i = 0; i < 4; ++i) {
        figures.push_back(&stage.Add<FullBodyIK>(
            fmt::format(R"({{"template": "Humanoid/Ragdoll", "position": [{}, {}, {}], "rotation": [0, {}, 0],
                "FullBodyIK": {{}}}})",
                        0.4f * float(i % 2), 0.5f * float(i), -0.3f * float(i), 70 * i)));
    }
    stage.Step(3);
    for (size_t i = 0; i < figures.size(); ++i) {
        figures[i]->SetEnabled(false);
        const auto joints = figures[i]->GetComponentsInChildren<SixAxisJoint>();
        for (size_t j = 1; j < joints.size(); ++j) {
            joints[j]->slerpDrive = i == 1 ? JointDrive{100.0f, 10.0f, 1e4f} : JointDrive{3.0f, 0.3f, 10.0f};
        }
        const Vec3 push = Euler(0, 100.0f * float(i), 0) * kForward;
        for (const Ref<RigidBody> body : figures[i]->GetComponentsInChildren<RigidBody>()) {
            body->SetKinematic(false);
            // The higher a body is, the faster it is thrown: 3 m/s at a height of 1 m and 5 m/s at
            // 2 m, which strains the joints in between.
            body->SetVelocity(push * (body->Position().y + 0.5f) * 2.0f);
            body->SetAngularVelocity(Euler(30.0f * float(i), 45, 0) * kUp * 6.0f);
        }
    }
    const Ref<RigidBody> hips = figures[3]->GetObject().Find("Hips")->GetComponent<RigidBody>();
    ASSERT_TRUE(hips);

    JointConstraint::Comparison comparison;
    // This points to a local, so it must be cleared before the test ends, or the steps of a later
    // test would write through it. Nothing in between returns early.
    JointConstraint::comparing = &comparison;
    for (int frame = 0; frame < 216; ++frame) {
        // Set again on each of these frames, as gravity and the joints would otherwise change the
        // speed; from frame 36 on the hips are let go.
        if (frame < 36) hips->SetVelocity({0, 6, -3});
        stage.Step();
    }
    JointConstraint::comparing = nullptr;
    EXPECT_EQ(comparison.apart, 0) << comparison.first;
    // Nothing apart would also be the result of comparing nothing, so these floors make sure that
    // enough was compared.
    EXPECT_GT(comparison.steps, 250);
    EXPECT_GT(comparison.rows, 50'000);
    EXPECT_GT(comparison.alike, 1'000) << "both sides of a limit in one step";
}

}  // namespace
}  // namespace qh::physics
