/*
 * Draws small scenes off screen and checks the colours of single pixels, along with the draw calls
 * and renderers counted. The Drawing fixture holds a stage with a persistent camera and starts
 * rendering before each test. A test usually adds unit quads made by Tile, then asks Seen for the
 * colour at a point of the world, which captures a new picture each time and so shows any change
 * made since. The tests go from materials, batching and blending to skins, levels of detail,
 * imported models and a whole street.
 */
#include "engine/base/hash.h"
#include "engine/render/assets/global_defines.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/lighting.h"
#include "engine/render/components/lod_group.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "engine/render/effects/image_effects.h"
#include "engine/render/effects/ribbon_renderer.h"
#include "engine/render/graphics.h"
#include "engine/render/render.h"
#include "support/stage.h"

namespace qh {
namespace {

// Measures the distance between the colours as points in red, green and blue; alpha is left out.
// The limit of 0.03 allows one channel alone to be off by about 7 of 255 steps.
MATCHER_P(Shows, color, "") {
    *result_listener << fmt::format("which is {}", arg);
    return Distance(Vec3(arg.ToVec4()), Vec3(color.ToVec4())) < 0.03f;
}

class Drawing : public testing::Test {
protected:
    // Runs after the members are built, so the stage and camera exist before rendering starts;
    // TearDown stops it while they are still alive.
    void SetUp() override { ASSERT_TRUE(Render::StartOffScreen()); }
    void TearDown() override { Render::Stop(); }

    /// What the camera shows at a point of the world.
    Color Seen(Vec3 point) {
        // The viewport's coordinates run from 0 to 1 across the picture, so a point in the middle,
        // at 0.5 and 0.5, reads pixel (80, 45). The pixel shows whatever is drawn over that point,
        // which need not be the object placed there.
        const Texture picture = Render::Capture(160, 90);
        const Vec3 at = camera.WorldToViewport(point);
        return picture.GetPixel(ToInt(at.x * 160), ToInt(at.y * 90));
    }

    // Gives the JSON of one object, which can be added by itself, defined as a template, or set
    // into a scene's list or an object's children.
    static std::string Tile(std::string_view name, Vec3 at, std::string_view color,
                            std::string_view material = "Unlit") {
        return fmt::format(R"({{"name": "{}", "position": [{}, {}, {}], "MeshRenderer": {{"material": "{}",
                               "mesh": {{"quad": [1, 1], "color": "{}"}}}}}})",
                           name, at.x, at.y, at.z, material, color);
    }

    Stage stage;
    // Must be declared after the stage, which it uses while the members are initialised in order.
    // The materials are registered here so that tests can name them, and the camera is persistent
    // so that it outlasts the loading of a scene.
    Camera& camera = [this]() -> Camera& {
        Content::AddText("materials/Unlit.json", R"({"shader": "Unlit"})");
        Content::AddText("materials/Glass.json", R"({"shader": "Transparent/Unlit"})");
        Content::AddText("materials/OnTop.json", R"({"shader": "Transparent/OnTop"})");
        Camera& made = stage.Add<Camera>(R"({"Camera": {}})");
        made.GetObject().MakePersistent();
        return made;
    }();
};

// Stands outside the fixture because the tile has to be made before rendering starts; the fixture
// would have started it already. Hence it also has to stop the rendering itself.
TEST(MeshesBeforeDrawing, AreDrawnWhenDrawingBegins) {
    Stage stage;
    Content::AddText("materials/Unlit.json", R"({"shader": "Unlit"})");
    Camera& camera = stage.Add<Camera>(R"({"Camera": {}})");
    auto& tile = stage.Add<MeshRenderer>(R"({"position": [0, 0, 5], "MeshRenderer": {"material": "Unlit",
                                              "mesh": {"quad": [1, 1], "color": "#00ff00"}}})");
    ASSERT_FALSE(tile.mesh->IsFilled());
    ASSERT_TRUE(Render::StartOffScreen());
    const Texture picture = Render::Capture(160, 90);
    const Vec3 at = camera.WorldToViewport({0, 0, 5});
    EXPECT_THAT(picture.GetPixel(ToInt(at.x * 160), ToInt(at.y * 90)), Shows(kGreen));
    EXPECT_TRUE(tile.mesh->IsFilled());
    Render::Stop();
}

