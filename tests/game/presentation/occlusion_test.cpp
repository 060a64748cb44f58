/*
 * Checks how things out of sight are switched off, at three levels. OcclusionSystem maps a
 * position to a grid cell and shows the renderers that the baked data lists for that cell;
 * CullableObject registers with it and hides its own parts when told it is out of view;
 * OcclusionManager shows whole zones by name. Small scenes built from text cover each rule alone.
 * The last tests boot real levels, walk through the hub comparing pictures with and without
 * culling, and respawn the avatar to see its zone return.
 */
#include <set>

#include "engine/render/assets/material.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/renderer.h"
#include "engine/render/effects/particle_system.h"
#include "engine/render/render.h"
#include "engine/scene/loading/content.h"
#include "engine/scene/loading/scenes.h"
#include "game/avatar/avatar_player.h"
#include "game/match/spawning/spawn_point.h"
#include "game/presentation/visibility/cullable_object.h"
#include "game/presentation/visibility/occlusion_manager.h"
#include "game/presentation/visibility/occlusion_system.h"
#include "game/presentation/visibility/occlusion_zone.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

using Cell = OcclusionSystem::Cell;

// Sums the differences of red, green and blue and leaves alpha out. Three channels that are each
// off by 0.01 give 0.03 and still count as equal; 0.02 each gives 0.06 and does not.
bool Differ(Color a, Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.05f;
}

TEST(OcclusionSystem, FindsTheCellOfAPointWithHalvesToTheEvenCell) {
    Stage stage;
    stage.ExpectFaults(0);
    auto& system =
        stage.Add<OcclusionSystem>(R"({"OcclusionSystem": {"keys": [[0, 0, 0]], "values": [{"list": []}]}})");
    // Cells are 7.5 wide with their centres 3.75 further on, so the cell is (x - 3.75) / 7.5,
    // rounded. For 7.5 that is 0.5, which goes to the even 0; 15 gives 1.5 and 22.5 gives 2.5,
    // which both go to 2. Just below zero, -0.1 gives -0.51 and so cell -1.
    const std::vector<std::pair<float, int>> cases{{0.0f, 0},  {7.5f, 0},  {7.6f, 1},
                                                   {15.0f, 2}, {22.5f, 2}, {-0.1f, -1}};
    for (const auto& [x, cell] : cases) {
        EXPECT_EQ(system.GridCoordsFromPosition({x, 0.5f, 3.0f}), (Cell{cell, 0, 0})) << x;
    }
    // The way back gives the middle of the cell: 1 * 7.5 + 3.75 is 11.25, and -1 * 7.5 + 3.75 is
    // -3.75. Height has no such half step, so floor 2 is y 2.
    EXPECT_EQ(system.GridCoordsToPosition({1, 2, -1}), Vec3(11.25f, 2.0f, -3.75f));
    EXPECT_EQ(OcclusionSystem::FloorOffset(), Vec3(0.0f, 0.1f, 0.0f));
}

TEST(OcclusionSystem, BakedListsOfUnequalLengthRunAsWithoutData) {
    Stage stage;
    // The first bake has two keys for one list, the second has one mesh for two triangle counts.
    // In either case the baked data is dropped as a whole, tracking stays off, and the renderers
    // are collected from the merged mesh parents instead.
    const std::vector<std::string_view> bakes{
        R"("keys": [[0, 0, 0], [1, 0, 0]], "values": [{"list": ["../Wall"]}])",
        R"("keys": [[0, 0, 0]], "values": [{"list": ["../Wall"]}], "triMeshes": ["../Wall"], "triCounts": [12, 12])"};
    for (const std::string_view bake : bakes) {
        Object& level = stage.Add(fmt::format(R"({{"children": [
            {{"name": "Wall", "MeshRenderer": {{"mesh": {{"box": [1, 1, 1]}}}}}},
            {{"name": "Occlusion", "OcclusionSystem": {{"mergedMeshParents": ["../Wall"], {}}}}}]}})",
                                              bake));
        auto& system = *level.Find("Occlusion")->GetComponent<OcclusionSystem>();
        EXPECT_FALSE(system.trackThePlayer) << bake;
        EXPECT_TRUE(system.SectorGrid().empty());
        ASSERT_EQ(system.AllRenderers().size(), 1u) << "rebuilt from the roots";
        stage.Step(2);
        EXPECT_TRUE(system.AllRenderers()[0]->IsEnabled());
        // Each bake needs a stage without the level and the system of the one before.
        DestroyImmediate(&level);
    }
}

