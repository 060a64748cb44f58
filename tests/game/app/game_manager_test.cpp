/*
 * Drives the game manager through scene loads, saved options, notices, panels, input, network
 * messages and console commands, and checks its state, the log and the files it leaves. Many tests
 * boot the real game as far as the hub; others add a bare manager to an empty stage, where only
 * the fields under test are set. Whatever the manager reads while booting, such as a saved profile
 * or a configuration file, has to be written before BootToHub is called. Much of the state is
 * static and reached through GameManager itself, so a value set by one call is seen by the later
 * steps of the same test.
 */
#include "game/app/game_manager.h"

#include "engine/audio/audio.h"
#include "engine/audio/sound.h"
#include "engine/base/system/files.h"
#include "engine/net/network.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/frame.h"
#include "engine/synth/synth.h"
#include "engine/terms/terms.h"
#include "engine/xr/headset.h"
#include "game/app/profile/save_game.h"
#include "game/avatar/auto_player.h"
#include "game/core/pools/object_pool.h"
#include "game/match/game_mode.h"
#include "game/match/game_variables_manager.h"
#include "game/net/net_manager.h"
#include "game/net/voice/ui_voice_chat_menu.h"
#include "game/presentation/screen/screen_fader.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

using SoundLevel = PlayerProfile::SoundLevel;

class Manager : public testing::Test {
protected:
    // The wait is checked with EXPECT because ASSERT can't be used in a function that returns a
    // value. A failed boot therefore doesn't stop here, and the instance is dereferenced all the
    // same.
    GameManager& BootToHub() {
        stage.Boot();
        EXPECT_TRUE(stage.RunUntil(GameManager::IsTownLoaded));
        stage.Step();
        return *GameManager::Instance();
    }

    // A notice's own object is found whether it is showing or not; it is the child named "parent"
    // that is switched on and off. Neither lookup is checked, so the name must be that of an
    // existing notice.
    static bool IsShowing(std::string_view notice) {
        return GameManager::Instance()->pauseMenuObject->Find(notice)->Find("parent")->IsActive();
    }

    /// A flow that runs until it is stopped.
    ActionFlow& Panel() { return stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": ["WaitForBool"]}})"); }

    Stage stage;
};

TEST_F(Manager, OneSurvivesEverySceneAndTakesItsValues) {
    stage.DefineTemplate("Keg", "{}");
    // The new scene brings a manager of its own with two values. The surviving manager takes over
    // the respawn time of 3 but not the inactivity limit, which stays at 90 instead of becoming 1.
    stage.DefineScene("Mine", R"([{"template": "__Game__", "overrides": {"GameManager": {"GameManager": {
        "respawnTimeSecs": 3, "inactivitySeconds": 1}}}},
        {"ObjectPool": {"objectCaches": [{"template": "@Keg", "cacheSize": 1}]}}])");
    GameManager& manager = BootToHub();
    // Time is stopped first so that the scale of 1 after the load shows that loading sets it going
    // again. The scene is asked for in capitals to show that case doesn't matter, and its current
    // name reads in lower case.
    manager.StopTime();
    GameManager::LoadLevel("MINE");
    ASSERT_TRUE(stage.RunUntil([] { return GameManager::CurrentSceneName() == "mine"; }));

    EXPECT_EQ(Scenes::FindAll<GameManager>().size(), 1u);
    EXPECT_FALSE(GameManager::IsTownLoaded());
    EXPECT_EQ(Time::Scale(), 1.0f);
    EXPECT_EQ(manager.respawnTimeSecs, 3.0f);
    EXPECT_EQ(manager.inactivitySeconds, 90.0f);

    // The keg comes from the pool and is in use when both loads are asked for. The unknown scene
    // leaves it active, while the hub switches it off within the call, with no step in between.
    const Ref<Object> keg = ObjectPool::Instantiate(Templates::Find("Keg"), kZero, kIdentity);
    GameManager::EnableLoadingCamera(false);  // as a fader would
    GameManager::LoadLevel("nowhere");
    EXPECT_TRUE(keg->IsActive() && !GameManager::IsLoadingCameraEnabled()) << "an unknown scene changes nothing";
    GameManager::LoadLevel("townhub");
    EXPECT_FALSE(keg->IsActive());
}

