/*
 * Aims a chain of bones by repeated passes, measuring the remaining error afresh before each turn.
 */
#include "engine/animation/ik/aim_ik.h"

#include "engine/animation/ik/bone_math.h"

namespace qh {
namespace {

// Turning a bone also moves the muzzle, so one pass falls short.
constexpr int kMaxPasses = 6;
constexpr float kTolerance = 0.05f;  // degrees

}  // namespace

void AimIK::Describe(Type<AimIK>& type) {
    QH_FIELDS(type.Base<Solver>(), bones, aimTransform, axis, target, targetPosition);
}

void AimIK::Pose() {
    if (target) targetPosition = target->Position();
    if (!aimTransform || !Accepts(targetPosition)) return;
    const auto aim = [&] { return aimTransform->TransformDirection(axis); };
    const auto wanted = [&] { return targetPosition - aimTransform->Position(); };

    for (const Ref<Object> bone : bones) Borrow(bone);
    for (int pass = 0; pass < kMaxPasses && Angle(aim(), wanted()) > kTolerance; ++pass) {
        for (size_t i = 0; i < bones.size(); ++i) {
            // Each bone takes an even share of what is left: with three bones 1/3, then 1/2, then
            // all of it. A null bone is skipped and its share passes to those after it.
            if (bones[i]) Turn(*bones[i], Partly(FromToRotation(aim(), wanted()), 1.0f / float(bones.size() - i)));
        }
    }
}

}  // namespace qh
