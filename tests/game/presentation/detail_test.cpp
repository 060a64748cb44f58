/*
 * Exercises merged grass in hexagonal sectors, instanced mesh copies, avatar LOD trimming and
 * small renderer helpers on scenes built from JSON. The Grass fixture holds a stage and a camera
 * rig and keeps off-screen rendering running during its tests. Those that judge the picture step
 * the stage first, then capture, then read pixels and draw calls. Draw calls are compared with a
 * count from the same scene with the tested component disabled, so what else the scene draws does
 * not matter.
 */
#include "engine/base/text/text.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/lod_group.h"
#include "engine/render/components/renderer.h"
#include "engine/render/render.h"
#include "engine/scene/loading/content.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/presentation/camera/scene_camera.h"
#include "game/presentation/screen/screen_fader.h"
#include "game/presentation/visibility/detail_system.h"
#include "game/presentation/visibility/lod_tools.h"
#include "game/presentation/visibility/render_helpers.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

bool Differ(Color a, Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.05f;
}

// Centres are 12.990381 apart along x; the next row lies 11.25 further along z and is shifted by
// half a width, 6.4951906. Height is ignored, as the point at y = 5 shows. Such a hexagon has a
// corner 7.5 from its centre along z, so 7.4 is still inside and 7.6 belongs to the next row.
TEST(DetailSystem, FindsTheHexagonOfAPointAndItsCentre) {
    const std::vector<std::pair<Vec3, GridSector>> cases{{{0, 0, 0}, {0, 0}},
                                                         {{12.990381f, 5, 0}, {1, 0}},
                                                         {{6.4951906f, 0, 11.25f}, {0, 1}},
                                                         {{-6.4951906f, 0, -11.25f}, {0, -1}},
                                                         {{6.0f, 0, 0}, {0, 0}},
                                                         {{0, 0, 7.4f}, {0, 0}},
                                                         {{0, 0, 7.6f}, {0, 1}}};
    for (const auto& [position, sector] : cases) {
        EXPECT_EQ(DetailSystem::HexCoordsFromPosition(position), sector) << fmt::format("{}", position);
    }
    for (const GridSector& sector : {GridSector{1, 0}, GridSector{-3, 2}, GridSector{4, -5}}) {
        EXPECT_EQ(DetailSystem::HexCoordsFromPosition(DetailSystem::HexCoordsToPosition(sector)), sector);
    }
    EXPECT_EQ(DetailSystem::HexCoordsToPosition({1, 0}), Vec3(12.990381f, 0, 0));
    // Half the row is taken off the column: -3 / 2 is -1 in C++, and 3 - (-1) gives 4. Rounding
    // down would give 5.
    EXPECT_EQ(DetailSystem::HexCoordFromOffset(3, -3), (GridSector{4, -3})) << "the halving truncates";
    EXPECT_EQ(GridSector(), (GridSector{-999, -999}));
}

/// A camera rig whose head is at (0, 1.78, 0), looking along z, drawn off screen.
class Grass : public testing::Test {
protected:
    static constexpr int kWidth = 320, kHeight = 180;

    void SetUp() override {
        ASSERT_TRUE(Render::StartOffScreen());
        rig.cameraTracker->SetEnabled(true);
        // The picture, not its fade from black.
        rig.GetObject().GetComponentInChildren<ScreenFader>()->SetEnabled(false);
        Content::AddText("materials/Tuft.json", R"({"shader": "Detail"})");
    }
    void TearDown() override { Render::Stop(); }

    /// A painted item: a 1 m box of the colour at the place, white under the baked light.
    static std::string Item(Vec3 at, std::string_view color = "#ff2020") {
        return fmt::format(R"({{"prefab": "@Tuft", "mesh": {{"box": [1, 1, 1]}}, "pos": [{}, {}, {}],
                               "color": "{}", "lightProbeColor": [1, 1, 1]}})",
                           at.x, at.y, at.z, color);
    }

    // The template is defined first because the items refer to it as "@Tuft". Only every second
    // item is kept, beginning with the first, so callers place the wanted ones at even indices or
    // give each twice.
    DetailSystem& AddGrass(const std::vector<std::string>& items) {
        stage.DefineTemplate("Tuft", R"({"MeshRenderer": {"mesh": {"box": [1, 1, 1]}}})");
        std::string list;
        for (const std::string& item : items) list += (list.empty() ? "" : ", ") + item;
        return stage.Add<DetailSystem>(fmt::format(
            R"({{"DetailSystem": {{"runtimeAtlasMaterial": "Tuft", "fadeRange": [15, 20], "data": [{}]}}}})", list));
    }

    // Uses the rig's present position, so the rig must not have moved since the picture was taken,
    // and the picture must be kWidth by kHeight. A viewport position of (0.5, 0.5) becomes pixel
    // (160, 90).
    Color Seen(const Texture& picture, Vec3 point) const {
        const Vec3 at = rig.camera->WorldToViewport(point);
        return picture.GetPixel(ToInt(at.x * kWidth), ToInt(at.y * kHeight));
    }

    Stage stage;
    SceneCamera& rig = stage.Add<SceneCamera>(R"({"template": "Player/DefaultPlayerCamera"})");
};