TEST_F(Manager, AppliesAndRepairsTheSavedOptions) {
    // The profile is saved before the boot, when the manager reads it. Two values come back
    // repaired: a snap turn of 25 becomes 30, and a speed of 0, which would leave the player
    // unable to move, becomes 0.1. Turning off right-hand dominance puts locomotion on the right
    // hand.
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

TEST_F(Manager, TheSavedLanguageWinsOverTheSystemsLateAnswer) {
    Content::AddText("terms/languages.json", R"({"en": "English", "fr": "French", "de": "German"})");
    // French is in the list of languages too, so it isn't turned down for being unknown; it loses
    // because the profile already names German.
    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    PlayerProfile saved;
    saved.languageCode = "de";
    SaveGame::Save(saved, false);
    BootToHub();
    EXPECT_TRUE(stage.log.Contains("Ignoring platform language"));
    EXPECT_EQ(Terms::Current().code, "de");
}

TEST_F(Manager, SavesAndQuitsEvenWhileTimeStandsStill) {
    GameManager& manager = BootToHub();
    // This earlier save means that the one made on quitting finds a file already there, and a .bak
    // file is expected afterwards.
    manager.SaveGameState();
    GameManager::SetSoundLevel(SoundLevel::Sounds, 120, true);
    GameManager::SetSoundLevel(SoundLevel::Voip, 25, true);
    // With time stopped, a delay counted in game time would not run out, so quitting within 1.5 s
    // shows that it doesn't wait on the game clock.
    manager.StopTime();
    GameManager::QuitGame();
    EXPECT_TRUE(stage.RunUntil(Application::IsQuitRequested, 1.5f));
    EXPECT_EQ(SaveGame::Load(false)->GetSoundLevel(SoundLevel::Voip), 25);
    EXPECT_TRUE(Files::Exists(Files::DataDir() / "PlayerProfile.bak"));
}

TEST_F(Manager, SavesWhenTheApplicationIsPutAside) {
    // Loading may give a null pointer when there is no save; -1 stands for that and can't be
    // mistaken for one of the levels set here.
    const auto savedVoip = [] {
        const std::shared_ptr<PlayerProfile> saved = SaveGame::Load(false);
        return saved ? saved->GetSoundLevel(SoundLevel::Voip) : -1;
    };
    BootToHub();
    GameManager::SetSoundLevel(SoundLevel::Voip, 25, true);
    Application::SetPaused(true);
    stage.Step();
    EXPECT_EQ(savedVoip(), 25);
    // The level differs from the saved 25, so a save made on resuming would show up as 40.
    GameManager::SetSoundLevel(SoundLevel::Voip, 40, true);
    Application::SetPaused(false);
    stage.Step();
    EXPECT_EQ(savedVoip(), 25) << "resuming saves nothing";
}

TEST_F(Manager, NeverWritesOverASaveThatItCouldNotOpen) {
    const Files::Path file = Files::DataDir() / "PlayerProfile.qzx";
    // A directory under the save's name makes a path that exists but can't be read as a file. It
    // is removed before the save is asked for, so the disk no longer stands in the way: only the
    // failure that the manager remembers from booting keeps it from writing.
    std::filesystem::create_directory(file);
    GameManager& manager = BootToHub();
    std::filesystem::remove(file);
    manager.SaveGameState();
    EXPECT_FALSE(Files::Exists(file));
}

TEST_F(Manager, PanelsHideThoseOfNoHigherPriority) {
    GameManager& manager = BootToHub();
    ActionFlow &low = Panel(), &same = Panel(), &high = Panel(), &pause = Panel();
    // The flow given with a panel is the one that runs when the panel is hidden, so IsRunning
    // tells which panels were hidden. These four registrations have their flags off and hide
    // nothing.
    manager.RegisterUI({"low", low, 1}, false, false, false);
    manager.RegisterUI({"same", same, 2}, false, false, false);
    manager.RegisterUI({"high", high, 3}, false, false, false);
    manager.RegisterUI({"Pause", pause, 9}, false, false, false);

    // With the first flag set, a panel of priority 2 hides those of 1 and 2 but leaves 3 and 9
    // alone.
    manager.RegisterUI({"new", Panel(), 2}, true, false, false);
    EXPECT_TRUE(low.IsRunning() && same.IsRunning() && !high.IsRunning() && !pause.IsRunning());
    // The second flag reaches the panel named "Pause" whatever the priorities are: 0 hides 9 here,
    // while the panel of priority 3 stays up.
    manager.RegisterUI({"newer", Panel(), 0}, false, true, false);
    EXPECT_TRUE(!high.IsRunning() && pause.IsRunning());
}

TEST_F(Manager, APanelThatHasGoneIsForgottenAtTheNextUnregistration) {
    GameManager& manager = BootToHub();
    // One object carries both flows. Only "hide" is registered; "show" is found by its name on the
    // same object when hidden panels are brought back.
    Object& kept = stage.Add(R"({"ActionFlow#hide": {"actionName": "hide", "nodes": ["WaitForBool"]},
        "ActionFlow#show": {"actionName": "show", "nodes": ["WaitForBool"]}})");
    const Ref<ActionFlow> hideKept = ActionFlow::Find(kept, "hide");
    ActionFlow &gone = Panel(), &other = Panel();
    manager.RegisterUI({"kept", hideKept, 1}, false, false, false);
    manager.RegisterUI({"gone", gone, 1}, false, false, false);
    manager.RegisterUI({"other", other, 1}, false, false, false);
    // Destruction is followed by a step so that the panel is really gone when the list is next
    // gone through. Unregistering then has one dead entry and one requested entry to drop, and
    // must keep the third.
    Destroy(gone.GetObject());
    stage.Step();
    manager.UnregisterUI(other);

    manager.RegisterUI({"new", Panel(), 1}, true, false, false);
    EXPECT_TRUE(hideKept->IsRunning());
    manager.ReshowHiddenUI();
    EXPECT_TRUE(ActionFlow::Find(kept, "show")->IsRunning()) << "the panel that was hidden comes back";
}

