/*
 * Works the hub's settings board as a player would and checks that each choice takes effect at
 * once and is saved on leaving. The fixture boots the stage and finds the menu; StepUp brings the
 * player to the board, which makes it usable, and Choose and Drag then aim the right controller's
 * laser at a part and pull the trigger. Results are read from the live profile, the mixer and the
 * shown texts, and in the end from a freshly loaded save. Further tests cover a saved turn of
 * zero, the mouse at a desk and the search for the nearest step.
 */
#include "game/ui/menus/ui_settings_menu.h"

#include "engine/audio/mixer.h"
#include "engine/physics/collider.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/app/profile/save_game.h"
#include "game/hands/hand_controller.h"
#include "support/desk.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

constexpr Controller kRight = Controller::Right;

/// A player at the hub's settings board, who points the right controller's laser at its parts.
class TheSettingsMenu : public testing::Test {
protected:
    TheSettingsMenu() {
        stage.Boot();
        // The tests read the profile through GameManager, so it has to be there as well as the
        // town that holds the board.
        EXPECT_TRUE(stage.RunUntil([] { return GameManager::IsTownLoaded() && GameManager::UserProfile(); }, 30.0f));
        stage.Run(2.0f);
        menu = Scenes::FindObject("SettingsMenu")->GetComponent<UISettingsMenu>();
    }

    Ref<Object> Part(std::string_view path) const { return menu->GetObject().Find(fmt::format("parent/{}", path)); }
    void StepUp() {
        // The reader's side of the board lies against its forward axis. A failed assertion here
        // leaves only this helper and not the test, which is why the tests check ShowingController
        // after the call.
        ASSERT_TRUE(player.WalkTo(menu->Position() - menu->Forward() * 1.0f));
        player.Face(menu->Position() + Vec3(0.0f, 1.5f, 0.0f));
        player.Wait(1.0f);
    }
    void Choose(std::string_view path) {
        player.Aim(kRight, Part(fmt::format("{}/trigger", path))->Position());
        player.Pull(kRight);
        player.Wait(0.1f);
    }
    /// Holds the trigger on the slider at that fraction of its length, and lets go. Gives the fraction at which the
    /// laser meets it.
    float Drag(std::string_view path, float fraction) {
        const Vec3 left = Part(fmt::format("{}/end_left", path))->Position();
        const Vec3 right = Part(fmt::format("{}/end_right", path))->Position();
        player.Aim(kRight, Lerp(left, right, fraction));
        const Ref<Collider> collider = Part(path)->GetComponent<Collider>();
        const auto pointing = HandController::PointingAt(HandSelect::Right, collider);
        // Only x is compared, so the slider has to extend along the world's x axis. With ends at x
        // 1 and 3, a hit at 1.84 gives 0.42. A laser that misses gives -1, outside the range of
        // real fractions.
        const float along =
            pointing ? InverseLerp(left.x, right.x, collider->ClosestPoint(pointing->position).x) : -1.0f;
        player.State()[kRight].trigger = 1.0f;
        player.Wait(0.2f);
        player.State()[kRight].trigger = 0.0f;
        player.Wait(0.1f);
        return along;
    }
    std::string Text(std::string_view path) const { return Part(path)->GetComponent<TextMesh>()->Text(); }

    Stage stage;
    Player player;
    Ref<UISettingsMenu> menu;
};