TEST(OcclusionSystem, TheDebugViewShowsEachRendererByItsNumberAndThenPutsBackItsLook) {
    Stage stage;
    stage.ExpectFaults(0);
    Content::AddText("materials/Brick.json", R"({"shader": "Unlit", "_Color": "#884422"})");
    Object& level = stage.Add(R"({"children": [
        {"name": "A", "layer": "Water", "MeshRenderer": {"mesh": {"box": [1, 1, 1]}, "materials": ["Brick"]}},
        {"name": "B", "MeshRenderer": {"enabled": false, "mesh": {"box": [1, 1, 1]}, "materials": ["Brick"]}},
        {"name": "Occlusion", "OcclusionSystem": {"keys": [[0, 0, 0]], "values": [{"list": ["../A"]}],
                                                 "triMeshes": ["../A", "../B"], "triCounts": [12, 12]}}]})");
    auto& system = *level.Find("Occlusion")->GetComponent<OcclusionSystem>();
    const std::shared_ptr<Material> brick = Material::Find("Brick");
    const auto renderer = [&](const char* name) { return level.Find(name)->GetComponent<MeshRenderer>(); };
    ASSERT_FALSE(renderer("B")->IsEnabled());

    system.debugVisualize = true;
    stage.Step();
    for (int i = 0; i < 2; ++i) {
        const Ref<MeshRenderer> shown = system.AllRenderers()[size_t(i)];
        EXPECT_TRUE(shown->IsEnabled()) << i;
        EXPECT_EQ(shown->GetObject().GetLayer(), Layer::Reserved);
        ASSERT_NE(shown->SharedMaterial(), brick);
        EXPECT_EQ(shown->SharedMaterial()->GetShader()->name, "Occlusion/MeshVisualizer");
        // The number is the renderer's place in the system's list. As both are checked without a
        // step between, each renderer must have a debug material of its own; a shared one could
        // hold only one number.
        EXPECT_EQ(shown->SharedMaterial()->GetFloat("_MeshID"), float(i));
    }

    system.debugVisualize = false;
    stage.Step();
    EXPECT_EQ(renderer("A")->GetObject().GetLayer(), Layer::Water);
    EXPECT_EQ(renderer("B")->GetObject().GetLayer(), Layer::Default);
    EXPECT_EQ(renderer("A")->SharedMaterial(), brick);
    EXPECT_EQ(renderer("B")->SharedMaterial(), brick);
}

