/*
 * Checks the lighting that follows a clock, the light probes and the limited set of lamps that
 * shaders receive. The clock tests set an hour and read lights, fog and backdrop straight back,
 * since a new hour applies without a step. The lamp tests share a stage with one manager: they add
 * lamps, step, and read the global shader values or the rendered pixels. The flicker tests watch
 * the random numbers drawn and the range of the results.
 */
#include "engine/render/components/camera.h"
#include "engine/render/components/lighting.h"
#include "engine/render/components/renderer.h"
#include "engine/render/effects/particle_system.h"
#include "engine/render/render.h"
#include "game/presentation/light/dynamic_lighting.h"
#include "game/presentation/light/time_of_day.h"
#include "game/presentation/light/time_of_day_helpers.h"
#include "support/hands.h"
#include "support/stage.h"

namespace qh {
namespace {

TEST(TimeOfDay, TheClockRunsOnGameTimeAndWrapsToZero) {
    Stage stage;
    auto& day = stage.Add<TimeOfDay>(R"({"TimeOfDay": {}})");
    // Five seconds move the clock by one hour, so a full day takes 120 seconds by default.
    stage.Run(5);
    EXPECT_NEAR(day.GetTimeOfDay(), 1.0f, 0.01f);

    // An hour past the end is held at 24, and the next step wraps it to exactly 0 rather than
    // carrying a remainder over.
    day.SetTimeOfDay(30);
    EXPECT_EQ(day.GetTimeOfDay(), 24.0f);
    stage.Step();
    EXPECT_EQ(day.GetTimeOfDay(), 0.0f);

    day.SetLengthOfDay(0);
    day.SetTimeOfDay(18);
    Time::SetScale(0.1f);
    // With a day length of 0 the clock keeps real time. At 72 steps a second this is 36 seconds,
    // slowed to 3.6 by the time scale, and 3.6 / 3600 is 0.001 hours.
    stage.Step(72 * 36);
    EXPECT_NEAR(day.GetTimeOfDay(), 18.001f, 1e-4f);

    day.currentMode = TimeOfDayMode::Alternate;  // which has no settings
    stage.Step();
}

TEST(TimeOfDay, TheTownHasALowSunAtDuskAndAMoonAtNight) {
    Stage stage;
    Camera& camera = stage.Add<Camera>(R"({"tag": "MainCamera", "Camera": {"farClip": 1}})");
    auto& day = stage.Add<TimeOfDay>(R"({"template": "Environment/TimeOfDay"})");
    Light& sun = *day.theSun->GetComponentInChildren<Light>();
    Light& moon = *day.theMoon->GetComponentInChildren<Light>();
    stage.Run(1);
    // The exact match after a second of running shows that this template's clock stands still; at
    // the default speed it would have gained 0.2 hours.
    EXPECT_EQ(day.GetTimeOfDay(), 18.0f);
    EXPECT_TRUE(sun.IsEnabled() && !moon.IsEnabled());
    // The light points down by 0.15, an elevation of about 9 degrees.
    EXPECT_NEAR(sun.Forward().y, -0.15f, 0.02f);
    EXPECT_EQ(camera.farClip, 400.0f);
    // Copied, so that the values at dusk can still be compared once the hour changes.
    const RenderSettings dusk = RenderSettings::Get();

    day.SetTimeOfDay(0);
    EXPECT_TRUE(!sun.IsEnabled() && moon.IsEnabled());
    EXPECT_LT(moon.Forward().y, -0.5f);
    EXPECT_LT(RenderSettings::Get().ambientAbove.r, dusk.ambientAbove.r);
    EXPECT_LT(RenderSettings::Get().fogColor.r, dusk.fogColor.r);
    EXPECT_LT(dusk.sky->GetColor("_Tint").r, 0.5f);
}

TEST(TimeOfDay, EffectsAndBackdropsSwitchByTheHour) {
    Stage stage;
    Object& level = stage.Add(R"({"children": [
        {"name": "Lamp", "TimeOfDayFX": {}, "Light": {}, "children": [{"name": "Moths", "active": false, "ParticleSystem": {}}]},
        {"name": "Hills", "MeshRenderer": {}},
        {"name": "Day", "TimeOfDay": {"theHorizon": "../Hills",
            "modeSettings": [{"horizonColor": [[0.25, [1, 1, 1, 0.05]], [0.26, [1, 1, 1, 0.06]]]}]}}]})");
    const auto expectOn = [&](bool on) {
        EXPECT_EQ(level.GetComponentInChildren<Light>()->IsEnabled(), on);
        // The moths start inactive, so the search has to include inactive objects to find their
        // particle system.
        EXPECT_EQ(level.GetComponentInChildren<ParticleSystem>(Inactive::Include)->emissionEnabled, on);
    };
    expectOn(false);
    for (const auto& [hour, on] : {std::pair{6.0f, false}, {6.3f, true}, {23.9f, true}, {1.0f, false}}) {
        SCOPED_TRACE(hour);
        TimeOfDay::Instance()->SetTimeOfDay(hour);
        expectOn(on);
        EXPECT_EQ(level.Find("Hills")->IsActive(), on);
    }
    // The horizon's tint must not end up in the standard material, or other objects drawn with it
    // would change too.
    EXPECT_EQ(Material::Standard()->GetVector("_TintColor"), Vec4(0));
}