TEST_F(TheSettingsMenu, ActsOnEachChoiceAtOnceAndSavesThemAllAsThePlayerWalksAway) {
    ASSERT_TRUE(menu);
    StepUp();
    ASSERT_TRUE(menu->ShowingController()) << "a player who stands at the board can work it";
    EXPECT_TRUE(HandController::ControllersVisible());
    EXPECT_TRUE(GameManager::InhibitPausing);

    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    // The language arrow names its trigger "trigger_right", so Choose, which appends "/trigger",
    // cannot reach it.
    player.Aim(kRight, Part("options/language/right_button/trigger_right")->Position());
    player.Pull(kRight);
    EXPECT_EQ(profile->languageCode, "de") << "the next language";

    Choose("tabs/volume");
    EXPECT_EQ(menu->CurrentPage(), UISettingsMenu::Pages::Volume);
    const float along = Drag("volume/music", 0.42f);
    // The level is worked out from where the laser really met the slider, which may be slightly
    // off the 0.42 asked for. At exactly 0.42, 8.4 steps of 0.05 round to 8, giving 0.4 and a
    // level of 40.
    const int level = FloorToInt(Round(along / 0.05f) * 0.05f * 100.0f);
    EXPECT_EQ(profile->GetSoundLevel(PlayerProfile::SoundLevel::Music), level) << "to a step of 5, of " << along;
    EXPECT_EQ(Text("volume/music/text_value"), std::to_string(level));
    // Read before the second drag, so that the two loudness values can be compared; that drag to
    // 0.9 is also what the saved level of 90 comes from.
    const float music = Mixer::Parameter("musicVolume");
    Drag("volume/music", 0.9f);
    EXPECT_LT(music, Mixer::Parameter("musicVolume")) << "the music is louder at once";

    Choose("tabs/controls");
    EXPECT_EQ(Text("controls/mode/tooltip_text"), "Mit dem Stick gehen") << "in the language just chosen";
    Choose("controls/hand/left_hand");
    EXPECT_EQ(GameManager::DominantHand(), HandID::Left) << "the left hand leads at once";
    // The right controller goes on working the board although the left hand now leads.
    Drag("controls/snap_turn", 0.25f);
    EXPECT_EQ(GameManager::SnapTurnIncrement(), 15.0f);
    EXPECT_EQ(Text("controls/snap_turn/text_value"), "15");
    Choose("controls/smooth_turning");
    EXPECT_TRUE(profile->enableSmoothTurning);
    Drag("controls/turn_rate", 0.30f);
    EXPECT_EQ(profile->smoothTurnRate, 120.0f) << "the nearest stop, rounded, and the nearest rate";
    // The left end of this slider is a tenth of the speed, not a standstill.
    Drag("controls/speed_group/speed", 0.0f);
    EXPECT_EQ(profile->moveSpeedScalar, 0.1f);
    EXPECT_EQ(Text("controls/speed_group/speed/text_value"), "10%");
    Choose("controls/smooth_turning");
    if (const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR")) {
        if (!Render::IsStarted()) Render::StartOffScreen();
        Render::SaveScreenshot(std::filesystem::path(folder) / "settings_menu.png");
    }

    // The stick under the left thumb turns now, and the walk is at a tenth of the speed: the player steps away.
    player.StepTo(menu->Position() - menu->Forward() * 5.0f);
    player.Wait(1.0f);
    EXPECT_FALSE(menu->ShowingController());
    EXPECT_FALSE(HandController::ControllersVisible()) << "the hands come back";
    // Loaded afresh from the save, not taken from the live profile, so these checks fail if
    // leaving the board did not write the choices.
    const std::shared_ptr<PlayerProfile> saved = SaveGame::Load(false);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetSoundLevel(PlayerProfile::SoundLevel::Music), 90);
    EXPECT_FALSE(saved->rightHandDominant);
    EXPECT_EQ(saved->snapTurnIncrement, 15.0f);
    EXPECT_EQ(saved->moveSpeedScalar, 0.1f);
}

TEST(TheSavedSnapTurn, KeepsNoTurnAtAllWhichTheMenuOffers) {
    Stage stage;
    PlayerProfile saved;
    // Zero is a valid choice and must not be read as "unset" and replaced by a default. It is
    // saved before Boot so that it is already there when the game loads the profile.
    saved.snapTurnIncrement = 0.0f;
    SaveGame::Save(saved, false);
    stage.Boot();
    ASSERT_TRUE(stage.RunUntil([] { return GameManager::IsTownLoaded() && GameManager::UserProfile(); }, 30.0f));
    EXPECT_EQ(GameManager::SnapTurnIncrement(), 0.0f);
}

TEST_F(TheSettingsMenu, IsWorkedWithTheMouseAtADesk) {
    StepUp();
    ASSERT_TRUE(menu->ShowingController());
    Desk desk{stage, player};
    desk.Run(0.5f);
    desk.LookAt(Part("tabs/volume/trigger")->Position());
    desk.Tap(KeyCode::MouseLeft, 0.3f);
    EXPECT_EQ(menu->CurrentPage(), UISettingsMenu::Pages::Volume) << "a left click is the right trigger";
    desk.LookAt(Part("volume/sounds/end_left")->Position());
    desk.input.Press(KeyCode::MouseLeft);
    // Frames have to run between press and release, or the menu would never see the button held.
    desk.Run(0.3f);
    desk.input.Release(KeyCode::MouseLeft);
    desk.Run(0.2f);
    // Levels move in steps of 5, so the limit of 10 allows for a gaze that lands up to two steps
    // inside the quiet end.
    EXPECT_LE(GameManager::UserProfile()->GetSoundLevel(PlayerProfile::SoundLevel::Sounds), 10)
        << "dragged to the quiet end";
}

TEST(SettingsMenuSteps, FindTheNearestValueAndTheFirstOnATie) {
    const std::array values{0.0f, 0.5f, 1.0f};
    // 0.26 is 0.24 away from 0.5 and 0.26 away from 0, so 0.5 wins; 0.25 is equally far from both,
    // and the earlier entry is kept. With no values to choose from, the input comes back
    // unchanged.
    EXPECT_EQ(UISettingsMenu::FindNearest(0.26f, values), 0.5f);
    EXPECT_EQ(UISettingsMenu::FindNearest(0.25f, values), 0.0f);
    EXPECT_EQ(UISettingsMenu::FindNearest(0.3f, {}), 0.3f);
}

}  // namespace
}  // namespace qh
