/*
 * Checks two small helpers: a state script that drives its animator layer's weight from a curve,
 * and a component that looks up a muscle by index in its puppet. The first is stepped by hand
 * through a one-second clip, the second is given valid and invalid indices.
 */
#include "game/body/hit_weight_blend.h"
#include "engine/animation/animator.h"
#include "engine/animation/ragdoll/ragdoll_controller.h"
#include "game/body/muscle_id.h"
#include "support/stage.h"

namespace qh {
namespace {

TEST(HitWeightBlend, WeighsTheFirstUpperLayerByItsCurveAndLetsGoAtTheEnd) {
    Stage stage;
    Animator& animator = *stage
                              .Add(R"({"Animator": {"enabled": false, "controller": {"parameters": {}, "layers": [
        {"states": {"Idle": {}}},
        {"name": "Flinch", "weight": 0.2, "states": {"None": {}, "Hit": {"clip": {"length": 1, "pose": {}},
            "scripts": {"type": "HitWeightBlend", "weightCurve": [[0, 0], [0.5, 1], [1, 0.5]]}}}}]}}})")
                              .GetComponent<Animator>();
    animator.Step(0.1f);
    EXPECT_FLOAT_EQ(animator.LayerWeight(1), 0.2f) << "only its own state";
    // The curve is read by clip time and interpolated linearly: 0.25 s gives 0.5, 0.5 s the peak
    // of 1, and 0.75 s lies halfway down to 0.5, so 0.75.
    animator.Play("Hit", 1);
    for (const auto& [secs, weight] : {std::pair{0.25f, 0.5f}, std::pair{0.25f, 1.0f}, std::pair{0.25f, 0.75f}}) {
        animator.Step(secs);
        EXPECT_NEAR(animator.LayerWeight(1), weight, 1e-4f);
    }
    // At 1.05 s the clip is over, and the weight drops to 0 rather than staying at the curve's
    // last value of 0.5 or returning to the layer's 0.2.
    animator.Step(0.3f);
    EXPECT_EQ(animator.LayerWeight(1), 0.0f);
}

TEST(MuscleID, NamesAMuscleOfItsPuppetOrNone) {
    Stage stage;
    RagdollController& puppet = stage.Add<RagdollController>(R"({"template": "Humanoid/MuscleRagdoll"})");
    stage.Step();
    MuscleID& id = puppet.GetObject().AddComponent<MuscleID>();
    id.puppet = &puppet;
    id.muscleIndex = 2;
    EXPECT_EQ(id.muscle(), puppet.Muscles()[2]);
    // Both ends just outside the valid range, -1 and the muscle count, give null instead of a
    // muscle.
    for (const int index : {-1, int(puppet.Muscles().size())}) {
        id.muscleIndex = index;
        EXPECT_EQ(id.muscle(), nullptr) << index;
    }
    id.puppet = nullptr;
    EXPECT_EQ(id.muscle(), nullptr);
}

}  // namespace
}  // namespace qh