TEST(OcclusionSystem, AStillObjectJoinsTheFirstRendererWhoseBoxHoldsItAndAMovingOneIsListedOnce) {
    Stage stage;
    // Both boxes are centred on z 5: the wall spans z 4 to 6 and the hall 0 to 10. A point at 5 is
    // in both and takes the wall, number 0; one at 8 is in the hall alone, number 1; one at 50 is
    // in neither.
    Object& level = stage.Add(R"({"children": [
        {"name": "Wall", "position": [0, 0, 5], "MeshRenderer": {"mesh": {"box": [2, 2, 2]}}},
        {"name": "Hall", "position": [0, 0, 5], "MeshRenderer": {"mesh": {"box": [10, 10, 10]}}},
        {"name": "Occlusion", "OcclusionSystem": {"keys": [[0, 0, 0]], "values": [{"list": ["../Wall"]}],
                                                 "triMeshes": ["../Wall", "../Hall"], "triCounts": [12, 12]}}]})");
    auto& system = *level.Find("Occlusion")->GetComponent<OcclusionSystem>();
    const auto still = [&](const char* name, float z) -> CullableObject& {
        return stage.Add<CullableObject>(fmt::format(
            R"({{"name": "{}", "position": [0, 0, {}], "CullableObject": {{"realtimeUpdate": false}}}})", name, z));
    };
    EXPECT_EQ(still("InBoth", 5.0f).ObjectIdx(), 0) << "the first box that holds it";
    CullableObject& inHall = still("InHall", 8.0f);
    EXPECT_EQ(inHall.ObjectIdx(), 1);
    CullableObject& outside = still("Outside", 50.0f);
    EXPECT_FALSE(outside.IsValid());
    EXPECT_TRUE(stage.log.Contains("[OcclusionSystem] ERROR - did not find a mesh bounds for: Outside"));
    // Disabling gives the number up, and enabling looks the box up again.
    inHall.SetEnabled(false);
    EXPECT_FALSE(inHall.IsValid());
    inHall.SetEnabled(true);
    EXPECT_EQ(inHall.ObjectIdx(), 1);

    CullableObject& moving = stage.Add<CullableObject>(R"({"CullableObject": {}})");
    ASSERT_TRUE(moving.IsValid());
    // The object registered itself when it was added, so this second call must return the same
    // number instead of making another entry.
    EXPECT_EQ(system.AddCullingObject(moving, kZero, 0.3f), moving.ObjectIdx()) << "registered twice, listed once";
}

TEST(OcclusionSystem, WithoutACameraEveryFrustumTestPasses) {
    Stage stage;
    stage.Add(R"({"OcclusionSystem": {}})");
    CullableObject& far = stage.Add<CullableObject>(R"({"position": [0, 0, -500], "CullableObject": {}})");
    // Hidden by hand first, because an object that was never hidden would pass the check below
    // even if the step did nothing.
    far.OnCullingStateChanged(false);
    stage.Step();
    EXPECT_TRUE(far.IsVisible());
}

TEST(OcclusionSystem, ObjectsThatSwitchOthersAsTheyAreCulledLeaveNoneOfTheRestUntold) {
    Stage stage;
    OcclusionSystem& system = stage.Add<OcclusionSystem>(R"({"OcclusionSystem": {}})");
    std::string parents;
    for (int i = 0; i < 12; ++i) {
        // Each parent lists its child as an object to switch, and the child has a culling object
        // too. Hiding a parent therefore removes another entry in the middle of the pass. A pass
        // that lost its place would skip a neighbour, which twelve parents in a row make likely to
        // show.
        parents += fmt::format(R"({}{{"name": "P{}", "position": [{}, 0, 5], "CullableObject": {{
            "components": "GameObjects", "gameObjects": ["Child"]}}, "children": [{{"name": "Child", "CullableObject": {{}}}}]}})",
                               i ? ", " : "", i, i - 6);
    }
    Object& group = stage.Add(fmt::format(R"({{"children": [{}]}})", parents));
    Camera& camera = stage.Add<Camera>(R"({"Camera": {}})");
    // Runs the culling pass directly with the turned camera's frustum, so no step comes between
    // the turn and the checks.
    const auto cull = [&](Vec3 look) {
        camera.GetObject().SetRotation(LookRotation(look));
        system.CullDynamicObjects(camera.ViewFrustum());
    };
    // Each parent hides its child, whose culling object leaves the list being walked; then brings it back.
    cull(-kForward);
    for (int i = 0; i < 12; ++i) {
        Object& parent = *group.Find(fmt::format("P{}", i));
        EXPECT_FALSE(parent.GetComponent<CullableObject>()->IsVisible()) << i;
        EXPECT_FALSE(parent.Find("Child")->IsActiveSelf()) << i;
    }
    cull(kForward);
    for (int i = 0; i < 12; ++i) {
        Object& parent = *group.Find(fmt::format("P{}", i));
        EXPECT_TRUE(parent.GetComponent<CullableObject>()->IsVisible()) << i;
        EXPECT_TRUE(parent.Find("Child")->IsActiveSelf()) << i;
        EXPECT_TRUE(parent.Find("Child")->GetComponent<CullableObject>()->IsValid()) << "registered again";
    }
}