TEST_F(Grass, KeepsEverySecondItemAndMergesEachSectorsNeighbourhood) {
    // Five items, of which the first, third and fifth remain: 25.5 m from the middle of sector (0, 0) is in its
    // mesh, 25.6 m is not.
    DetailSystem& grass = AddGrass(
        {Item({25.5f, 0, 0}, "#402010"), Item({0, 0, 3}), Item({25.6f, 0, 0}), Item({0, 0, 4}), Item({0, 0, 5})});
    ASSERT_EQ(grass.data.size(), 3u);
    EXPECT_EQ(grass.data[0].pos, Vec3(25.6f, 0, 0)) << "farthest from the world's axis first";
    EXPECT_EQ(grass.data[2].pos, Vec3(0, 0, 5));

    const DetailChunkList& home = grass.DetailGrid().at({0, 0});
    ASSERT_TRUE(home.mergedMesh);
    // A box has 12 triangles. The item at 25.6 m stays in data but is missing here, as it is just
    // beyond this sector's reach; it still goes into sectors nearer to it.
    EXPECT_EQ(home.numTriangles, 2 * 12) << "the item at 25.5 m and the one at 5 m";
    // The tint is carried in the tangents with a zero fourth component. A box has four vertices on
    // each of six faces, hence 24.
    const Vec4 dark(0x40 / 255.0f, 0x20 / 255.0f, 0x10 / 255.0f, 0.0f);
    EXPECT_EQ(std::count(home.mergedMesh->tangents.begin(), home.mergedMesh->tangents.end(), dark), 24)
        << "each vertex carries its item's tint";
    // The centres of these sectors, x = 25.98 for (2, 0) and about (19.5, 11.25) for (1, 1), are
    // within reach of the outer items. Sector (5, 5), near (97, 56), has nothing around it.
    EXPECT_TRUE(grass.DetailGrid().contains({2, 0}) && grass.DetailGrid().contains({1, 1}));
    EXPECT_FALSE(grass.DetailGrid().contains({5, 5}));
}

TEST_F(Grass, AnItemOfAMeshOfTwoPartsBringsOnlyTheFirst) {
    DetailSystem& grass = AddGrass({});
    // A triangle, then a second part of two triangles that must stay out of the sector's mesh.
    auto tuft = std::make_shared<Mesh>();
    tuft->positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 2, 0}, {0, 3, 0}, {1, 2, 0}, {1, 3, 0}};
    tuft->indices = {0, 1, 2, 3, 4, 5, 4, 6, 5};
    // Indices from 3 on form the second part. They use vertices 3 to 6 alone, so one that slipped
    // into the merged mesh would show at once.
    tuft->subMeshStarts = {3};
    tuft->Changed();
    grass.data.push_back({.prefab = &stage.Add(R"({"name": "Painted"})"), .mesh = tuft, .pos = {0, 0, 3}});
    // AddGrass() already set the system up with an empty list, so an item added afterwards needs
    // another build to reach a sector.
    grass.InitializeDetailSystem();

    const DetailChunkList& home = grass.DetailGrid().at({0, 0});
    ASSERT_TRUE(home.mergedMesh);
    EXPECT_EQ(home.numTriangles, 1);
    EXPECT_EQ(home.mergedMesh->indices, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(home.mergedMesh->SubMeshCount(), 1);
}

