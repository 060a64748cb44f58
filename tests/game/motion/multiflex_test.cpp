/*
 * Drives chains through whole simulated frames and checks that they keep their bone lengths, lag
 * behind a moving root, respect a collider, refuse to start without what they need and can be
 * taken away in mid-step. A chain starts only if a scheduler is already in the scene, so the
 * scheduler is added first wherever the chain is meant to run. Strip builds the same three bones
 * for either chain component, which lets the plain chain serve as the yardstick for the scheduled
 * one.
 */
#include "game/motion/multiflex.h"
#include "engine/scene/time.h"
#include "game/motion/flex.h"
#include "game/motion/multiflex_scheduler.h"
#include "support/stage.h"

namespace qh {
namespace {

/// Runs a hook each frame, after the components made before it.
struct Meddler : Component {
    // The hook is moved out of the member before it is called, so it runs once and does not live
    // inside this component while it runs. A hook may therefore destroy the component or unload
    // its scene.
    void OnFrame() override {
        if (onFrame) std::exchange(onFrame, nullptr)();
    }
    std::function<void()> onFrame;  ///< once
};

/// A strip of three bones that juts out sideways from its root, 0.2 m a bone, with the chain settings given.
std::string Strip(std::string_view component, std::string_view settings) {
    // Doubled braces are literal JSON braces. The settings land between two commas, so they must
    // be at least one JSON member with no trailing comma.
    return fmt::format(R"({{"name": "Strip", "position": [0, 2, 0], "{}": {{"gravity": [0, -9.8, 0], {},
        "chains": [{{"transforms": ["Root", "Root/A", "Root/A/B"]}}]}},
      "children": [{{"name": "Root", "children": [{{"name": "A", "position": [0.2, 0, 0],
        "children": [{{"name": "B", "position": [0.2, 0, 0]}}]}}]}}]}})",
                       component, settings);
}

class JobChains : public testing::Test {
protected:
    JobChains() { Types::Register<Meddler>(); }

    // The path is relative to the chain's own object and must exist, as the result of Find is
    // dereferenced directly.
    static Object& Bone(Component& chain, std::string_view path) { return *chain.GetObject().Find(path); }

    Stage stage;
};

TEST_F(JobChains, KeepTheirBoneLengthsAndLagLikeThePlainChain) {
    for (const auto mode : {"LateFrame", "Delayed"}) {
        for (const char* settings : {R"("inheritVelocity": 0, "followAnimationSpeed": 0, "damper": 2)",
                                     R"("inheritVelocity": 0.05, "followAnimationSpeed": 1, "damper": 5)",
                                     R"("inheritVelocity": 0.5, "followAnimationSpeed": 0.5, "damper": 1)"}) {
            SCOPED_TRACE(fmt::format("{} {}", mode, settings));
            // Each of the six combinations of mode and settings begins from an empty scene, so no
            // scheduler or chain of the last one takes part.
            stage.DefineScene("Empty", "[]");
            stage.Load("Empty");
            stage.Add(fmt::format(R"({{"MultiflexScheduler": {{"mode": "{}"}}}})", mode));
            Multiflex& job = stage.Add<Multiflex>(Strip("Multiflex", settings));
            Flex& plain = stage.Add<Flex>(Strip("Flex", settings));
            // The strips stand 5 m apart. Tips are later measured from their own roots, so this
            // offset drops out of the comparison.
            job.GetObject().SetPosition({0, 2, 5});
            ASSERT_TRUE(job.initiated);
            // The strips start out sideways, so they get time to fall and settle before the drag
            // is measured.
            stage.Run(2.0f);
            // The roots are dragged sideways and stopped, and the tips trail behind them and swing on.
            float worst = 0.0f;
            float apart = 0.0f;
            float trail = 0.0f;
            for (int frame = 0; frame < 144; ++frame) {
                for (Component* chain : {static_cast<Component*>(&job), static_cast<Component*>(&plain)}) {
                    // 36 frames of 0.03 m move both roots 1.08 m along +z; the other 108 frames
                    // leave them to swing on.
                    if (frame < 36) chain->GetObject().SetPosition(chain->GetObject().Position() + Vec3(0, 0, 0.03f));
                }
                stage.Step();
                worst = std::max(
                    worst, std::abs(Distance(Bone(job, "Root/A/B").Position(), Bone(job, "Root/A").Position()) - 0.2f));
                // The solver's own points are checked as well as the scene's bones. Three points
                // make two segments, and lengths[s] belongs to the one from s to s + 1.
                for (int s = 0; s + 1 < 3; ++s) {
                    worst = std::max(
                        worst, std::abs(Distance(job.solverPositions[s + 1], job.solverPositions[s]) - job.lengths[s]));
                }
                const Vec3 tip = Bone(job, "Root/A/B").Position() - job.GetObject().Position();
                const Vec3 plainTip = Bone(plain, "Root/A/B").Position() - plain.GetObject().Position();
                apart = std::max(apart, Distance(tip, plainTip));
                // The roots move towards +z, so a tip that trails has a negative z: -0.05 counts
                // as a trail of 0.05.
                trail = std::max(trail, -tip.z);
            }
            EXPECT_LT(worst, 1e-3f) << "lengths kept";
            EXPECT_GT(trail, 0.004f) << "the tip trails";
            // Delayed, the chain aims at its own last pose rather than at the pose put back this frame.
            EXPECT_LT(apart, std::string_view(mode) == "LateFrame" ? 0.01f : 0.1f) << "as the plain chain's does";
        }
    }
}