TEST_F(Manager, TroubleAndADepartureEachStartTheirNotice) {
    // Called before there is an instance, this only writes to the log. It isn't kept for later
    // either: after the boot the notice for a lost connection isn't running.
    GameManager::ConnectionLost(DisconnectCause::ServerTimeout);
    EXPECT_TRUE(stage.log.Contains("[GameManager] ConnectionLost: ServerTimeout")) << "without a manager";
    GameManager& manager = BootToHub();
    const auto isRunning = [&](std::string_view notice) {
        return manager.pauseMenuObject->Find(notice)->GetComponent<ActionFlow>()->IsRunning();
    };
    GameManager::HandControllersLost();
    GameManager::ConnectionTimeout();
    EXPECT_TRUE(isRunning("ControllersLost") && isRunning("ConnectionTimeout") && !isRunning("ConnectionLost"));

    // The event may come without a player; no notice starts then, as there is no name to show.
    manager.OnPlayerDisconnectedEvent(nullptr);
    EXPECT_FALSE(isRunning("PlayerDisconnected"));
    NetPlayer& leaver = Network::LocalPlayer();
    Network::Client().SetNickname("Lone Rider");
    manager.OnPlayerDisconnectedEvent(&leaver);
    EXPECT_TRUE(isRunning("PlayerDisconnected"));
    EXPECT_EQ(GameVariablesManager::DisconnectedPlayer(), leaver.Nickname());
}