TEST_F(Grass, IsOneDrawOfTheHeadsSectorAndFadesWithDistance) {
    // Near grass just ahead, and some in the same sector beyond the fade.
    DetailSystem& grass = AddGrass({Item({0, 1.3f, 4}), Item({0, 1.3f, 4}), Item({4, 1.8f, 22}), Item({4, 1.8f, 22})});
    stage.Step();
    ASSERT_EQ(grass.CurrentSector(), (GridSector{0, 0}));

    grass.SetEnabled(false);
    const Texture bare = Render::Capture(kWidth, kHeight);
    const int callsWithout = Render::LastStats().drawCalls;
    grass.SetEnabled(true);
    const Texture grown = Render::Capture(kWidth, kHeight);
    EXPECT_EQ(Render::LastStats().drawCalls, callsWithout + 1);
    EXPECT_EQ(grass.GetNumDetailTriangles(), 24);
    EXPECT_TRUE(Differ(Seen(bare, {0, 1.3f, 4}), Seen(grown, {0, 1.3f, 4}))) << "near grass shows";
    // This point on the far box is about 21.9 m from the head, from 4 m sideways and 21.5 m ahead,
    // and the fade is complete at 20 m.
    EXPECT_FALSE(Differ(Seen(bare, {4, 1.8f, 21.5f}), Seen(grown, {4, 1.8f, 21.5f}))) << "far grass has faded";

    // A sector without detail draws nothing; back home the same mesh draws again.
    const std::shared_ptr<Mesh> mesh = grass.DetailGrid().at({0, 0}).mergedMesh;
    rig.GetObject().SetPosition({200, 0, 0});
    stage.Step();
    Render::Capture(kWidth, kHeight);
    EXPECT_EQ(Render::LastStats().drawCalls, callsWithout);
    rig.GetObject().SetPosition(kZero);
    stage.Step();
    Render::Capture(kWidth, kHeight);
    EXPECT_EQ(Render::LastStats().drawCalls, callsWithout + 1);
    // Holding the old pointer keeps that mesh alive, so a rebuilt one could not take the same
    // address and pass unnoticed.
    EXPECT_EQ(grass.DetailGrid().at({0, 0}).mergedMesh, mesh) << "nothing was rebuilt";
}

TEST_F(Grass, WithoutItsMaterialNothingIsBuilt) {
    stage.DefineTemplate("Tuft", R"({"MeshRenderer": {"mesh": {"box": [1, 1, 1]}}})");
    DetailSystem& grass =
        stage.Add<DetailSystem>(fmt::format(R"({{"DetailSystem": {{"data": [{}]}}}})", Item({0, 0, 3})));
    EXPECT_TRUE(stage.log.Contains("[DetailSystem] runtimeAtlasMaterial is not specified.  Disabling detail/foliage."));
    EXPECT_TRUE(grass.DetailGrid().empty());
    EXPECT_EQ(grass.data.size(), 1u);
}

// MeshInstancer reads place and colour from the listed renderers, switches those objects off and
// draws the copies itself. A name such as "../A" is looked up from the Copies object.
TEST_F(Grass, CopiesTakeTheirSourcesPlacesAndColoursInOneDraw) {
    Content::AddText("materials/Red.json", R"({"shader": "Unlit", "_Color": "#ff0000"})");
    Content::AddText("materials/Plain.json", R"({"shader": "Occlusion/MeshVisualizer"})");
    Content::AddText("materials/Blue.json", R"({"shader": "Unlit", "_Color": "#0000ff"})");
    Content::AddText("materials/Copies.json", R"({"shader": "Unlit"})");
    Object& level = stage.Add(R"({"children": [
        {"name": "A", "position": [-1.5, 1.5, 6], "scale": 0.5, "MeshRenderer": {"mesh": {"box": [1, 1, 1]}, "materials": ["Red"]}},
        {"name": "B", "position": [0, 1.5, 6], "rotation": [0, 45, 0], "MeshRenderer": {"mesh": {"box": [1, 1, 1]}, "materials": ["Plain"]}},
        {"name": "C", "position": [1.5, 1.5, 6], "MeshRenderer": {"mesh": {"box": [1, 1, 1]}, "materials": ["Blue"]}},
        {"name": "Copies", "MeshInstancer": {"instancedMesh": {"box": [1, 1, 1]}, "instancedMaterial": "Copies",
         "meshList": ["../A", "../B", null, "../C", "../A"]}}]})");
    const MeshInstancer& copies = *level.Find("Copies")->GetComponent<MeshInstancer>();
    // The list holds A, B, nothing, C and A again. First mentions keep their order, and transforms
    // and colors follow the same indices.
    ASSERT_EQ(copies.meshList.size(), 3u) << "empty and repeated entries go";
    ASSERT_EQ(copies.transforms.size(), 3u);
    EXPECT_EQ(copies.transforms[0], Trs({-1.5f, 1.5f, 6}, kIdentity, Vec3(0.5f)));
    EXPECT_EQ(copies.transforms[1], Trs({0, 1.5f, 6}, Euler(0, 45, 0), kOne));
    EXPECT_EQ(copies.colors, (std::vector<Color>{kRed, kWhite, kBlue})) << "a material without a colour gives white";
    EXPECT_FALSE(level.Find("A")->IsActiveSelf());

    // The sources are inactive by now, so the baseline contains neither them nor the copies, and
    // one further call accounts for three boxes.
    level.Find("Copies")->GetComponent<MeshInstancer>()->SetEnabled(false);
    Render::Capture(kWidth, kHeight);
    const int callsWithout = Render::LastStats().drawCalls;
    level.Find("Copies")->GetComponent<MeshInstancer>()->SetEnabled(true);
    stage.Step();
    const Texture picture = Render::Capture(kWidth, kHeight);
    EXPECT_EQ(Render::LastStats().drawCalls, callsWithout + 1);
    // Points near the fronts of the boxes: A, at half size, begins at z = 5.75 and C at 5.5. B is
    // turned by 45 degrees, which puts its nearest edge at about 6 - 0.71 = 5.29.
    const Color a = Seen(picture, {-1.5f, 1.5f, 5.7f}), b = Seen(picture, {0, 1.5f, 5.4f}),
                c = Seen(picture, {1.5f, 1.5f, 5.4f});
    EXPECT_TRUE(a.r > 0.5f && a.g < 0.2f && a.b < 0.2f) << fmt::format("{}", a);
    EXPECT_TRUE(b.r > 0.5f && b.g > 0.5f && b.b > 0.5f) << fmt::format("{}", b);
    EXPECT_TRUE(c.b > 0.5f && c.r < 0.2f) << fmt::format("{}", c);
}

