#pragma once

#include <span>
#include <vector>

#include "engine/scene/component.h"

namespace qh {

/// Bends bones after they have been animated. The engine runs it late in each frame while it is enabled; to choose
/// the moment yourself, disable it and call Solve.
class Solver : public Component {
public:
    static void Describe(Type<Solver>& type);
    /// The engine's step for every enabled solver, in the order in which they were enabled.
    static void SolveAll();

    /// With room for the few bones that most solvers bend: many first bend them long after they are made.
    Solver() { loans.reserve(4); }

    /// Starts with Restore, so a bone that no animation writes does not drift.
    void Solve();
    /// Takes back the last solve, on each bone that nothing else has written since.
    void Restore();

    float weight = 1.0f;  ///< 0 leaves the animated pose alone.

protected:
    /// Poses the bones at full weight. It calls Borrow on each bone before it changes it.
    virtual void Pose() = 0;
    /// Borrowing a bone twice, or a null one, is harmless.
    void Borrow(Ref<Object> bone);
    /// Borrows bones that are known to differ from one another, without looking for each among the loans when there
    /// are none yet, as at the start of a pose.
    void BorrowDistinct(std::span<const Ref<Object>> bones);
    /// False, with a message, for a target that would poison the pose.
    bool Accepts(Vec3 target) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Loan {
        Ref<Object> bone;
        Vec3 position;
        Quat rotation;
        Vec3 solvedPosition;
        Quat solvedRotation;
    };

    std::vector<Loan> loans;
};

void InstallIK();

}  // namespace qh