TEST_F(Drawing, AHeatedSurfaceGlowsAlone) {
    Content::AddText("materials/Iron.json", R"({"_EmissionAddColor": "#ff0000"})");
    // Both tiles name the same material. OwnMaterial gives the hot one its own, so the cold one
    // must stay black.
    Material& heated = *stage.Add<Renderer>(Tile("Hot", {-1, 0, 5}, "#000000", "Iron")).OwnMaterial();
    stage.Add(Tile("Cold", {1, 0, 5}, "#000000", "Iron"));
    heated.SetFloat("_EmissionAddIntensity", 0.25f);
    const float warm = Seen({-1, 0, 5}).r;
    // Only a broad range is asked of the weak glow: visible, but clearly short of the full red at
    // intensity 3.
    EXPECT_TRUE(warm > 0.1f && warm < 0.7f) << warm;
    heated.SetFloat("_EmissionAddIntensity", 3.0f);
    EXPECT_THAT(Seen({-1, 0, 5}), Shows(kRed));
    EXPECT_THAT(Seen({1, 0, 5}), Shows(kBlack));
}

TEST_F(Drawing, AGlobalDefineBuildsTheShadersWithItUntilItIsCleared) {
    Content::AddText("shaders/lanterns.glsl", R"(#include "common.glsl"
#ifdef VERTEX
void main() { gl_Position = ToClip(WorldPosition()); }
#else
void main() {
#ifdef LANTERNS
    outColor = vec4(1.0, 0.0, 0.0, 1.0);
#else
    outColor = vec4(0.0, 1.0, 0.0, 1.0);
#endif
}
#endif
)");
    Content::AddText("shaders/Lanterns.json", R"({"source": "lanterns.glsl"})");
    Content::AddText("materials/Lanterns.json", R"({"shader": "Lanterns"})");
    stage.Add(Tile("Wall", {0, 0, 5}, "#ffffff", "Lanterns"));
    EXPECT_THAT(Seen({0, 0, 5}), Shows(kGreen));
    GlobalDefines::Set("LANTERNS", true);
    // Set a second time on purpose: one clearing below must still be enough, so the settings are
    // not counted.
    GlobalDefines::Set("LANTERNS", true);
    EXPECT_THAT(Seen({0, 0, 5}), Shows(kRed));
    GlobalDefines::Set("LANTERNS", false);
    EXPECT_FALSE(GlobalDefines::IsSet("LANTERNS"));
    EXPECT_THAT(Seen({0, 0, 5}), Shows(kGreen));
}

TEST_F(Drawing, ABatchedRendererStillHidesMovesAndChangesAlone) {
    stage.DefineScene("Wall", fmt::format("[{}, {}, {}]", Tile("Left", {-2, 0, 5}, "#ff0000"),
                                          Tile("Middle", {0, 0, 5}, "#00ff00"), Tile("Right", {2, 1, 5}, "#ffffff")));
    stage.Load("Wall");
    EXPECT_THAT(Seen({2, 1, 5}), Shows(kWhite));
    EXPECT_EQ(Render::LastStats().drawCalls, 1);
    EXPECT_GT(camera.WorldToViewport({2, 1, 5}).x, 0.5f);

    Scenes::FindObject("Middle")->SetActive(false);
    EXPECT_THAT(Seen({0, 0, 5}), Shows(kBlack));
    // A colour set on one renderer's own material must leave the others of the batch as they were,
    // which the red tile shows.
    Scenes::FindObject("Right")->GetComponent<Renderer>()->OwnMaterial()->SetColor(kBlue);
    EXPECT_THAT(Seen({2, 1, 5}), Shows(kBlue));
    EXPECT_THAT(Seen({-2, 0, 5}), Shows(kRed));

    Scenes::FindObject("Left")->SetPosition({0, -2, 5});
    // A negative scale along one axis reverses the winding of the triangles, so without a
    // correction the tile would be culled as seen from behind.
    Scenes::FindObject("Left")->SetLocalScale({-1, 1, 1});
    EXPECT_THAT(Seen({-2, 0, 5}), Shows(kBlack));
    EXPECT_THAT(Seen({0, -2, 5}), Shows(kRed)) << "a mirrored object keeps its front";
}

TEST_F(Drawing, CopiesShareACallAndWhatIsBehindIsCulled) {
    stage.DefineTemplate("Tile", Tile("Tile", kZero, "#ffffff"));
    // Three copies stand before the camera and one behind it, at z = -5, hence three renderers in
    // the counts. The tint on the nearest copy must not cost a second draw call.
    for (const float z : {5.0f, 6.0f, 7.0f, -5.0f}) Instantiate(*Templates::Find("Tile"), {0, 0, z}, kIdentity);
    Scenes::Find<Renderer>()->tint = kGreen;
    EXPECT_THAT(Seen({0, 0, 5}), Shows(kGreen));
    EXPECT_EQ(Render::LastStats().renderers, 3);
    EXPECT_EQ(Render::LastStats().drawCalls, 1);
    EXPECT_FALSE(Scenes::FindAll<Renderer>().back()->IsVisible());
}

TEST_F(Drawing, GlassBlendsFarToNearAndEffectsComeBeforeOverlays) {
    // The nearer tile is added first, so drawing in order of creation would let the opaque blue
    // cover it. From far to near, half red over blue gives (0.5, 0, 0.5).
    stage.Add(Tile("Near", {0, 0, 3}, "#ff000080", "Glass"));
    stage.Add(Tile("Far", {0, 0, 4}, "#0000ffff", "Glass"));
    EXPECT_THAT(Seen({0, 0, 3}), Shows(Color{0.5f, 0, 0.5f}));

    // A table that swaps red and green.
    const auto table = std::make_shared<Texture>(4, 2);
    // Two 2 x 2 squares side by side, one for each value of blue. Red rises with the row and green
    // with the column, the reverse of a table that changes nothing. The (0.5, 0, 0.5) above
    // becomes (0, 0.5, 0.5), and the half red veil laid over that gives (0.5, 0.25, 0.25); the
    // veil put through the table would have come out green.
    for (int i = 0; i < 8; ++i) table->SetPixel(i % 4, i / 4, Color{float(i / 4), float(i % 2), float(i % 4 / 2)});
    camera.GetObject().AddComponent<DepthOfField>();
    camera.GetObject().AddComponent<ColorLookup>().table = table;
    Material veil(Shader::Find("Overlay"));
    veil.SetColor(kRed.WithAlpha(0.5f));
    camera.OnRendered.Subscribe(&stage, [&](Camera&) { Graphics::DrawOverlay(veil); });
    EXPECT_THAT(Seen({0, 0, 3}), Shows(Color{0.5f, 0.25f, 0.25f}));

    // What is drawn on top of the world, a panel before the eyes, is neither regraded nor blurred.
    veil.SetColor(kClear);
    // Had the table been applied to the panel, its green would have turned red.
    stage.Add(Tile("Panel", {1, 0, 3}, "#00ff00ff", "OnTop"));
    EXPECT_THAT(Seen({1, 0, 3}), Shows(kGreen));
}

TEST_F(Drawing, ASkinFollowsItsBonesAndBlendShapes) {
    // The mirrored half of the quad follows LeftHand, which starts far out of view at x = -40.
    // Moving that bone to -3 and raising the blend shape by 2 must bring it to (-3, 2, 5), while
    // the right half leaves (2, 0, 5) for (2, 2, 5).
    auto& skin = stage.Add<SkinnedMeshRenderer>(R"({"position": [0, 0, 5], "SkinnedMeshRenderer": {"material": "Unlit",
        "mesh": {"quad": [1, 1], "bone": "RightHand", "mirror": true, "blendShapes": {"Raised": {"position": [0, 2, 0]}}}},
        "children": [{"name": "RightHand", "position": [2, 0, 0]}, {"name": "LeftHand", "position": [-40, 0, 0]}]})");
    EXPECT_THAT(Seen({2, 0, 5}), Shows(kWhite));
    skin.GetObject().Find("LeftHand")->SetLocalPosition({-3, 0, 0});
    skin.SetBlendShapeWeight(0, 100.0f);
    EXPECT_THAT(Seen({-3, 2, 5}), Shows(kWhite));
    EXPECT_THAT(Seen({2, 0, 5}), Shows(kBlack));
}