// The loops run with <=, giving one renderer more than kMostInstances. The list is refused as a
// whole instead of being cut to the limit, so no transform is taken and no source is switched off.
TEST(MeshInstancer, RefusesMoreCopiesThanOneDrawTakes) {
    Stage stage;
    std::string list;
    for (size_t i = 0; i <= MeshInstancer::kMostInstances; ++i) {
        list += fmt::format(R"({}{{"name": "C{}", "MeshRenderer": {{"mesh": {{"box": [1, 1, 1]}}}}}})",
                            list.empty() ? "" : ", ", i);
    }
    std::string refs;
    for (size_t i = 0; i <= MeshInstancer::kMostInstances; ++i) refs += fmt::format(R"({}"../C{}")", i ? ", " : "", i);
    Object& level = stage.Add(fmt::format(R"({{"children": [{}, {{"name": "Copies", "MeshInstancer": {{
        "instancedMesh": {{"box": [1, 1, 1]}}, "instancedMaterial": "Text/Painted", "meshList": [{}]}}}}]}})",
                                          list, refs));
    EXPECT_TRUE(stage.log.Contains("[MeshInstancer] too many MeshRenderers specified"));
    EXPECT_TRUE(level.Find("Copies")->GetComponent<MeshInstancer>()->transforms.empty());
    EXPECT_TRUE(level.Find("C0")->IsActiveSelf()) << "the renderers stay as they are";
}

