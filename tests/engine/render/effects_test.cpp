/*
 * Checks lines, trails and particle systems by what they hold and draw. The tests build a
 * component from JSON on a new Stage, let simulated frames pass where time matters, and then read
 * its points, particles, bounds or mesh. CurrentMesh gives the geometry for the state at the time
 * of the call, so a triangle count of zero stands for an effect that shows nothing.
 */
#include "engine/render/effects/particle_system.h"
#include "engine/render/effects/ribbon_renderer.h"
#include "engine/scene/time.h"
#include "support/stage.h"

namespace qh {
namespace {

TEST(Ribbon, ALineTakesItsGradientAndIgnoresRepeatedPoints) {
    Stage stage;
    auto& line = stage.Add<LineRenderer>(R"({"position": [0, 5, 0], "LineRenderer": {"useWorldSpace": false, "width": 1,
        "points": [[0, 0, 0], [0, 0, 0], [4, 0, 0]], "gradient": [[0, "#ff0000"], [0.5, "#00ff00"], [1, "#0000ff"]]}})");
    // Only two distinct points remain, so the green in the middle needs vertices of its own at the
    // gradient's 0.5 key. With vertices at the two ends alone, the middle index would already be
    // blue.
    const Mesh& mesh = *line.CurrentMesh();
    EXPECT_EQ(mesh.colors.front(), kRed);
    EXPECT_EQ(mesh.colors[mesh.colors.size() / 2], kGreen);
    EXPECT_EQ(mesh.colors.back(), kBlue);
    // Half the width is added on every axis: 4 + 0.5, 5 + 0.5 and 0 + 0.5.
    EXPECT_THAT(line.WorldBounds().Max(), IsNear({4.5f, 5.5f, 0.5f}));

    // The two points left are equal, so the line has no length to draw.
    line.points.resize(2);
    EXPECT_EQ(line.CurrentMesh()->TriangleCount(), 0);
}

TEST(Ribbon, ATrailIsAsLongAsItsTimeAndShrinksAwayAtRest) {
    Stage stage;
    auto& trail = stage.Add<TrailRenderer>(R"({"TrailRenderer": {"time": 0.5, "minVertexDistance": 1}})");
    const auto fly = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            // The object moves before the step, at 10 units a second.
            trail.GetObject().SetPosition(trail.Position() + kForward * (10.0f * Time::kFrameStep));
            stage.Step();
        }
    };
    fly(2);
    EXPECT_THAT(trail.Points().back(), IsNear(kZero));
    fly(70);
    // 72 frames have been flown, one second in all. The tail lies 0.5 s behind the head, thus at
    // 10 - 10 * 0.5 = 5.
    EXPECT_THAT(trail.Points().front(), IsNear(kForward * 10.0f));
    EXPECT_THAT(trail.Points().back(), IsNear(kForward * 5.0f, 0.01f));
    EXPECT_LE(trail.Points().size(), 7u);

    // Longer than the trail's 0.5 s, so every point has run out.
    stage.Run(0.6f);
    EXPECT_EQ(trail.CurrentMesh()->TriangleCount(), 0);
    fly(1);
    trail.GetObject().SetPosition(kUp * 50.0f);
    // Clearing after the jump and before the step keeps the 50 units from being drawn as a ribbon.
    trail.Clear();
    stage.Step();
    EXPECT_EQ(trail.CurrentMesh()->TriangleCount(), 0);
}

TEST(Particles, KeepTheirRateAndLiveOnAfterEmissionEnds) {
    Stage stage;
    auto& smoke = stage.Add<ParticleSystem>(R"({"ParticleSystem": {"rate": 20, "lifetime": [2, 2], "prewarm": true}})");
    // 20 a second living 2 s make 40, and prewarming gives them before the first step.
    EXPECT_NEAR(smoke.Particles().size(), 40, 1);
    stage.Run(3.0f);
    EXPECT_NEAR(smoke.Particles().size(), 40, 1);
    smoke.emissionEnabled = false;
    stage.Run(1.0f);
    // After 1 s without emission, the older half of the 40 has died.
    EXPECT_NEAR(smoke.Particles().size(), 20, 1);

    // Emitting by hand works with emission off, but stops at maxParticles, with two triangles for
    // each particle.
    smoke.Emit(1000);
    EXPECT_EQ(smoke.CurrentMesh()->TriangleCount(), 2 * smoke.maxParticles);
    smoke.GetObject().SetActive(false);
    EXPECT_TRUE(smoke.Particles().empty());
}

TEST(Particles, APooledBurstComesOnceWhereItIsPlayedChildrenIncluded) {
    Stage stage;
    auto& flash = stage.Add<ParticleSystem>(R"({"ParticleSystem": {"looping": false, "duration": 0.2, "burst": 5},
        "children": [{"ParticleSystem": {"looping": false, "playOnEnable": false, "burst": 3}}]})");
    // The child does not play on enabling, so its three particles must come from the parent's
    // Play.
    const Ref<ParticleSystem> child = flash.GetObject().Child(0).GetComponent<ParticleSystem>();
    for (const Vec3& place : {Vec3(5.0f, 0.0f, 0.0f), Vec3(0.0f, 9.0f, 0.0f)}) {
        flash.GetObject().SetActive(true);
        flash.SetPlaybackTime(0.0f);
        flash.Play();
        // The move comes after Play, yet the burst must appear here: it is emitted in a later
        // step, not within the call.
        flash.GetObject().SetPosition(place);
        stage.Run(0.5f);
        EXPECT_FALSE(flash.IsPlaying());
        EXPECT_EQ(flash.Particles().size(), 5u);
        EXPECT_EQ(child->Particles().size(), 3u);
        EXPECT_THAT(flash.Particles()[0].position, IsNear(place + kForward * 0.5f, 0.2f));
        flash.Stop();
        EXPECT_FALSE(child->IsPlaying());
        flash.GetObject().SetActive(false);
    }
}

TEST(Particles, StandStillInAPauseUnlessSimulatedByHand) {
    Stage stage;
    auto& chips = stage.Add<ParticleSystem>(R"({"rotation": [0, 0, 90],
        "ParticleSystem": {"worldSpace": false, "speed": [0, 0], "gravity": 1, "lifetime": [9, 9]}})");
    Time::SetScale(0.0f);
    chips.Emit(1);
    stage.Step(10);
    chips.GetObject().SetPosition(kRight);
    EXPECT_THAT(chips.WorldBounds().center, IsNear(kRight));
    // One second of fall is 9.81 / 2 = 4.9 down. The object is turned by 90 degrees, so gravity
    // applied along its own axes would carry the chip sideways instead.
    for (int i = 0; i < 100; ++i) chips.Simulate(0.01f);
    chips.CurrentMesh();
    EXPECT_THAT(chips.WorldBounds().center, IsNear({1.0f, -4.9f, 0.0f}, 0.1f));
}

}  // namespace
}  // namespace qh