TEST(TimeOfDay, ProbesAreRebuiltFromTintAndLights) {
    Stage stage;
    auto& probes = stage.Add<TimeOfDayProbes>(R"({"Light": {"intensity": 8, "range": 10},
        "TimeOfDayProbes": {"probeTintColor": [0.1, 0.1, 0.1], "lights": [".", null]}})");
    probes.RegenLightProbes();
    EXPECT_EQ(stage.log.Count("[TimeOfDayProbes]"), 2);

    auto& probe = stage.Add<LightProbe>(R"({"position": [2, 0, 0], "LightProbe": {}})");
    probes.RegenLightProbes();
    EXPECT_NEAR(probe.color.g, 1.1f, 1e-4f);
    probes.ambientLightTintingOnly = true;
    probes.RegenLightProbes();
    // The 1.2 is the 1.1 already in the probe plus the tint of 0.1.
    EXPECT_NEAR(probe.color.g, 1.2f, 1e-4f);
}

class Lamps : public testing::Test {
protected:
    LightSource& AddLamp(int x, std::string_view importance = "NotImportant") {
        return stage.Add<LightSource>(
            fmt::format(R"({{"position": [{}, 0, 0], "LightSource": {{"importance": "{}"}}}})", x, importance));
    }

    /// The x of each light that shaders get.
    std::vector<float> Uploaded() {
        stage.Step();
        // The array also holds unused slots, so only the entries below the uploaded length count
        // as lights.
        const auto positions = Shader::Globals().Get<std::vector<Vec4>>("_LightSourcePositions");
        std::vector<float> xs;
        for (int i = 0; i < Shader::Globals().Get<float>("_LightSource_Length"); ++i) xs.push_back(positions[i].x);
        return xs;
    }

    Stage stage;
    Object& manager = stage.Add(R"({"DynamicLighting": {"maxLights": 15}})");
};

TEST_F(Lamps, TheMostImportantAndNearestTakeTheSlots) {
    using testing::ElementsAre;
    AddLamp(0, "Off");
    AddLamp(50, "Important");
    LightSource& torch = AddLamp(90, "Player");
    // The player's torch comes first although it is farthest, then the important lamp; the lamp
    // that is off takes no slot.
    EXPECT_THAT(Uploaded(), ElementsAre(90, 50));
    EXPECT_EQ(Shader::Globals().Get<std::vector<Vec4>>("_LightSourcePositions")[2].y, -9999.0f);

    // Added from far to near, so that the expected order cannot come from the order of creation.
    // Ten lamps get through although the manager's setting is 15.
    for (int x = 12; x > 0; --x) AddLamp(x);
    EXPECT_THAT(Uploaded(), ElementsAre(90, 50, 1, 2, 3, 4, 5, 6, 7, 8));
    // Distance now counts from the player at x 20, so 12 is the nearest of the plain lamps. The
    // torch's free slot goes to one more of them.
    SpawnLocalPlayer(stage).GetObject().SetPosition({20, 0, 0});
    torch.SetEnabled(false);
    EXPECT_THAT(Uploaded(), ElementsAre(50, 12, 11, 10, 9, 8, 7, 6, 5, 4));
    DestroyImmediate(manager);
    EXPECT_THAT(Uploaded(), ElementsAre());
    EXPECT_EQ(Shader::Globals().Get<float>("_BaseLight"), 1.0f) << "the next level would be left dimmed";
}

TEST_F(Lamps, ALampLightsATorchlitWallUntilItIsTouched) {
    ASSERT_TRUE(Render::StartOffScreen());
    stage.Add(R"({"position": [0, 0, -2], "Camera": {}})");
    stage.Add(R"({"position": [0, 0, 0.2], "MeshRenderer": {"mesh": {"quad": [9, 9]}}})");
    stage.Add(R"({"LightSource": {}, "SphereCollider": {"isTrigger": true}})");
    stage.Step();
    EXPECT_GT(Render::Capture(64, 36).GetPixel(32, 18).r, 0.7f);
    EXPECT_EQ(Render::Capture(64, 36).GetPixel(0, 0), kBlack);

    // A body inside the lamp's trigger sphere puts the lamp out.
    stage.Add(R"({"SphereCollider": {}, "RigidBody": {"isKinematic": true}})");
    stage.Step(3);
    EXPECT_EQ(Render::Capture(64, 36).GetPixel(32, 18), kBlack);
    Render::Stop();
}

TEST_F(Lamps, FlickeringLeavesTheRandomNumbersThatTheRulesShareAlone) {
    Random::Seed(7);
    const float expected = RandomGenerator(Random::Shared()).Value();
    // Seeding again restarts the sequence, so the value expected above is the next one due. A
    // single draw by a lamp or flicker would move it on.
    Random::Seed(7);
    AddLamp(1);
    stage.Add(R"({"Light": {}, "DynamicFlicker": {}, "DynamicSceneFlicker": {}})");
    stage.Step();
    EXPECT_EQ(Random::Value(), expected) << "every client would draw other numbers after its lamps";
}

TEST_F(Lamps, FlickerWandersWithinItsRange) {
    Light& light = stage.Add<Light>(R"({"Light": {}, "DynamicFlicker": {}, "DynamicSceneFlicker": {}})");
    std::set<float> intensities, fogEnds;
    for (int i = 0; i < 20; ++i) {
        stage.Run(0.3f);
        intensities.insert(light.intensity);
        fogEnds.insert(RenderSettings::Get().fogEnd);
    }
    using namespace testing;
    // The sets keep distinct values only: more than 10 out of 20 samples shows that the flicker
    // moves, and the bounds show that it stays in range.
    EXPECT_THAT(intensities, AllOf(SizeIs(Gt(10u)), Each(AllOf(Ge(0.25f), Le(0.5f)))));
    EXPECT_THAT(fogEnds, AllOf(SizeIs(Gt(10u)), Each(AllOf(Ge(4.0f), Le(5.25f)))));
    EXPECT_TRUE(RenderSettings::Get().fog);
}

}  // namespace
}  // namespace qh
