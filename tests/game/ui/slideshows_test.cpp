/*
 * Checks the slideshows and the controller icons by reading their materials. The texture show is
 * stepped with single key presses and followed through its fade, in which the same material
 * changes to a blending shader and back. The streaming show has to build a cube texture from image
 * strips over many frames and keep it when a later strip is short or missing. The last tests view
 * the hub's own slideshow from where a player stands, and match two icons to their controllers by
 * name.
 */
#include "game/ui/slideshows.h"

#include "engine/base/system/files.h"
#include "engine/render/assets/material.h"
#include "engine/render/assets/shader.h"
#include "engine/render/render.h"
#include "engine/scene/loading/content.h"
#include "engine/window/keys.h"
#include "engine/xr/simulated_devices.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/presentation/camera/camera_tracker.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

/// A slideshow of three painted pictures, and the key presses that step it.
class ATextureSlideshow : public testing::Test {
protected:
    ATextureSlideshow() {
        show = &stage.Add<TextureSlideshow>(R"({"MeshRenderer": {"mesh": [{"quad": [1, 1]}]},
            "TextureSlideshow": {"blendTime": 0.5, "screenshots": [{"size": 4, "up": [[0, "#ff0000"], [1, "#ff0000"]]},
              {"size": 4, "up": [[0, "#00ff00"], [1, "#00ff00"]]}, {"size": 4, "up": [[0, "#0000ff"], [1, "#0000ff"]]}]}})");
    }
    void Tap(KeyCode key) {
        // The key is down for exactly one step. The empty input fed afterwards releases it, so
        // later frames do not see it held.
        DeskInput input;
        input.Press(key);
        Keys::Feed(input);
        stage.Step();
        Keys::Feed(DeskInput{});
    }

    Stage stage;
    Ref<TextureSlideshow> show;
};

TEST_F(ATextureSlideshow, StepsRoundBothWaysAndFadesToEachPicture) {
    // The shader is swapped on this one material, so the pointer taken here serves for all the
    // checks below.
    const std::shared_ptr<Material> material = show->OwnMaterial();
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetShader()->name, "Screenshot Texture");
    EXPECT_EQ(material->GetTexture("_Texture"), show->screenshots[0]);

    Tap(KeyCode::PageDown);
    EXPECT_EQ(show->CurrentIndex(), 2) << "back from the first is the last";
    EXPECT_EQ(material->GetShader()->name, "Screenshot Texture Blend");
    EXPECT_EQ(material->GetTexture("_Texture2"), show->screenshots[2]);
    // Half of the blend time of 0.5 s gives a factor of 0.5. The further 0.4 s makes 0.65 s in
    // all, so the fade is over: the plain shader is back and the new picture has moved from
    // _Texture2 to _Texture.
    stage.Run(0.25f);
    EXPECT_NEAR(material->GetFloat("_BlendFactor"), 0.5f, 0.05f);
    stage.Run(0.4f);
    EXPECT_EQ(material->GetShader()->name, "Screenshot Texture");
    EXPECT_EQ(material->GetTexture("_Texture"), show->screenshots[2]);
    Tap(KeyCode::PageUp);
    EXPECT_EQ(show->CurrentIndex(), 0) << "on from the last is the first";
}

/// A strip of faces two pixels square in the streaming-assets folder, the first red and the others blue.
void AddStrip(std::string_view name, int faces) {
    Texture strip(faces * 2, 2);
    // The faces lie side by side, so the two columns with x below 2 are the first face; six faces
    // make a strip of 12 by 2 pixels.
    for (int x = 0; x < faces * 2; ++x) {
        for (int y = 0; y < 2; ++y) strip.SetPixel(x, y, x < 2 ? kRed : kBlue);
    }
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / name;
    ASSERT_TRUE(strip.SavePng(file));
    // Registered under "streaming/" plus the name, while the show's urls give the bare name.
    Content::AddText(fmt::format("streaming/{}", name), *Files::Read(file));
}