TEST_F(Drawing, LevelOfDetailFollowsDistance) {
    Object& group = stage.Add(fmt::format(
        R"({{"position": [0, 0, 2], "children": [{}, {}], "LodGroup": {{"levels": [
            {{"screenHeight": 0.2, "renderers": ["Fine"]}}, {{"screenHeight": 0.05, "renderers": ["Coarse"]}}]}}}})",
        Tile("Fine", kZero, "#ff0000"), Tile("Coarse", kZero, "#00ff00")));
    // The height on the screen shrinks with distance: the group passes from its fine level to its
    // coarse one and at last below both limits, where nothing is drawn.
    for (const auto& [z, color] : {std::pair{2.0f, kRed}, {8.0f, kGreen}, {16.0f, kBlack}}) {
        group.SetPosition({0, 0, z});
        EXPECT_THAT(Seen({0, 0, z}), Shows(color));
    }

    // Twice the size at distance 16 looks as high as a unit tile at 8, where the coarse level was
    // shown. With the group then scaled by 3 it matches a unit tile at about 2.7, near enough for
    // the fine level.
    group.Find("Coarse")->SetLocalScale(Vec3(2.0f));
    group.GetComponent<LodGroup>()->RecalculateBounds();
    EXPECT_THAT(Seen({0, 0, 16}), Shows(kGreen)) << "it is measured by its largest level";
    group.SetLocalScale(Vec3(3.0f));
    EXPECT_THAT(Seen({0, 0, 16}), Shows(kRed));
}

