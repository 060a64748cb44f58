#include "game/app/game_manager.h"

#include "engine/base/files.h"
#include "engine/scene/frame.h"
#include "game/app/profile/save_game.h"
#include "game/core/pools/object_pool.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

using SoundLevel = PlayerProfile::SoundLevel;

class Manager : public testing::Test {
protected:
    GameManager& BootToHub() {
        stage.Load("startup");
        EXPECT_TRUE(stage.RunUntil(GameManager::IsTownLoaded));
        stage.Step();
        return *GameManager::Instance();
    }

    /// A flow that runs until it is stopped.
    ActionFlow& Panel() { return stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": ["WaitForBool"]}})"); }

    Stage stage;
};

TEST_F(Manager, OneSurvivesEverySceneAndTakesItsValues) {
    stage.DefineTemplate("Keg", "{}");
    stage.DefineScene("Mine", R"([{"template": "__Game__", "overrides": {"GameManager": {"GameManager": {
        "respawnTimeSecs": 3, "inactivitySeconds": 1}}}},
        {"ObjectPool": {"objectCaches": [{"template": "@Keg", "cacheSize": 1}]}}])");
    GameManager& manager = BootToHub();
    manager.StopTime();
    GameManager::LoadLevel("MINE");
    ASSERT_TRUE(stage.RunUntil([] { return GameManager::CurrentSceneName() == "mine"; }));

    EXPECT_EQ(Scenes::FindAll<GameManager>().size(), 1u);
    EXPECT_FALSE(GameManager::IsTownLoaded());
    EXPECT_EQ(Time::Scale(), 1.0f);
    EXPECT_EQ(manager.respawnTimeSecs, 3.0f);
    EXPECT_EQ(manager.inactivitySeconds, 90.0f);

    const Ref<Object> keg = ObjectPool::Instantiate(Templates::Find("Keg"), kZero, kIdentity);
    GameManager::EnableLoadingCamera(false);  // as a fader would
    GameManager::LoadLevel("nowhere");
    EXPECT_TRUE(keg->IsActive() && !GameManager::IsLoadingCameraEnabled()) << "an unknown scene changes nothing";
    GameManager::LoadLevel("townhub");
    EXPECT_FALSE(keg->IsActive());
}

TEST_F(Manager, AppliesAndRepairsTheSavedOptions) {
    PlayerProfile saved;
    saved.SetSelectedCharacter(PlayerProfile::Character::Widow);
    saved.SetSoundLevel(SoundLevel::Music, 10);
    saved.snapTurnIncrement = 25.0f;
    saved.moveSpeedScalar = 0.0f;
    saved.rightHandDominant = false;
    SaveGame::Save(saved, false);
    BootToHub();

    EXPECT_EQ(GameManager::UserProfile()->GetSelectedCharacter(), PlayerProfile::Character::Widow);
    EXPECT_NEAR(Mixer::Parameter("musicVolume"), -32.0f, 0.01f);
    EXPECT_EQ(GameManager::SnapTurnIncrement(), 30.0f);
    EXPECT_EQ(GameManager::MoveSpeedScalar(), 0.1f);
    EXPECT_TRUE(GameManager::IsLocomotionOnRightHand());
}

TEST_F(Manager, SavesAndQuitsEvenWhileTimeStandsStill) {
    GameManager& manager = BootToHub();
    manager.SaveGameState();
    GameManager::SetSoundLevel(SoundLevel::Sounds, 120, true);
    GameManager::SetSoundLevel(SoundLevel::Voip, 25, true);
    manager.StopTime();
    GameManager::QuitGame();
    EXPECT_TRUE(stage.RunUntil(Application::IsQuitRequested, 1.5f));
    EXPECT_EQ(SaveGame::Load(false)->GetSoundLevel(SoundLevel::Voip), 25);
    EXPECT_TRUE(Files::Exists(Files::DataDir() / "PlayerProfile.bak"));
}

TEST_F(Manager, NeverWritesOverASaveThatItCouldNotOpen) {
    const Files::Path file = Files::DataDir() / "PlayerProfile.qzx";
    std::filesystem::create_directory(file);
    GameManager& manager = BootToHub();
    std::filesystem::remove(file);
    manager.SaveGameState();
    EXPECT_FALSE(Files::Exists(file));
}

TEST_F(Manager, PanelsHideThoseOfNoHigherPriority) {
    GameManager& manager = BootToHub();
    ActionFlow &low = Panel(), &same = Panel(), &high = Panel(), &pause = Panel();
    manager.RegisterUI({"low", low, 1}, false, false, false);
    manager.RegisterUI({"same", same, 2}, false, false, false);
    manager.RegisterUI({"high", high, 3}, false, false, false);
    manager.RegisterUI({"Pause", pause, 9}, false, false, false);

    manager.RegisterUI({"new", Panel(), 2}, true, false, false);
    EXPECT_TRUE(low.IsRunning() && same.IsRunning() && !high.IsRunning() && !pause.IsRunning());
    manager.RegisterUI({"newer", Panel(), 0}, false, true, false);
    EXPECT_TRUE(!high.IsRunning() && pause.IsRunning());
}

TEST_F(Manager, EasesTheTimeScaleOnRealTime) {
    BootToHub().ChangeTimeScale(0.0f, false);
    stage.Run(0.25f);
    EXPECT_NEAR(Time::Scale(), 0.5f, 0.01f);
    stage.Run(0.3f);
    EXPECT_EQ(Time::Scale(), 0.0f);
}

TEST_F(Manager, CommandsFailOnBadArguments) {
    BootToHub();
    EXPECT_TRUE(Console::Run("chromatic_aberration_correction on"));
    EXPECT_FALSE(Console::Run("chromatic_aberration_correction on off"));
    EXPECT_FALSE(Console::Run("enable_game_timeout true"));
    Console::Run("force_casual_mode 1");
    EXPECT_TRUE(GameManager::EnableCasualMode());
}

}  // namespace
}  // namespace qh