TEST_F(JobChains, ARestartReinitiatesFromThePoseAndUploadsColliderSizesAgain) {
    stage.Add(R"({"MultiflexScheduler": {"mode": "Delayed"}})");
    Multiflex& chain = stage.Add<Multiflex>(Strip("Multiflex", R"("inheritVelocity": 0, "damper": 2)"));
    stage.Add(R"({"name": "Ball", "position": [0.2, 1.8, 0]})");
    chain.sphereColliders.push_back({.transform = Scenes::FindObject("Ball"), .radius = 0.15f});
    // The chain had started before the ball was in its list, so it is turned off and on to start
    // again with the collider.
    chain.SetEnabled(false);
    chain.SetEnabled(true);
    stage.Run(3.0f);
    EXPECT_FLOAT_EQ(chain.sphereColliderRadiusArray[0], 0.15f);
    chain.SetEnabled(false);
    EXPECT_TRUE(chain.readPositions.empty()) << "arrays released";
    chain.SetEnabled(true);
    stage.Run(3.0f);
    EXPECT_FLOAT_EQ(chain.sphereColliderRadiusArray[0], 0.15f) << "the size is uploaded again";
    // The ball lies in the path of the fall. Halfway down, at 45 degrees, A would be at about
    // (0.14, 1.86), only 0.08 m from the ball's centre, so a radius that was not uploaded would
    // show here.
    for (const char* bone : {"Root/A", "Root/A/B"}) {
        EXPECT_GE(Distance(Bone(chain, bone).Position(), Vec3(0.2f, 1.8f, 0)), 0.15f - 1e-3f) << bone;
    }
}

TEST_F(JobChains, WithoutASchedulerOrWithTooShortAChainTheyLogAndStayStill) {
    Multiflex& alone = stage.Add<Multiflex>(Strip("Multiflex", R"("damper": 2)"));
    EXPECT_TRUE(stage.log.Contains("No MultiflexScheduler found in the scene, can not initiate Multiflex."));
    EXPECT_FALSE(alone.initiated);
    // From here on a scheduler exists, so the next chains are refused for their transforms and not
    // for want of a scheduler.
    const MultiflexScheduler& scheduler = stage.Add<MultiflexScheduler>(R"({"MultiflexScheduler": {}})");
    // One bone makes no segment. The second list has three entries, enough to pass the count, and
    // so reaches the check for null.
    for (const auto& [chain, message] : {std::pair{R"(["Root"])", "need at least 2 Transforms"},
                                         {R"(["Root", "Root/A", null])", "One of the Transforms"}}) {
        Multiflex& bad = stage.Add<Multiflex>(fmt::format(R"({{"Multiflex": {{"chains": [{{"transforms": {}}}]}},
            "children": [{{"name": "Root", "children": [{{"name": "A", "position": [0.2, 0, 0]}}]}}]}})",
                                                          chain));
        EXPECT_TRUE(stage.log.Contains(message)) << message;
        EXPECT_FALSE(bad.initiated);
    }
    stage.Step(5);
    // The first strip is not picked up either, though a scheduler has since appeared. Its tip
    // stays at 0.2 + 0.2 = 0.4 m along x.
    EXPECT_TRUE(scheduler.list.empty());
    EXPECT_EQ(Bone(alone, "Root/A/B").Position(), Vec3(0.4f, 2, 0));
}