// SetupAvatar() drops the finest level of a three-level group and puts a copy of each given
// material on the renderers that wear it. The copies are returned, so changes to them do not reach
// other models that wear the originals.
TEST(LODTools, AnAvatarDropsItsFinestLevelAndOwnsCopiesOfOnlyTheMaterialsItUses) {
    Stage stage;
    Content::AddText("materials/Skin.json", R"({"shader": "Unlit", "_Color": "#ff0000"})");
    Content::AddText("materials/Hair.json", R"({"shader": "Unlit"})");
    Content::AddText("materials/Other.json", R"({"shader": "Unlit"})");
    const std::shared_ptr<Material> skin = Material::Find("Skin"), hair = Material::Find("Hair");
    const std::string tile = R"({"name": "%", "MeshRenderer": {"mesh": {"box": [1, 1, 1]}, "materials": ["Skin"]}})";
    const auto named = [&](std::string_view name) { return ReplaceAll(tile, "%", name); };
    // Shared is in the two finest levels and Fine in the finest alone, so one group shows both
    // fates of a renderer whose level is dropped: off if no other level uses it, on otherwise.
    Object& model = stage.Add(fmt::format(R"({{"children": [
        {{"name": "Three", "children": [{}, {}, {}], "LodGroup": {{"levels": [
            {{"screenHeight": 0.5, "renderers": ["Fine", "Shared"]}}, {{"screenHeight": 0.2, "renderers": ["Mid", "Shared"]}},
            {{"screenHeight": 0.05, "renderers": ["Mid"]}}]}}}},
        {{"name": "Two", "children": [{}, {}], "LodGroup": {{"levels": [
            {{"screenHeight": 0.5, "renderers": ["Near"]}}, {{"screenHeight": 0.1, "renderers": ["Far"]}}]}}}}]}})",
                                          named("Fine"), named("Shared"), named("Mid"), named("Near"), named("Far")));

    const std::vector<std::shared_ptr<Material>> copies = LODTools::SetupAvatar(model, skin, hair);
    ASSERT_EQ(copies.size(), 1u) << "no renderer wears the hair";
    EXPECT_NE(copies[0], skin);
    for (const char* part : {"Three/Mid", "Three/Shared", "Two/Near", "Two/Far"}) {
        EXPECT_EQ(model.Find(part)->GetComponent<Renderer>()->SharedMaterial(), copies[0]) << "one copy for all";
    }
    const LodGroup& three = *model.Find("Three")->GetComponent<LodGroup>();
    // The heights were 0.5, 0.2 and 0.05. With the first level gone, the second has 0.5 instead of
    // 0.2 and the third is unchanged.
    ASSERT_EQ(three.levels.size(), 2u);
    EXPECT_EQ(three.levels[0].screenHeight, 0.5f) << "the coarser level takes the finest one's height";
    EXPECT_EQ(three.levels[1].screenHeight, 0.05f);
    EXPECT_FALSE(model.Find("Three/Fine")->IsActiveSelf());
    EXPECT_TRUE(model.Find("Three/Shared")->IsActiveSelf()) << "also in the level that stays";
    EXPECT_EQ(model.Find("Two")->GetComponent<LodGroup>()->levels.size(), 2u) << "two levels are kept";

    Object& plain = stage.Add(fmt::format(R"({{"children": [{{"name": "Group", "children": [{}, {}, {}], "LodGroup": {{
        "levels": [{{"renderers": ["A"]}}, {{"renderers": ["B"]}}, {{"renderers": ["C"]}}]}}}}]}})",
                                          named("A"), named("B"), named("C")));
    EXPECT_TRUE(LODTools::SetupAvatar(plain, Material::Find("Other"), hair).empty()) << "neither material is worn";
    EXPECT_EQ(plain.Find("Group")->GetComponent<LodGroup>()->levels.size(), 2u) << "and the finest level still goes";
    EXPECT_EQ(plain.Find("Group/B")->GetComponent<Renderer>()->SharedMaterial(), skin);

    // Both tiles are 1 m boxes in the same place, so the fitted size is 1 whichever levels remain.
    // The 99 can only go if the bounds are worked out again.
    Object& gun = stage.Add(fmt::format(R"({{"children": [{}, {}], "LodGroup": {{"size": 99,
        "levels": [{{"renderers": ["A"]}}, {{"renderers": ["B"]}}]}}}})",
                                        named("A"), named("B")));
    LODTools::RemoveLOD0(gun, Inactive::Include);
    EXPECT_NEAR(gun.GetComponent<LodGroup>()->size, 1.0f, 0.01f) << "every group's bounds are fitted again";
}

TEST(RenderHelpers, ASortOrderIsSetAtTheStartAndAnAuthoringRendererGoes) {
    Stage stage;
    Object& level = stage.Add(R"({"children": [
        {"name": "Sorted", "MeshRenderer": {"mesh": {"box": [1, 1, 1]}, "sortingOrder": 3}, "RendererSortOrder": {"sortOrder": 7}},
        {"name": "Kept", "MeshRenderer": {"mesh": {"box": [1, 1, 1]}, "sortingOrder": 3}, "RendererSortOrder": {}},
        {"name": "NavMesh", "MeshRenderer": {"mesh": {"box": [1, 1, 1]}}, "NavMeshRenderer": {}}]})");
    // The order is handed over when the components start, so a step is needed first: Sorted goes
    // from 3 to 7, while Kept, whose RendererSortOrder names none, stays at 3.
    stage.Step();
    EXPECT_EQ(level.Find("Sorted")->GetComponent<Renderer>()->sortingOrder, 7);
    EXPECT_EQ(level.Find("Kept")->GetComponent<Renderer>()->sortingOrder, 3);
    EXPECT_FALSE(level.Find("NavMesh")->GetComponent<Renderer>());
    EXPECT_FALSE(level.Find("NavMesh")->GetComponent<NavMeshRenderer>());
}

}  // namespace
}  // namespace qh