TEST_F(Manager, PlayersWhoJoinTogetherMakeOneSound) {
    // The bell is longer than the 0.6 s that the joins span, so a new emitter can't be put down to
    // the first sound having ended.
    Content::AddText("sounds/test/bell.wav", synth::EncodeWav(std::vector<float>(Audio::kSampleRate * 2, 0.25f)));
    Content::AddText("sounds/test.json", R"({"sounds": {"bell": {}}})");
    GameManager& manager = stage.Add<GameManager>(R"({"GameManager": {"playerJoinedSound": "test/bell"}})");
    const auto join = [&] {
        manager.OnPlayerJoinedEvent(&Network::LocalPlayer());
        return manager.playerJoinedSound.Emitter();
    };
    stage.Run(1.0f);
    const int first = join();
    EXPECT_NE(first, -1);
    stage.Run(0.2f);
    EXPECT_EQ(join(), first);
    stage.Run(0.2f);
    EXPECT_EQ(join(), first) << "three joins within 0.4 s";
    // The joins fall at 0, 0.2, 0.4 and 0.6 s. The last is only 0.2 s after the one before it, so
    // its new sound shows that the interval is counted from the join that sounded and isn't
    // prolonged by the silent ones.
    stage.Run(0.2f);
    EXPECT_NE(join(), first) << "0.6 s after the first";
}

TEST_F(Manager, AShortPressOfThePauseButtonTogglesTheMenu) {
    GameManager& manager = BootToHub();
    Player player;
    // Gives back the menu's state after the press, not whether the press changed it, so the order
    // of the calls matters. The voice chat menu must agree with the pause menu after the press as
    // well.
    const auto isOpenAfterPress = [&](float heldSecs) {
        player.Press(Controller::Left, Button::Start, heldSecs);
        stage.Step(3);
        EXPECT_EQ(manager.voiceChatMenu->IsVisible(), manager.IsMenuVisible());
        return manager.IsMenuVisible();
    };
    EXPECT_TRUE(isOpenAfterPress(0.5f));
    // The menu is already open, so true means that 0.8 s did nothing, whereas the 0.5 s press did
    // toggle it.
    EXPECT_TRUE(isOpenAfterPress(0.8f)) << "a long press belongs to the system";
    EXPECT_FALSE(isOpenAfterPress(0.1f));
    EXPECT_TRUE(isOpenAfterPress(0.1f));
    // Loading a level while the menu is open must close both menus. The press at the end starts
    // from that closed state, so false there means that the menu was kept from opening.
    GameManager::LoadLevel("townhub");
    stage.Step(5);
    EXPECT_FALSE(Scenes::FindObject("UI_Pause/Menu/Panel") || manager.voiceChatMenu->IsVisible());
    GameManager::InhibitLeaving = true;
    EXPECT_FALSE(isOpenAfterPress(0.1f));
}

TEST_F(Manager, LosingFocusPausesAndShowsANoticeUntilItIsBack) {
    BootToHub();
    EXPECT_FALSE(GameManager::IsPaused()) << "the first loss is the runtime starting up";
    Player player;
    player.State().focused = false;
    stage.Run(1.0f);
    EXPECT_TRUE(GameManager::IsPaused() && IsShowing("FocusLost"));
    // The time without focus is still measured while the game is paused, so it comes to about the
    // 1 s that was run.
    EXPECT_NEAR(GameManager::VRFocusLostTime(), 1.0f, 0.05f);
    player.State().focused = true;
    stage.Step(3);
    EXPECT_FALSE(GameManager::IsPaused() || IsShowing("FocusLost"));
}

TEST_F(Manager, AHeldStickRecentresOnce) {
    BootToHub();
    ASSERT_TRUE(stage.RunUntil([] { return !GameManager::IsLoadingCameraEnabled(); }));
    Player player;
    player.Press(Controller::Right, Button::Stick, 0.9f);
    EXPECT_EQ(stage.log.Count("Recentering view"), 0);
    // 0.9 s is too short to count. 2.5 s is well past the limit, and the single log line shows
    // that holding on doesn't repeat the action.
    player.Press(Controller::Right, Button::Stick, 2.5f);
    EXPECT_EQ(stage.log.Count("Recentering view"), 1);
}