TEST(AStreamingSlideshow, MakesAPanoramaOfEachStripAFaceAFrameAndKeepsItsPictureWhenOneFails) {
    Stage stage;
    AddStrip("whole.png", 6);
    AddStrip("short.png", 5);
    Slideshow& cubes = stage.Add<Slideshow>(R"({"MeshRenderer": {"mesh": [{"quad": [1, 1]}]}, "Slideshow": {}})");
    const Ref<StreamingSlideshow> show = stage.Add<StreamingSlideshow>(
        R"({"MeshRenderer": {"mesh": [{"quad": [1, 1]}]},
            "StreamingSlideshow": {"blendTime": 0.1, "urls": ["whole.png", "short.png", "missing.png"]}})");
    const std::shared_ptr<Material> material = show->OwnMaterial();
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetShader()->name, "Screenshot Cubemap");
    EXPECT_EQ(cubes.OwnMaterial()->GetShader()->name, "Screenshot Cubemap");
    // Six faces, each taking one frame to read and one to write, use up these 12 steps, so no
    // second texture is set yet. The 0.3 s that follows leaves room for the blend of 0.1 s.
    stage.Step(12);
    EXPECT_FALSE(material->GetTexture("_Texture2")) << "a face is read and written a frame each";
    stage.Run(0.3f);
    const auto cube = std::dynamic_pointer_cast<CubeTexture>(material->GetTexture("_Texture"));
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->Size(), 2);
    EXPECT_EQ(cube->GetPixel(1, 1), kRed) << "+X, the first face";
    // The cube keeps its faces stacked in y, 2 pixels each: the sixth begins at 5 * 2 = 10, so y =
    // 11 is its second row.
    EXPECT_EQ(cube->GetPixel(1, 11), kBlue) << "-Z, the last";

    // Step 1 reaches the strip of five faces and step 2 the missing one. The index moves on even
    // though the picture fails, and the texture must remain the very same cube object.
    for (const int step : {1, 2}) {
        DeskInput input;
        input.Press(KeyCode::PageUp);
        Keys::Feed(input);
        stage.Step();
        Keys::Feed(DeskInput{});
        stage.Run(0.5f);
        EXPECT_EQ(show->CurrentIndex(), step);
        EXPECT_EQ(material->GetTexture("_Texture"), cube) << "a short strip, or none, leaves the panorama shown";
    }
}

TEST(TheHubsSlideshow, ShowsItsFirstPictureToAPlayerBeforeIt) {
    Stage stage;
    stage.Boot();
    ASSERT_TRUE(
        stage.RunUntil([] { return GameManager::IsTownLoaded() && AvatarPlayer::LocalPlayerHasSpawned(); }, 30.0f));
    const Object& board = *Scenes::FindObject("Slideshow");
    const TextureSlideshow& show = *Scenes::FindObject("Slideshow/Picture")->GetComponent<TextureSlideshow>();
    EXPECT_EQ(show.OwnMaterial()->GetTexture("_Texture"), show.screenshots.front());
    Player player;
    // The player stands on the side from which the board is read, 1.8 back against its forward
    // axis.
    ASSERT_TRUE(player.WalkTo(board.Position() - board.Forward() * 1.8f));
    player.Face(show.Position());
    player.LookAt(show.Position());
    if (const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR")) {
        if (!Render::IsStarted()) Render::StartOffScreen();
        Render::SaveScreenshot(std::filesystem::path(folder) / "slideshow.png");
    }
    // Above 0.5 means that the camera looks within 60 degrees of the board's forward axis; from
    // behind the board the value would be negative.
    EXPECT_GT(Dot(board.Forward(), CameraTracker::forward()), 0.5f)
        << "the picture is read along the board's forward axis";
}

TEST(ControllerIndicators, FollowTheControllerThatTheirNameSays) {
    Stage stage;
    // The two names differ only in the case of one letter, yet the lower-case one gives hand 0 and
    // the capital gives hand 1, so renaming an icon can change the controller it follows.
    UIControllerIndicators& indicators = stage.Add<UIControllerIndicators>(R"({"UIControllerIndicators": {},
        "children": [{"name": "icon_left", "MeshRenderer": {"mesh": [{"box": [1, 1, 1]}]}},
                     {"name": "icon_Left", "MeshRenderer": {"mesh": [{"box": [1, 1, 1]}]}}]})");
    ASSERT_EQ(indicators.Icons().Count(), 2);
    EXPECT_EQ(indicators.Icons()[0].hand, 0);
    EXPECT_EQ(indicators.Icons()[1].hand, 1) << "the name is read as it is written";
    // Only the right controller loses tracking, so only the icon of hand 1 may change colour.
    SimulatedDevices::Get().state[Controller::Right].tracked = false;
    stage.Step(2);
    EXPECT_EQ(indicators.Icons()[0].material->GetColor(), indicators.trackedColor);
    EXPECT_EQ(indicators.Icons()[1].material->GetColor(), indicators.notTrackedColor);
}

}  // namespace
}  // namespace qh
