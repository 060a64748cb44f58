#pragma once

#include <cstdint>
#include <vector>

struct btSolverBody;
struct btSolverConstraint;
template <typename T>
class btAlignedObjectArray;

namespace qh::physics {

/// The solver's passes over a step's rows, run on a copy of the rows and bodies laid out for them: each row holds only
/// what the passes read, 16-byte aligned, with each body's change of speed per unit of impulse made once for the step,
/// and the bodies' velocities lie in a list of their own. The rows are solved in Bullet's order with Bullet's
/// arithmetic, so the impulses and velocities written back are those of Bullet's own passes to the bit.
class SolverPasses {
public:
    SolverPasses();

    struct alignas(16) Lanes {
        float f[4];
    };
    // Left unset when made: each step's load sets every field.
    struct Velocity {
        Velocity() {}
        Lanes linear, angular;
    };
    struct Row {
        Row() {}
        Lanes normalA, armA, normalB, armB;  // along the row, and the turn about it, for each body
        // Each body's change of speed per unit of impulse, times its factors where `factorsInRows`.
        Lanes linearA, turnA, linearB, turnB;
        // The mass along the row is what Bullet calls `m_jacDiagABInv`.
        float rhs, cfm, effectiveMass, lower, upper, impulse;
        float penetration, pushImpulse;  // a contact's overlap to undo, and what undoes it so far
        double residualScale;            // 1 / effectiveMass, which turns a change of impulse into one of speed
        // Byte offsets into the velocities and factors. A body outside the world reads its own velocities and
        // writes to a slot that nothing reads, as Bullet leaves it unmoved.
        std::uint32_t readA, writeA, readB, writeB;
        float friction;
        int contact;  // a friction row's contact, whose push bounds it
        int passes;   // a joint's row is solved in the passes before this
    };

    /// A contact that overlaps, marked where one that does not follows it before the next that does.
    struct Overlap {
        int contact;
        bool beforeOthers;
    };

    using Bodies = btAlignedObjectArray<btSolverBody>;
    using Rows = btAlignedObjectArray<btSolverConstraint>;

    /// Takes the step's bodies and rows, in the order of the passes.
    void Load(const Bodies& bodies, const Rows& joints, const Rows& contacts, const Rows& frictions);
    /// The passes that move overlapping contacts apart, on the bodies' push and turn velocities.
    void PushApart(int passes, float threshold);
    /// The passes over every row, the contacts' in the first `contactPasses` and each joint's row in as many as it
    /// asks; gives the squared residual of the last and how many ran.
    float Solve(int contactPasses, int mostPasses, float threshold, int& passesRun);
    /// How many of the step's contacts overlap by enough for the split impulse's passes to undo.
    int Overlaps() const { return int(overlaps.size()); }
    /// Writes the impulses and velocities back.
    void Store(Bodies& bodies, Rows& joints, Rows& contacts, Rows& frictions) const;

private:
    void LoadRows(const Bodies& bodies, const Rows& from, std::vector<Row>& to);
    void ListOverlaps();

    std::vector<Velocity> velocities;  // the change of speed in the step, one for each body and one that none reads
    std::vector<Velocity> pushes;      // the push and turn that undo overlap
    std::vector<Velocity> factors;     // each body's linear and angular factors, beside its velocities
    bool factorsInRows = true;         // each body's factors, all 0 or 1, are in its rows' changes of speed
    std::vector<Row> joints, contacts, frictions;
    // Most contacts have no overlap to undo; their push apart moves nothing and counts as a residual of +0.
    std::vector<Overlap> overlaps;
    bool othersCountNone = true;  // every contact without overlap counts as a residual of +0, not as NaN
};

}  // namespace qh::physics