TEST_F(Drawing, AFlareKeepsToTheLayersThatTheCameraSees) {
    camera.clear = Camera::Clear::Sky;
    stage.Add(R"({"position": [0, 0, 5], "layer": "Water", "Light": {"flareSize": 2}})");
    EXPECT_GT(Seen({0, 0, 5}).r, 0.1f);
    // With the light's layer masked out the same pixel turns black, so the brightness before came
    // from the flare and not from the sky.
    camera.cullingMask = ~LayerMask{Layer::Water};
    EXPECT_THAT(Seen({0, 0, 5}), Shows(kBlack));
}

TEST_F(Drawing, AModelShowsItsTextureUprightBesideItsPlainParts) {
    // A triangle whose texture coordinates are its x and y; the picture's first row is red and its second green.
    const float corners[] = {0, 0, 0, 0, 1, 0, 1, 0, 0};
    // Both meshes use the same three corners; the first has no texture and is shifted by 2. One
    // accessor serves as positions and as texture coordinates, so the height on the triangle is
    // also the row in the picture.
    Content::AddText(
        "meshes/Flag.gltf",
        fmt::format(R"({{"asset": {{"version": "2.0"}}, "scenes": [{{"nodes": [0, 1]}}],
        "nodes": [{{"mesh": 0, "translation": [2, 0, 0]}}, {{"mesh": 1}}],
        "meshes": [{{"primitives": [{{"attributes": {{"POSITION": 0}}}}]}},
                   {{"primitives": [{{"attributes": {{"POSITION": 0, "TEXCOORD_0": 0}}, "material": 0}}]}}],
        "materials": [{{"pbrMetallicRoughness": {{"baseColorTexture": {{"index": 0}}}}}}],
        "textures": [{{"source": 0, "sampler": 0}}], "samplers": [{{"magFilter": 9728}}],
        "images": [{{"uri": "data:image/png;base64,{}"}}],
        "accessors": [{{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}}],
        "bufferViews": [{{"buffer": 0, "byteLength": 36}}],
        "buffers": [{{"byteLength": 36, "uri": "data:application/octet-stream;base64,{}"}}]}})",
                    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAACCAIAAAAW4yFwAAAADklEQVR4nGP4zwAE/xkACP8B/0AhLC4AAAAASUVORK5CYII=",
                    ToBase64({reinterpret_cast<const char*>(corners), sizeof corners})));
    // White light from above and below lets the lit surfaces show their own colours.
    RenderSettings::Get().ambientAbove = RenderSettings::Get().ambientBelow = kWhite;
    stage.Add(R"({"position": [0, 0, 3], "MeshRenderer": {"mesh": "Flag.gltf"}})");
    // Import negates x, so the triangle extends to the left. Heights 0.2 and 0.65 fall in the
    // first and second half of the picture, and the plain part, moved to x = -2, is met at -2.2.
    EXPECT_THAT(Seen({-0.15f, 0.2f, 3}), Shows(kRed));
    EXPECT_THAT(Seen({-0.15f, 0.65f, 3}), Shows(kGreen));
    EXPECT_THAT(Seen({-2.2f, 0.2f, 3}), Shows(kWhite));
}