TEST(CullableObject, HidesWhatItListsButStaysShownWhileHeldInFirstPerson) {
    Stage stage;
    Object& gun = stage.Add(R"({"CullableObject": {}, "children": [
        {"name": "Body", "MeshRenderer": {"mesh": {"box": [0.1, 0.1, 0.3]}}},
        {"name": "laser_sight", "MeshRenderer": {"mesh": {"box": [0.01, 0.01, 1]}}},
        {"name": "Smoke", "ParticleSystem": {}}]})");
    auto& cullable = *gun.GetComponent<CullableObject>();
    // Fills the lists from the children. The laser sight is left out of them, so culling does not
    // touch it, and the component flags are set to match the two kinds that were found.
    cullable.AutoPopulate(true);
    ASSERT_EQ(cullable.renderers.size(), 1u);
    EXPECT_EQ(cullable.renderers[0]->GetObject().Name(), "Body");
    ASSERT_EQ(cullable.particles.size(), 1u);
    EXPECT_EQ(int(cullable.components),
              int(CullableObject::Components::Renderers) | int(CullableObject::Components::Particles));

    cullable.OnCullingStateChanged(false);
    EXPECT_FALSE(cullable.IsVisible());
    EXPECT_FALSE(cullable.renderers[0]->IsEnabled());
    EXPECT_TRUE(gun.Find("laser_sight")->GetComponent<Renderer>()->IsEnabled());
    EXPECT_FALSE(cullable.particles[0]->IsPlaying());

    // Shows the object at once and also marks it, so that later calls to hide it have no effect
    // until the component is disabled.
    cullable.DisableFirstPersonCulling();
    EXPECT_TRUE(cullable.IsVisible() && cullable.renderers[0]->IsEnabled());
    cullable.OnCullingStateChanged(false);
    EXPECT_TRUE(cullable.IsVisible() && cullable.renderers[0]->IsEnabled()) << "held in first person";

    cullable.SetEnabled(false);
    cullable.SetEnabled(true);
    cullable.OnCullingStateChanged(false);
    EXPECT_FALSE(cullable.IsVisible()) << "the mark went with the disable";
}

TEST(OcclusionManager, ShowsTheZonesOfOneNameIgnoringCase) {
    Stage stage;
    // Without a manager the answer is N/A; once a manager exists but no zone has been chosen, it
    // is None Active.
    EXPECT_EQ(OcclusionManager::CurrentZone(), "N/A");
    Object& level = stage.Add(R"({"children": [
        {"name": "Extra", "active": false},
        {"name": "Street", "OcclusionZone": {"zoneId": "Street", "additionalObjects": ["../Extra"]}},
        {"name": "Cellar", "OcclusionZone": {"zoneId": "cellar", "startHidden": true}},
        {"name": "Manager", "OcclusionManager": {}}]})");
    EXPECT_EQ(OcclusionManager::CurrentZone(), "None Active");
    EXPECT_TRUE(level.Find("Street")->IsActiveSelf());
    EXPECT_FALSE(level.Find("Cellar")->IsActiveSelf());

    OcclusionManager::SwitchToZone("CELLAR");
    // The name reported is the zone's own spelling, not the one that was asked for.
    EXPECT_EQ(OcclusionManager::CurrentZone(), "cellar");
    EXPECT_TRUE(level.Find("Cellar")->IsActiveSelf());
    EXPECT_FALSE(level.Find("Street")->IsActiveSelf());

    OcclusionManager::SwitchToZone("street");
    EXPECT_TRUE(level.Find("Street")->IsActiveSelf() && level.Find("Extra")->IsActiveSelf());
    OcclusionManager::SwitchToZone("");
    EXPECT_EQ(OcclusionManager::CurrentZone(), "Street") << "an empty name changes nothing";
    // An unknown name hides all zones here, yet the current zone keeps the last name that was
    // found.
    OcclusionManager::SwitchToZone("nowhere");
    EXPECT_FALSE(level.Find("Street")->IsActiveSelf() || level.Find("Cellar")->IsActiveSelf());
    EXPECT_EQ(OcclusionManager::CurrentZone(), "Street");
}