// Run under the thread sanitizer: every way a chain can go while its job runs on a worker.
TEST_F(JobChains, DisablingDestroyingAndUnloadingInMidStepIsClean) {
    // Meddler stands last in the scene so that its hook runs after the scheduler and the strips
    // have had their frame.
    stage.DefineScene("Chains", fmt::format(R"([{{"name": "Scheduler", "MultiflexScheduler": {{"mode": "Delayed"}}}},
        {{"name": "Strips", "children": [{}, {}, {}]}}, {{"name": "Meddler", "Meddler": {{}}}}])",
                                            Strip("Multiflex", R"("damper": 2)"), Strip("Multiflex", R"("damper": 2)"),
                                            Strip("Multiflex", R"("damper": 2)")));
    stage.DefineScene("Empty", "[]");
    // Each hook looks its target up when it runs, because the scene is loaded afresh for every
    // case and an earlier reference would be stale.
    const std::function<void()> cases[] = {
        [] { Scenes::FindObject("Strips")->Child(0).GetComponent<Multiflex>()->SetEnabled(false); },
        [] { Destroy(Scenes::FindObject("Strips")->Child(1)); },
        [] { DestroyImmediate(Scenes::FindObject("Strips")->Child(2)); },
        [] { Scenes::FindObject("Strips")->SetActive(false); },
        [] { DestroyImmediate(*Scenes::FindObject("Scheduler")); },
        [] { Scenes::Load("Empty"); },
    };
    for (const auto& meddle : cases) {
        stage.Load("Chains");
        stage.Step(3);
        Scenes::FindObject("Meddler")->GetComponent<Meddler>()->onFrame = meddle;
        // The first of these steps fires the hook; the others let put-off destruction or a scene
        // load finish and the remaining chains carry on.
        stage.Step(3);
    }
    stage.Load("Empty");
    stage.Step();
}

/// Degrees by which the point hangs away from straight below the pivot, towards +z.
float Lean(Vec3 pivot, Vec3 point) {
    const Vec3 down = point - pivot;
    // Straight down gives atan2(0, 1) = 0, and an offset of (0, -0.4, 0.4) gives 45 degrees. Drift
    // along x is ignored.
    return std::atan2(down.z, -down.y) * kRadToDeg;
}

TEST_F(JobChains, TheStreetsHangingSignsSwayInTheGustsAndKeepTheirLength) {
    Object& signs = stage.Add(R"({"MultiflexScheduler": {"mode": "Delayed"}, "children": [
        {"template": "Town/HangingSign", "name": "A"}, {"template": "Town/HangingSign", "name": "B", "position": [3, 0, 0], "overrides": {"Gust": {"FXSwing": {"swingSpeed": 1.3}}}}]})");
    stage.Run(1.0f);
    // Each extreme starts at the far end, so the first frame's lean replaces both.
    float least = 90.0f, most = -90.0f;
    for (int frame = 0; frame < 6 * 72; ++frame) {
        stage.Step();
        const Vec3 hinge = signs.Find("A/Hinge")->Position();
        const Vec3 weight = signs.Find("A/Hinge/Weight")->Position();
        ASSERT_NEAR(Distance(hinge, weight), 0.4f, 1e-3f);
        least = std::min(least, Lean(hinge, weight));
        most = std::max(most, Lean(hinge, weight));
    }
    // The sign must pass 4 degrees on both sides, about 2.8 cm for a weight 0.4 m below its hinge;
    // leaning steadily one way would fail.
    EXPECT_LT(least, -4.0f);
    EXPECT_GT(most, 4.0f);
    EXPECT_LT(most - least, 60.0f) << "a sway, not a spin";
    EXPECT_NE(signs.Find("A/Hinge")->Rotation(), signs.Find("B/Hinge")->Rotation()) << "each in its own gusts";
}

}  // namespace
}  // namespace qh
