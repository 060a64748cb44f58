/*
 * Runs the enabled solvers in turn and keeps a loan for each bone that a solver bends, with its
 * pose from before. Solve gives back the last loans, lets Pose borrow and change bones at full
 * weight, then blends by weight and notes the result. Restore compares bones with that note to
 * tell whether something else has written them since.
 */
#include "engine/animation/ik/solver.h"

namespace qh {
namespace {

std::vector<Solver*> solvers;

}  // namespace

void Solver::Describe(Type<Solver>& type) {
    QH_FIELDS(type, weight);
}

void Solver::SolveAll() {
    for (Solver& solver : LiveRange(solvers)) Guarded(solver, [&] { solver.Solve(); });
}

void Solver::Solve() {
    Restore();
    if (!(weight > 0.0f)) return;
    Pose();
    for (Loan& loan : loans) {
        Object& bone = *loan.bone;
        if (weight < 1.0f) {
            bone.SetLocalPose(Lerp(loan.position, bone.LocalPosition(), weight),
                              Slerp(loan.rotation, bone.LocalRotation(), weight));
        }
        // Read back from the bone, because Restore tests for exact equality.
        loan.solvedPosition = bone.LocalPosition();
        loan.solvedRotation = bone.LocalRotation();
    }
}

void Solver::Restore() {
    for (const Loan& loan : loans) {
        if (!loan.bone) continue;
        const Vec3 position = loan.bone->LocalPosition();
        const Quat rotation = loan.bone->LocalRotation();
        // Position and rotation are judged apart, so where an animation writes rotations alone,
        // the position is still given back.
        loan.bone->SetLocalPose(position == loan.solvedPosition ? loan.position : position,
                                rotation == loan.solvedRotation ? loan.rotation : rotation);
    }
    loans.clear();
}

void Solver::Borrow(Ref<Object> bone) {
    if (!bone || std::ranges::find(loans, bone, &Loan::bone) != loans.end()) return;
    loans.push_back({bone, bone->LocalPosition(), bone->LocalRotation()});
}

void Solver::BorrowDistinct(std::span<const Ref<Object>> bones) {
    if (!loans.empty()) {
        for (const Ref<Object>& bone : bones) Borrow(bone);
        return;
    }
    for (const Ref<Object>& bone : bones) {
        if (const Object* object = bone.Get())
            loans.push_back({bone, object->LocalPosition(), object->LocalRotation()});
    }
}

bool Solver::Accepts(Vec3 target) const {
    // A NaN or an infinity in one component spreads to the sum of squares, so one test covers all
    // three.
    if (IsFinite(SqrLength(target))) return true;
    Log::Error("[Solver] Refused a target that is not finite for \"{}\".", GetObject().Path());
    return false;
}

void Solver::OnEnable() {
    solvers.push_back(this);
}

void Solver::OnDisable() {
    std::erase(solvers, this);
}

}  // namespace qh