/// The hub, with its street's buildings under the visibility baked at build time, drawn off screen.
class TheHubsVisibility : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Render::StartOffScreen());
        stage.Boot("townhub");
        ASSERT_TRUE(stage.RunUntil([] { return Stage::Arrived("townhub"); }, 20.0f));
        system = OcclusionSystem::Instance();
        ASSERT_TRUE(system);
        // Tracking stays off when baked data is rejected, and the comparisons below would then
        // mean nothing.
        ASSERT_TRUE(system->trackThePlayer) << "the bake is there";
    }
    void TearDown() override { Render::Stop(); }

    // Collects the level renderers that are switched on now, whether or not the camera's own
    // culling would still drop them.
    std::set<Renderer*> Drawn() const {
        std::set<Renderer*> drawn;
        for (const Ref<MeshRenderer>& renderer : system->AllRenderers()) {
            if (renderer->IsEnabled()) drawn.insert(renderer.Get());
        }
        return drawn;
    }

    Stage stage;
    // Declared after the stage, as the player moves by calling its steps.
    Player player{[this] { stage.Step(); }};
    Ref<OcclusionSystem> system;
};

TEST_F(TheHubsVisibility, AWalkLooksTheSameWithCellCullingAsWithoutAndDrawsLess) {
    constexpr int kWidth = 320, kHeight = 180;
    const Ref<AvatarPlayer> avatar = AvatarPlayer::GetLocalAvatar();
    const std::vector<Vec3> walk{{0, 0, 2}, {0, 0, 9}, {-3, 0, 16}, {3, 0, 24}, {0, 0, 32}};
    const std::vector<Vec3> looks{kForward, kRight, -kForward, -kRight};
    int withCulling = 0, without = 0, views = 0, differing = 0, unsteady = 0, cellChanges = 0;
    int submittedWith = 0, submittedWithout = 0;
    std::set<Cell> cells;
    for (const Vec3& point : walk) {
        ASSERT_TRUE(player.WalkTo(point, 0.5f)) << point.x << ", " << point.z;
        const Cell cell = system->GridCoordsFromPosition(avatar->Position() + OcclusionSystem::FloorOffset());
        // Adds 1 only for a cell that is new to the set, so this counts distinct cells including
        // the first; going back to an earlier one adds nothing.
        cellChanges += cells.insert(cell).second;
        std::set<const Renderer*> cellSet;
        for (const Ref<MeshRenderer>& renderer : system->UnoccludedRenderers()) cellSet.insert(renderer.Get());
        ASSERT_EQ(cellSet.size(), system->SectorGrid().at(cell).size()) << "the cell's own set";
        for (const Vec3& look : looks) {
            player.Face(avatar->Position() + look * 10.0f + Vec3(0.0f, 1.5f, 0.0f));
            // Gives the culling time to follow the turn before anything is read.
            stage.Step(2);
            for (Renderer* drawn : Drawn()) EXPECT_TRUE(cellSet.contains(drawn));
            const std::set<Renderer*> drawnNow = Drawn();
            const Texture culled = Render::Capture(kWidth, kHeight);
            // The figures belong to the latest capture, so they are read before the next picture
            // is taken.
            withCulling += Render::LastStats().renderers;
            system->ShowAll(true);
            const Texture whole = Render::Capture(kWidth, kHeight);
            without += Render::LastStats().renderers;
            system->ShowAll(false);
            // Switches back on exactly what the first picture had. A step would do this through
            // the culling too, but it would also move the scene, and the third picture has to show
            // the same moment as the first.
            for (Renderer* renderer : drawnNow) renderer->SetEnabled(true);
            // Some effects move between two pictures of the same frame; only pixels that hold still count.
            const Texture again = Render::Capture(kWidth, kHeight);
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const Color a = culled.GetPixel(x, y), b = whole.GetPixel(x, y), c = again.GetPixel(x, y);
                    // A pixel counts when the full picture differs from the culled one while the
                    // two culled ones agree. Black, red, black is a difference; black, red, red is
                    // only movement and goes to the unsteady count.
                    differing += Differ(a, b) && !Differ(a, c);
                    unsteady += Differ(a, c);
                }
            }
            submittedWith += int(drawnNow.size());
            submittedWithout += int(system->AllRenderers().size());
            ++views;
        }
    }
    // Five points with four looks each give 20 views, or 1,152,000 pixels in all.
    const float share = float(differing) / float(views * kWidth * kHeight);
    std::printf(
        "views %d; level renderers switched on %d with cell culling, %d without; after the camera's own culling %d "
        "and %d; pixels differing %d (%.5f%%), moving by themselves %d\n",
        views, submittedWith, submittedWithout, withCulling, without, differing, share * 100.0f, unsteady);
    EXPECT_GE(cellChanges, 3) << "the walk crosses cells";
    // Cell culling has to switch off something over the whole walk. The next check allows
    // equality, as the camera's own culling may already drop the same renderers.
    EXPECT_LT(submittedWith, submittedWithout);
    EXPECT_LE(withCulling, without);
    EXPECT_EQ(differing, 0);
}

