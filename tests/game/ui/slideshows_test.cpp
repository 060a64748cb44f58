#include "game/ui/slideshows.h"

#include "engine/render/material.h"
#include "engine/render/render.h"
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
    const std::shared_ptr<Material> material = show->OwnMaterial();
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetShader()->name, "Screenshot Texture");
    EXPECT_EQ(material->GetTexture("_Texture"), show->screenshots[0]);

    Tap(KeyCode::PageDown);
    EXPECT_EQ(show->CurrentIndex(), 2) << "back from the first is the last";
    EXPECT_EQ(material->GetShader()->name, "Screenshot Texture Blend");
    EXPECT_EQ(material->GetTexture("_Texture2"), show->screenshots[2]);
    stage.Run(0.25f);
    EXPECT_NEAR(material->GetFloat("_BlendFactor"), 0.5f, 0.05f);
    stage.Run(0.4f);
    EXPECT_EQ(material->GetShader()->name, "Screenshot Texture");
    EXPECT_EQ(material->GetTexture("_Texture"), show->screenshots[2]);
    Tap(KeyCode::PageUp);
    EXPECT_EQ(show->CurrentIndex(), 0) << "on from the last is the first";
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
    ASSERT_TRUE(player.WalkTo(board.Position() - board.Forward() * 1.8f));
    player.Face(show.Position());
    player.LookAt(show.Position());
    if (const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR")) {
        if (!Render::IsStarted()) Render::StartOffScreen();
        Render::SaveScreenshot(std::filesystem::path(folder) / "slideshow.png");
    }
    EXPECT_GT(Dot(board.Forward(), CameraTracker::forward()), 0.5f)
        << "the picture is read along the board's forward axis";
}

TEST(ControllerIndicators, FollowTheControllerThatTheirNameSays) {
    Stage stage;
    UIControllerIndicators& indicators = stage.Add<UIControllerIndicators>(R"({"UIControllerIndicators": {},
        "children": [{"name": "icon_left", "MeshRenderer": {"mesh": [{"box": [1, 1, 1]}]}},
                     {"name": "icon_Left", "MeshRenderer": {"mesh": [{"box": [1, 1, 1]}]}}]})");
    ASSERT_EQ(indicators.Icons().Count(), 2);
    EXPECT_EQ(indicators.Icons()[0].hand, 0);
    EXPECT_EQ(indicators.Icons()[1].hand, 1) << "the name is read as it is written";
    SimulatedDevices::Get().state[Controller::LeftRemote].tracked = true;
    stage.Step(2);
    EXPECT_EQ(indicators.Icons()[0].material->GetColor(), indicators.trackedColor);
    EXPECT_EQ(indicators.Icons()[1].material->GetColor(), indicators.notTrackedColor);
}

}  // namespace
}  // namespace qh
