#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/animation/ik/full_body_ik.h"
#include "engine/physics/internal/row_solver.h"
#include "engine/physics/internal/solver_passes.h"
#include "engine/physics/internal/world.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "falling_figures.h"
#include "support/stage.h"

#if defined(__SSE2__)
namespace qh::physics {
namespace {

/// Bullet's own row functions, the scalar ones that its solver starts with.
struct Bullets : btSequentialImpulseConstraintSolver {
    btSingleConstraintRowSolver Generic() { return getScalarConstraintRowSolverGeneric(); }
    btSingleConstraintRowSolver LowerLimit() { return getScalarConstraintRowSolverLowerLimit(); }
    btSingleConstraintRowSolver PushApart() { return m_resolveSplitPenetrationImpulse; }
};

enum class Limit { None, Lower, Upper };

struct Case {
    const char* name;
    Limit clamped;          // the limit that the generic row must end at, if any
    bool staticB = false;   // B is the world's fixed body, outside the world
    bool massless = false;  // A's inverse mass and inertia are zero, as a body that nothing moves
    bool overlap = true;    // the contact asks to be pushed apart
};

/// Rows of a step as the solver meets them, filled at random; every field that a row function reads or writes,
/// the lanes past z included, since those must be left as they were.
struct Fixture {
    explicit Fixture(unsigned seed) : random(seed) {}

    float Any(float range) { return std::uniform_real_distribution<float>(-range, range)(random); }
    btVector3 Vector(float range) {
        btVector3 v(Any(range), Any(range), Any(range));
        v.m_floats[3] = Any(range);
        return v;
    }

    void Fill(btSolverBody& body, bool inWorld, bool massless) {
        std::memset(&body, 0, sizeof body);
        body.m_deltaLinearVelocity = Vector(2.0f);
        body.m_deltaAngularVelocity = Vector(5.0f);
        body.m_pushVelocity = Vector(0.5f);
        body.m_turnVelocity = Vector(0.5f);
        body.m_angularFactor = btVector3(1.0f, std::abs(Any(1.0f)), 1.0f);
        body.m_linearFactor = btVector3(1.0f, 1.0f, std::abs(Any(1.0f)));
        const float inverseMass = massless ? 0.0f : std::abs(Any(2.0f)) + 0.05f;
        body.m_invMass = btVector3(inverseMass, inverseMass, inverseMass) * body.m_linearFactor;
        body.m_originalBody = inWorld ? &owner : nullptr;
    }

    void Fill(btSolverConstraint& row, const Case& kind) {
        std::memset(&row, 0, sizeof row);
        row.m_relpos1CrossNormal = Vector(1.0f);
        row.m_contactNormal1 = Vector(1.0f);
        row.m_relpos2CrossNormal = Vector(1.0f);
        row.m_contactNormal2 = -row.m_contactNormal1;
        row.m_angularComponentA = kind.massless ? btVector3(0, 0, 0) : Vector(3.0f);
        row.m_angularComponentB = Vector(3.0f);
        row.m_appliedImpulse = Any(5.0f);
        row.m_appliedPushImpulse = Any(1.0f);
        row.m_jacDiagABInv = std::abs(Any(4.0f)) + 0.01f;
        row.m_rhs = Any(20.0f);
        row.m_rhsPenetration = kind.overlap ? Any(2.0f) : 0.0f;
        row.m_cfm = std::abs(Any(0.1f));
        switch (kind.clamped) {
            case Limit::None: row.m_lowerLimit = -1e30f, row.m_upperLimit = 1e30f; break;
            case Limit::Lower: row.m_lowerLimit = 1e3f, row.m_upperLimit = 1e4f; break;
            case Limit::Upper: row.m_lowerLimit = -1e4f, row.m_upperLimit = -1e3f; break;
        }
    }

