#pragma once

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

#include <string>

#include "engine/physics/internal/joints.h"
#include "engine/physics/internal/pairs.h"
#include "engine/physics/internal/solver_passes.h"
#include "engine/scene/move_watch.h"

namespace qh::physics {

/// Bullet's solver, with room for the contacts and joints of a busy room from the start: its lists grow to just what a
/// step needs, so that otherwise each step with more of them than any before would ask for memory. Its passes run over
/// the rows laid out for them (solver_passes.h), solving each row four floats at a time.
class Solver : public btSequentialImpulseConstraintSolver {
public:
    Solver();

    /// Where set, each step's passes run twice from the same start, by Bullet's own loop and row functions and by the
    /// world's, and whatever they leave apart is counted: a check on real steps for the tests.
    struct Comparison {
        int steps = 0;
        long rows = 0;      // the rows of the steps compared, each solved in many passes
        int apart = 0;      // steps that did not come out the same to the bit
        long overlaps = 0;  // contacts of those steps with overlap for the split impulse's passes to undo
        std::string first;
        // The same for the contacts' rows, set up both ways from the same start: Bullet's setup and the world's.
        int contactSteps = 0;
        long contactRows = 0;
        int contactsApart = 0;
        std::string firstContactApart;
    };
    static inline Comparison* comparing = nullptr;

protected:
    /// Every constraint that the world hands the solver is a `JointConstraint` (joint_rows.cpp).
    void convertJoints(btTypedConstraint** constraints, int count, const btContactSolverInfo& settings) override;
    /// Each manifold's points give a row that pushes apart and the rows of its friction (contact_rows.cpp).
    void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& settings) override;
    /// Bullet's setup, which puts its own row functions back whenever the solver's mode changes; then ours
    /// (row_solver.cpp).
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int bodyCount, btPersistentManifold** manifolds,
                                          int manifoldCount, btTypedConstraint** constraints, int constraintCount,
                                          const btContactSolverInfo& settings, btIDebugDraw* drawer) override;
    /// The split impulse's passes and then the passes over every row, ours where the solver's mode is one that they
    /// follow (row_solver.cpp).
    btScalar solveGroupCacheFriendlyIterations(btCollisionObject** bodies, int bodyCount,
                                               btPersistentManifold** manifolds, int manifoldCount,
                                               btTypedConstraint** constraints, int constraintCount,
                                               const btContactSolverInfo& settings, btIDebugDraw* drawer) override;

private:
    void ConvertContact(btPersistentManifold& manifold, const btContactSolverInfo& settings);
    void CompareContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& settings);
    bool RunsOwnPasses(const btContactSolverInfo& settings) const;
    void FindBodies(btTypedConstraint** constraints, int count, const btContactSolverInfo& settings);
    void RunPasses(btCollisionObject** bodies, int bodyCount, int manifoldCount, const btContactSolverInfo& settings);
    void Compare(btCollisionObject** bodies, int bodyCount, btPersistentManifold** manifolds, int manifoldCount,
                 btTypedConstraint** constraints, int constraintCount, const btContactSolverInfo& settings);

    SolverPasses passes;
    bool comparingContacts = false;  // the world's own setup runs inside a comparison
    // The row functions that Bullet's setup chose for the step, which the comparison runs.
    btSingleConstraintRowSolver bulletsRow = nullptr, bulletsRowAboveLimit = nullptr, bulletsPushApart = nullptr;
};

/// Keeps Bullet's trees, contact tests and solver in step with the scene. What stands still or sleeps costs nothing.
class World {
public:
    World();

    void Add(Shape& shape);
    /// For a collider that is created but not yet enabled, so that other create hooks can query it.
    void AddEarly(Shape& shape);
    void Remove(Shape& shape);
    void Update(Shape& shape);
    void Add(Body& body);
    void Remove(Body& body);

    /// Catches up with all that the game has moved.
    void Sync();
    /// The same shape or body, up to date whether or not it is in the world.
    Shape& Current(Shape& shape);
    Body& Current(Body& body);

    /// Puts interpolated bodies back where they really are, for the steps to come.
    void BeginFrame();
    void Step();
    void Interpolate();
    int StepCount() const { return stepCount; }
    /// The nearest solid that the shape can meet along the probe, as the index would find it, during a step or between
    /// steps. A probe whose path stays inside a dynamic shape's own box there is tried against its pairs alone.
    std::optional<ShapeIndex::ShapeHit> Sweep(const Shape& shape, const Probe& probe) const;

    ShapeIndex index;
    Pairs pairs;
    Joints joints;

private:
    /// Catches up with the shape; its dynamic body is pulled first, unless every moved body has just been.
    void Follow(Shape& shape, bool bodiesPulled);
    void Attach(Shape& shape, Body* body);
    void Place(Shape& shape);
    void SeekPairs();
    void Simulate();
    void CollectAwake();
    float FreeShareOfStep(const Body& body) const;
    void ShowAwake(float share);

    MoveWatch movedColliders;
    MoveWatch movedBodies;
    std::vector<Ref<Collider>> early;
    std::vector<Shape*> seekers;
    std::vector<Body*> dynamicBodies;
    int stepCount = 0;
    float unsteppedSecs = 0.0f;

    Solver solver;
    btContactSolverInfo solverSettings;
    ContactReports reports;

    // Kept only for their memory.
    std::vector<Body*> awake;
    std::vector<btCollisionObject*> solved;
    std::vector<btPersistentManifold*> manifolds;
    std::vector<Ref<Collider>> colliders;
};

World& TheWorld();

}  // namespace qh::physics