TEST_F(Drawing, APanoramaShowsTheFaceThatEachPointLooksOutTo) {
    // A strip of six faces, +X red, -X green and the rest blue, looked up from the middle of a tile.
    Texture strip(12, 2);
    // Each face is two pixels wide, so columns 0 and 1 are +X, 2 and 3 are -X, and the other eight
    // are blue.
    for (int x = 0; x < 12; ++x) {
        for (int y = 0; y < 2; ++y) strip.SetPixel(x, y, x < 2 ? kRed : x < 4 ? kGreen : kBlue);
    }
    const std::shared_ptr<CubeTexture> cube = CubeTexture::FromStrip(strip);
    ASSERT_TRUE(cube && cube->Size() == 2);
    EXPECT_FALSE(CubeTexture::FromStrip(Texture(11, 2))) << "a strip narrower than six faces";
    Content::AddText("materials/Panorama.json", R"({"shader": "Screenshot Cubemap"})");
    stage.Add<Renderer>(Tile("Panorama", {0, 0, 5}, "#ffffff", "Panorama")).OwnMaterial()->SetTexture("_Texture", cube);
    // The points lie right, left and above the tile's middle, so they look out to +X, -X and a
    // blue face.
    EXPECT_THAT(Seen({0.35f, 0, 5}), Shows(kRed));
    EXPECT_THAT(Seen({-0.35f, 0, 5}), Shows(kGreen));
    EXPECT_THAT(Seen({0, 0.35f, 5}), Shows(kBlue));
}

TEST_F(Drawing, EveryShaderCompilesAndABrokenOneNamesItsFile) {
    RenderTexture target(4, 4);
    const Texture source(4, 4);
    const auto use = [&](const std::string& name) {
        const Material material(Shader::Find(name));
        // Blitting with each pass in turn puts every one of them to use, not just the first.
        for (int i = 0; i < std::ssize(material.GetShader()->passes); ++i) Graphics::Blit(source, target, material, i);
    };
    for (const std::string& name : Content::List("shaders", ".json")) use(name);
    // Has to be checked before the broken shader is added, whose failure is expected in the log.
    EXPECT_THAT(stage.log.Lines(Log::Level::Error), testing::IsEmpty());

    Content::AddText("shaders/Bad.json", R"({"source": "bad.glsl"})");
    Content::AddText("shaders/bad.glsl", "tumbleweed");
    use("Bad");
    EXPECT_TRUE(stage.log.Contains("shaders/bad.glsl"));
}

TEST_F(Drawing, TheStreetIsLitUnderADarkerSky) {
    stage.DefineScene("Street", R"([{"template": "Town/Dusk"}, {"template": "Town/Street"},
        {"template": "Humanoid/Figure", "position": [1, 0, 4], "rotation": [0, 200, 0]}, {"template": "Effects/Tracer"}])");
    stage.Load("Street");
    camera.GetObject().SetPosition({0, 1.7f, 0});
    // The tracer flies past the camera at 1.5 a step, from z = -99 to 7.5, with a stage step after
    // each move so that what follows its motion can build up before the capture.
    for (int i = 0; i < 72; ++i, stage.Step())
        Scenes::FindObject("Tracer")->SetPosition({-1.5f, 1.4f, (i - 66) * 1.5f});
    const Color door = Seen({1.5f, 2.2f, 33}), sky = Seen({0, 60, 100});
    EXPECT_GT(door.r, 0.7f);
    EXPECT_GT(sky.b, sky.g);
    EXPECT_LT(sky.r, 0.5f);
    // The picture is saved only when the variable is set, for looking at by eye; the checks do not
    // depend on it.
    if (const char* path = std::getenv("QUILLHAVEN_PICTURE")) Render::SaveScreenshot(path);
}

}  // namespace
}  // namespace qh