    std::mt19937 random;
    btRigidBody owner{1.0f, nullptr, nullptr};
};

/// The same bits in every field, or where the first difference lies.
std::string Apart(const void* ours, const void* bullets, size_t size) {
    const auto* a = static_cast<const unsigned char*>(ours);
    const auto* b = static_cast<const unsigned char*>(bullets);
    for (size_t i = 0; i < size; ++i)
        if (a[i] != b[i]) return "apart at byte " + std::to_string(i);
    return "";
}

TEST(SolverRows, ComeOutAsBulletsOwnToTheBit) {
    const Case cases[] = {
        {"free", Limit::None},
        {"clamped at the lower limit", Limit::Lower},
        {"clamped at the upper limit", Limit::Upper},
        {"against the fixed body", Limit::None, /*staticB=*/true},
        {"a body that nothing moves", Limit::None, false, /*massless=*/true},
        {"no overlap to undo", Limit::None, false, false, /*overlap=*/false},
    };
    Bullets bullets;
    const struct {
        const char* name;
        btSingleConstraintRowSolver ours, theirs;
    } functions[] = {
        {"generic", SolveRow, bullets.Generic()},
        {"lower limit", SolveRowAboveLimit, bullets.LowerLimit()},
        {"push apart", SolvePushApart, bullets.PushApart()},
    };
    Fixture fixture(41);
    int clampedLow = 0, clampedHigh = 0;
    for (const Case& kind : cases) {
        for (const auto& function : functions) {
            for (int i = 0; i < 200; ++i) {
                SCOPED_TRACE(std::string(kind.name) + ", " + function.name + ", row " + std::to_string(i));
                btSolverBody a, b;
                btSolverConstraint row;
                fixture.Fill(a, true, kind.massless);
                fixture.Fill(b, !kind.staticB, false);
                fixture.Fill(row, kind);
                btSolverBody theirA = a, theirB = b;
                btSolverConstraint theirRow = row;

                const float ours = function.ours(a, b, row);
                const float theirs = function.theirs(theirA, theirB, theirRow);
                EXPECT_EQ(Apart(&ours, &theirs, sizeof ours), "");
                EXPECT_EQ(Apart(&row, &theirRow, sizeof row), "");
                EXPECT_EQ(Apart(&a, &theirA, sizeof a), "");
                EXPECT_EQ(Apart(&b, &theirB, sizeof b), "");
                if (function.ours == SolveRow) {
                    clampedLow += theirRow.m_appliedImpulse == theirRow.m_lowerLimit;
                    clampedHigh += theirRow.m_appliedImpulse == theirRow.m_upperLimit;
                }
            }
        }
    }
    EXPECT_EQ(clampedLow, 200);  // the table reaches both limits
    EXPECT_EQ(clampedHigh, 200);
}

/// The split impulse's passes as Bullet runs them: every contact in each pass, the greatest squared residual of the
/// pass, and a stop once it is within the threshold.
void BulletsPushApart(btSingleConstraintRowSolver solve, btAlignedObjectArray<btSolverBody>& bodies,
                      btAlignedObjectArray<btSolverConstraint>& contacts, int passes, float threshold) {
    for (int pass = 0; pass < passes; ++pass) {
        float residual = 0.0f;
        for (int i = 0; i < contacts.size(); ++i) {
            const btSolverConstraint& row = contacts[i];
            const float r = solve(bodies[row.m_solverBodyIdA], bodies[row.m_solverBodyIdB], row);
            residual = btMax(residual, r * r);
        }
        if (residual <= threshold || pass >= passes - 1) break;
    }
}

/// The passes go over the contacts that overlap alone, and come out as Bullet's over every contact: the same pushes
/// and turns, the same impulses, and as many passes, also where a residual is not a number.
TEST(SolverPasses, PushApartOnlyWhatOverlapsAsBulletsPassesOverEveryContact) {
    enum Kind { kOverlap, kNone, kNaNOverlap, kNoneOfNoMass };
    const struct {
        const char* name;
        std::vector<Kind> contacts;
        float threshold;
    } cases[] = {
        {"overlaps among others", {kNone, kOverlap, kNone, kNone, kOverlap, kOverlap, kNone}, 0.0f},
        {"overlaps alone", {kOverlap, kOverlap, kOverlap}, 0.0f},
        {"no overlap", {kNone, kNone}, 0.0f},
        // The greater of a NaN and what comes after it is what comes after it: a contact without overlap after the
        // pass's last NaN makes it +0, and the passes stop; a NaN that stays keeps them going.
        {"a NaN before one without overlap", {kOverlap, kNaNOverlap, kNone}, 1e30f},
        {"a NaN last", {kOverlap, kNone, kNaNOverlap}, 1e30f},
        {"a NaN before one that overlaps", {kNaNOverlap, kNone, kOverlap}, 1e30f},
        // A contact of no mass counts as a residual of NaN.
        {"one without overlap of no mass last", {kOverlap, kNone, kNoneOfNoMass}, 1e30f},
        {"one without overlap of no mass first", {kNoneOfNoMass, kOverlap}, 1e30f},
    };
    Bullets bullets;
    Fixture fixture(43);
    for (const auto& c : cases) {
        for (const bool freeBodies : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (freeBodies ? ", free bodies" : ", bodies with factors"));
            btAlignedObjectArray<btSolverBody> bodies;
            btAlignedObjectArray<btSolverConstraint> contacts, none;
            for (int i = 0; i < 6; ++i) {
                btSolverBody& body = bodies.expandNonInitializing();
                fixture.Fill(body, i != 5, false);
                if (freeBodies) {
                    body.m_linearFactor = body.m_angularFactor = btVector3(1, 1, 1);
                    body.m_invMass = btVector3(1, 1, 1) * body.m_invMass[0];
                }
            }
            for (size_t i = 0; i < c.contacts.size(); ++i) {
                btSolverConstraint& row = contacts.expandNonInitializing();
                const Kind kind = c.contacts[i];
                fixture.Fill(row, {"", Limit::None, false, false, kind == kOverlap || kind == kNaNOverlap});
                row.m_lowerLimit = 0.0f;
                // The NaN's bodies are its own, so that the others stay numbers.
                row.m_solverBodyIdA = kind == kNaNOverlap ? 3 : int(i % 3);
                row.m_solverBodyIdB = kind == kNaNOverlap ? 4 : int(i % 2 ? 5 : 2);
                if (kind == kNaNOverlap) row.m_rhsPenetration = std::nanf("");
                if (kind == kNoneOfNoMass) row.m_jacDiagABInv = 0.0f;
            }
            btAlignedObjectArray<btSolverBody> theirBodies = bodies;
            btAlignedObjectArray<btSolverConstraint> theirContacts = contacts;

            SolverPasses passes;
            passes.Load(bodies, none, contacts, none);
            passes.PushApart(10, c.threshold);
            passes.Store(bodies, none, contacts, none);
            BulletsPushApart(bullets.PushApart(), theirBodies, theirContacts, 10, c.threshold);
            for (int i = 0; i < bodies.size(); ++i) {
                SCOPED_TRACE("body " + std::to_string(i));
                EXPECT_EQ(Apart(&bodies[i], &theirBodies[i], sizeof(btSolverBody)), "");
            }
            for (int i = 0; i < contacts.size(); ++i) {
                SCOPED_TRACE("contact " + std::to_string(i));
                EXPECT_EQ(Apart(&contacts[i], &theirContacts[i], sizeof(btSolverConstraint)), "");
            }
        }
    }
}

/// Real steps: figures that fall limp onto one another and onto a living one whose bodies the animation carries, one of
/// them with drives stiff enough for more passes than the contacts', and boxes that tumble onto the pile, one of them
/// kept from turning about two axes. Every step's passes run both ways from the same start, and every byte of the
/// bodies and rows that they leave, and the residual, must be the same.
TEST(SolverPasses, ComeOutAsBulletsOwnToTheBitOnAPileOfRagdollsAndBoxes) {
    Stage stage;
    AddGround(stage);
    const auto figure = [&](Vec3 position) -> FullBodyIK& { return AddFigure(stage, position); };
    FullBodyIK& living = figure({0, 0, 0});
    std::vector<FullBodyIK*> falling{&figure({0.3f, 0, -0.6f}), &figure({-0.4f, 0, 0.7f}), &figure({0.2f, 0.6f, 0})};
    stage.Step(3);
    for (size_t i = 0; i < falling.size(); ++i) {
        falling[i]->SetEnabled(false);
        const auto joints = falling[i]->GetComponentsInChildren<SixAxisJoint>();
        for (size_t j = 1; j < joints.size(); ++j) {
            joints[j]->slerpDrive = i == 1 ? JointDrive{100.0f, 10.0f, 1e4f} : JointDrive{3.0f, 0.3f, 10.0f};
        }
        const Vec3 push = Euler(0, 120.0f * float(i), 0) * kForward;
        for (const Ref<RigidBody> body : falling[i]->GetComponentsInChildren<RigidBody>()) {
            body->SetKinematic(false);
            body->SetVelocity(push * body->Position().y * 1.5f);
        }
    }
    for (int i = 0; i < 6; ++i) {
        stage.Add(fmt::format(R"({{"position": [{}, {}, {}], "rotation": [{}, {}, 0], "RigidBody": {{{}}},
            "BoxCollider": {{"size": [0.3, 0.2, 0.4]}}}})",
                              0.3f * float(i % 3) - 0.3f, 1.8f + 0.3f * float(i), 0.2f * float(i % 2), 20 * i, 35 * i,
                              i == 4 ? R"("freezeRotation": [true, false, true])" : ""));
    }

    Solver::Comparison comparison;
    Solver::comparing = &comparison;
    stage.Run(3.0f);
    Solver::comparing = nullptr;
    EXPECT_EQ(comparison.apart, 0) << comparison.first;
    EXPECT_GT(comparison.steps, 250);
    EXPECT_GT(comparison.rows, 100'000);
    EXPECT_GT(comparison.overlaps, 0);  // the split impulse's passes have overlap to undo
    EXPECT_TRUE(living.IsEnabled());
}

}  // namespace
}  // namespace qh::physics
#endif