TEST_F(Manager, ANetworkLoadComesWhileTimeStandsStillAndOnlyForAKnownScene) {
    stage.DefineScene("Mine", R"([{"template": "__Game__"}])");
    GameManager& manager = BootToHub();
    // Offline mode gives a room without a server, in which the sender receives its own message.
    Network::Client().SetOffline(true);
    ASSERT_TRUE(stage.RunUntil(Network::InRoom));
    stage.Run(5.0f);
    // The message is sent and received even for an unknown scene; it is the receiver that turns it
    // down, so the log has the line but no fade begins.
    manager.SendLoadLevel("nowhere", false);
    stage.Run(2.0f);
    EXPECT_TRUE(stage.log.Contains("Received OnLoadNetworkLevel( nowhere )"));
    EXPECT_EQ(ScreenFader::GetMaxAlpha(), 0.0f);

    // The fade and the load must not depend on game time, or the stopped clock would hold them up
    // past the 1.5 s allowed.
    manager.StopTime();
    manager.SendLoadLevel("Mine", false);
    EXPECT_TRUE(stage.RunUntil([] { return GameManager::CurrentSceneName() == "mine"; }, 1.5f));
    EXPECT_NE(Scenes::FindObject("DefaultLoadingCamera/Tip")->GetComponent<TextMesh>()->Text(), "");
}

TEST_F(Manager, AHitStreakClimbsOneBonusAtATimeUntilAMiss) {
    GameManager& manager = stage.Add<GameManager>(R"({"GameManager": {}})");
    ActionFlow& broken = Panel();
    manager.bonuses = {{.streakCount = 3, .bonusMultiplier = BonusMultiplier::x2},
                       {.streakCount = 6, .bonusMultiplier = BonusMultiplier::x4, .bonusDeactivatedActions = broken}};
    const Ref<AvatarBase> stranger = AddStranger();
    const Ref<AvatarBase> local = SpawnLocalPlayer(stage);
    // A streak of 10 is past both thresholds, 3 and 6, but gives only x2, because one report of
    // hits moves up by one bonus at most. The next report, 11, gives x4, and 12 stays there, as no
    // further bonus is listed.
    for (const auto [streak, multiplier] : {std::array{2, 1}, {10, 2}, {11, 4}, {12, 4}}) {
        AvatarBase::OnBulletsHit.Raise(local, streak);
        EXPECT_EQ(GameManager::GetBonusScoreMultiplier(), multiplier) << streak;
    }
    // Another player's miss must neither run the flow nor end the local streak. The local miss
    // runs the flow of the bonus then in force, the second one, and brings the multiplier back to
    // 1.
    AvatarBase::OnBulletsMissed.Raise(stranger, 0);
    EXPECT_FALSE(broken.IsRunning());
    AvatarBase::OnBulletsMissed.Raise(local, 0);
    EXPECT_TRUE(broken.IsRunning());
    EXPECT_EQ(GameManager::GetBonusScoreMultiplier(), 1);
}

TEST_F(Manager, ARandomPlayerTakesATemplatesFirstLookOrTheDefault) {
    stage.DefineTemplate("Rider", R"({"children": [{"name": "Model", "AvatarBuilder": {"variations": [
        {"variation": "Sheriff_02"}, {"variation": "Outlaw_03"}]}}]})");
    stage.DefineTemplate("Plain", "{}");
    GameManager& manager = stage.Add<GameManager>(R"({"GameManager": {"playerPrefabs": ["@Rider"]}})");
    // The variation is an output argument. It starts as Undefined, so the comparison also shows
    // that the call filled it in.
    const auto pick = [&] {
        CharacterVariation variation = CharacterVariation::Undefined;
        const std::string path = manager.GetRandomPlayerPrefab(variation);
        return std::pair(path, variation);
    };
    const auto fallback = std::pair(std::string("Player/Outlaw_01_Player"), CharacterVariation::Outlaw_01);
    EXPECT_EQ(pick(), fallback) << "without randomising";
    manager.randomizePrefabs = true;
    // The path is "Player/" and the template's name, and the look is the first of the two
    // variations found on the template's child.
    EXPECT_EQ(pick(), std::pair(std::string("Player/Rider"), CharacterVariation::Sheriff_02));
    manager.playerPrefabs.list = {Templates::Find("Plain")};
    EXPECT_EQ(pick(), fallback) << "a template without looks";
}