TEST_F(TheHubsVisibility, ARespawnShowsTheSpawnPointsZone) {
    const Ref<Object> street = Scenes::FindObject("Street", Inactive::Include);
    EXPECT_EQ(OcclusionManager::CurrentZone(), "street") << "the arrival's zone";
    OcclusionManager::SwitchToZone("cellar");
    ASSERT_FALSE(street->IsActiveSelf()) << "a name of no zone hides them all";

    const Ref<AvatarPlayer> avatar = AvatarPlayer::GetLocalAvatar();
    ASSERT_EQ(avatar->GetSpawnPoint()->zoneId, "street");
    avatar->RespawnAfterFallingOutOfWorld();
    // The active flag is what proves the switch: the manager kept reporting the street even while
    // its zone was hidden.
    EXPECT_TRUE(stage.RunUntil([&] { return street->IsActiveSelf(); }, 5.0f));
    EXPECT_EQ(OcclusionManager::CurrentZone(), "street");
}

TEST(TheDepotsZones, ARespawnAtADepotSpawnPointShowsItsZone) {
    Stage stage;
    stage.Boot("traindepot");
    ASSERT_TRUE(stage.RunUntil([] { return Stage::Arrived("traindepot"); }, 20.0f));
    const Ref<Object> platform = Scenes::FindObject("Depot", Inactive::Include);
    const Ref<Object> yard = Scenes::FindObject("Yard", Inactive::Include);
    EXPECT_EQ(OcclusionManager::CurrentZone(), "depot") << "the arrival's zone";
    OcclusionManager::SwitchToZone("nowhere");
    ASSERT_FALSE(platform->IsActiveSelf() || yard->IsActiveSelf()) << "a name of no zone hides the platform and yard";

    const Ref<AvatarPlayer> avatar = AvatarPlayer::GetLocalAvatar();
    ASSERT_EQ(avatar->GetSpawnPoint()->zoneId, "depot");
    avatar->RespawnAfterFallingOutOfWorld();
    // The one zone has to bring back both the platform and the yard, so the wait ends only when
    // the two are active together.
    EXPECT_TRUE(stage.RunUntil([&] { return platform->IsActiveSelf() && yard->IsActiveSelf(); }, 5.0f));
    EXPECT_EQ(OcclusionManager::CurrentZone(), "depot");
}

}  // namespace
}  // namespace qh