TEST_F(Manager, TheHubAndTheEndMenuNameTheLevelOnlyWhenNothingElseIsLoaded) {
    stage.DefineScene("EndMenu", "[]");
    stage.DefineScene("Tutorial", R"([{"name": "Spare", "AdditiveInstance": {}}])");
    BootToHub();
    // The hub stays loaded beneath the additive scenes, yet the name reported is the later
    // scene's. Once the tutorial is in, it takes precedence over both, and the hub no longer
    // counts as loaded.
    Scenes::LoadNow("endmenu", LoadMode::Additive);
    EXPECT_EQ(GameManager::CurrentSceneName(), "endmenu");
    Scenes::LoadNow("tutorial", LoadMode::Additive);
    stage.Step();
    EXPECT_TRUE(GameManager::IsTutorialLoaded() && !GameManager::IsTownLoaded());
    EXPECT_FALSE(Scenes::FindObject("Spare"));
}

TEST_F(Manager, TheSettingsReachTheHeadset) {
    // The width is read before the boot changes it. Asking for twice that width gives a render
    // scale of 2. The CPU level of 1 is taken as written, a GPU level of -1 ends up as 3, and
    // disable_afk turns the inactivity limit into -1.
    const int width = Headset::EyeTextureSize().x;
    Files::Write(Files::DataDir() / "GameConfig.txt",
                 fmt::format("render_buffer_size {}\nsys_cpu_level 1\nsys_gpu_level -1\ndisable_afk 1", 2 * width));
    EXPECT_EQ(BootToHub().inactivitySeconds, -1.0f);
    EXPECT_EQ(Headset::Settings().renderScale, 2.0f);
    EXPECT_EQ(Headset::Settings().cpuLevel, 1);
    EXPECT_EQ(Headset::Settings().gpuLevel, 3);
}

TEST_F(Manager, EasesTheTimeScaleOnRealTime) {
    // Half the way is covered after 0.25 s, which fits an even change over 0.5 s. Measured in game
    // time, the change would slow itself down as the scale fell and would not arrive at 0 on
    // schedule.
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

TEST_F(Manager, CommandsChangeTheModeOnlyWithOneGoodArgument) {
    BootToHub();
    GameMode& mode = stage.Add<GameMode>(R"({"NetView": {}, "GameMode": {}})");
    mode.ActivateGameMode();
    ASSERT_EQ(GameMode::Get(), &mode);
    // The rows hold the line, whether it is handled, and the two values expected afterwards. They
    // run in order on one mode, so a row also carries what earlier rows left behind: the timeout
    // stays off from the third row on. A surplus argument or an unreadable one must fail and
    // change nothing.
    const std::tuple<const char*, bool, bool, float> cases[] = {
        {"enable_game_timeout off on", false, true, 300.0f},
        {"enable_game_timeout maybe", false, true, 300.0f},
        {"enable_game_timeout off", true, false, 300.0f},
        {"default_round_timeout_secs 60 90", false, false, 300.0f},
        {"default_round_timeout_secs soon", false, false, 300.0f},
        {"default_round_timeout_secs 60", true, false, 60.0f},
    };
    for (const auto& [line, handled, timeout, secs] : cases) {
        EXPECT_EQ(Console::Run(line), handled) << line;
        EXPECT_EQ(mode.enableGameTimeout, timeout) << line;
        EXPECT_EQ(mode.defaultRoundTimeoutSecs, secs) << line;
    }

    const Ref<Object> found = Scenes::FindObject("DefaultPlayerCamera");
    Object& camera = found ? *found : stage.Add(R"({"name": "DefaultPlayerCamera"})");
    EXPECT_FALSE(Console::Run("enable_auto_player maybe"));
    EXPECT_FALSE(camera.GetComponent<AutoPlayer>());
    // Switching off disables the component instead of removing it, so exactly one is still there.
    // The bad argument before this must not have added one.
    EXPECT_TRUE(Console::Run("enable_auto_player on") && Console::Run("enable_auto_player off"));
    EXPECT_EQ(camera.GetComponents<AutoPlayer>().size(), 1u);
    EXPECT_FALSE(camera.GetComponent<AutoPlayer>()->IsEnabled());
}

}  // namespace
}  // namespace qh
