#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/base/system/files.h"
#include "engine/base/text/text.h"
#include "engine/graph/blackboard.h"
#include "engine/net/network.h"
#include "engine/render/components/camera.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "engine/xr/desk_overlay.h"
#include "engine/xr/haptics.h"
#include "game/ai/npcs/lip_sync.h"
#include "game/ai/npcs/undertaker.h"
#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "game/app/profile/save_game.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand_controller.h"
#include "game/hands/pointers/finger_tip.h"
#include "game/match/triggers/event_launcher.h"
#include "game/presentation/effects/item_highlight.h"
#include "game/presentation/screen/screen_fader.h"
#include "game/ui/menus/ui_keyboard.h"
#include "game/ui/menus/ui_settings_menu.h"
#include "game/weapons/props/shootable_popup.h"
#include "game/weapons/weapon.h"
#include "playthroughs/senses.h"
#include "support/desk.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/program.h"
#include "support/stage.h"

namespace qh {
namespace {

constexpr Controller kLeft = Controller::Left;
constexpr Controller kRight = Controller::Right;

Ref<AvatarPlayer> Me() {
    return AvatarPlayer::GetLocalAvatar();
}

/// The tutorial's step counter.
int TutorialStep() {
    const Ref<Blackboard> tutorial = Blackboard::FindGlobal("tutorial");
    return tutorial ? tutorial->GetValue<int>("step") : -1;
}

bool TutorialFinished() {
    const Ref<Blackboard> tutorial = Blackboard::FindGlobal("tutorial");
    return tutorial && tutorial->GetValue<bool>("finished");
}

/// What the board beside the host asks for.
std::string Asked() {
    const Ref<Object> text = Scenes::FindObject("Steps/text");
    return text ? text->GetComponent<TextMesh>()->Text() : "";
}

/// What the player sees, for a person to look at, when QUILLHAVEN_PICTURE_DIR names a folder.
void Picture(const char* name) {
    const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR");
    if (!folder) return;
    if (!Render::IsStarted()) Render::StartOffScreen();
    Render::SaveScreenshot(std::filesystem::path(folder) / name);
}

/// The name of the host's line that plays, or "".
std::string HostLine() {
    const Ref<Undertaker> host = Undertaker::Get();
    const Ref<LipSync> voice = host ? host->GetComponentInChildren<LipSync>() : nullptr;
    const Ref<AudioSource> source = voice ? voice->GetComponent<AudioSource>() : nullptr;
    return voice && voice->IsPlaying() && source && source->clip ? source->clip->Name() : "";
}

void LookAtTheBoard(Player& player) {
    player.LookAt(Scenes::FindObject("Steps/text")->Position());
    player.Wait(0.5f);
}

/// The real program started again on this client's data folder, for a few seconds: the scene that it ended in.
std::string NextStart() {
    const Files::Path report = Files::DataDir() / "next_start.json";
    Program game({Files::ExecutableDir() / "quillhaven", "--headless", "--seconds", "8", "--data-dir", Files::DataDir(),
                  "--report", report});
    EXPECT_EQ(game.Finish(), 0) << game.output;
    const std::optional<std::string> text = Files::Read(report);
    return text ? ToLower(nlohmann::json::parse(*text)["scene"].get<std::string>()) : "";
}

/// What the tutorial's station says in its title and its largest line, as "TITLE / LINE".
std::string StationWords() {
    const Ref<Object> station = Scenes::FindObject("TutorialStation");
    if (!station) return "";
    return station->Find("Title")->GetComponent<TextMesh>()->Text() + " / " +
           station->Find("Mode")->GetComponent<TextMesh>()->Text();
}

constexpr std::string_view kNewcomersWords = "NEW IN TOWN? / START HERE";
constexpr std::string_view kEveryonesWords = "LEARN TO SHOOT / TUTORIAL";

/// A player whose first start this is, who shoots with the left hand. It opens the hub, from whose arrival the
/// player walks up the street to the tutorial's station and holds PLAY.
class AFirstStart : public testing::Test {
protected:
    /// `rightControllerOn` false: the right controller is switched off on the way into the tutorial; `worn` false:
    /// the headset is laid aside then.
    explicit AFirstStart(bool rightControllerOn = true, bool worn = true) {
        stage.FirstStart();
        inTheHub = stage.RunUntil([] { return Stage::Arrived("townhub"); }, 30.0f);
        if (inTheHub) IntoTheTutorial(rightControllerOn, worn);
    }

    void IntoTheTutorial(bool rightControllerOn, bool worn) {
        wordsOnArrival = StationWords();
        Object& station = *Scenes::FindObject("TutorialStation");
        const Vec3 words = station.Find("Mode")->Position();
        // As the player stands where the hub put him, before turning the head.
        const Vec3 seen = Camera::Main()->WorldToViewport(words);
        inViewOnArrival = seen.z > 0.0f && seen.x > 0.0f && seen.x < 1.0f && seen.y > 0.0f && seen.y < 1.0f;
        player.LookAt(words);
        // The hub fades in from black on arrival, and the picture waits for it.
        if (std::getenv("QUILLHAVEN_PICTURE_DIR") && !Render::IsStarted()) Render::StartOffScreen();
        player.WaitUntil([] { return ScreenFader::GetMaxAlpha() <= 0.0f; }, 5.0f);
        Picture("hub_arrival_newcomer.png");

        const Ref<EventLauncher> launcher = station.GetComponent<EventLauncher>();
        ASSERT_TRUE(player.WalkTo(station.Position() - station.Forward() * 1.0f)) << "cannot walk to the tutorial";
        player.Face(station.Position() + Vec3(0.0f, 1.4f, 0.0f));
        ASSERT_TRUE(player.WaitUntil([&] { return launcher->JoinedPlayers().Contains(Me()); }, 3.0f))
            << "the tutorial's station has not counted the player in";
        Picture("tutorial_station_newcomer.png");
        const Ref<Object> play = station.Find("parent/play_button");
        const Ref<ActionFlow> launch = ActionFlow::Find(station.Find("!launch"), "launch_event");
        ASSERT_TRUE(play && play->IsActive() && launch) << "the tutorial's station shows no PLAY";
        ASSERT_TRUE(player.PressUntil(
            kRight, *play, [&] { return !launch || launch->IsRunning(); }, 5.0f))
            << "holding PLAY did not take the player into the tutorial";
        player.State()[kRight].connected = rightControllerOn;
        player.State().userPresent = worn;
        arrived = stage.RunUntil([] { return Stage::Arrived("tutorial") && Me(); }, 30.0f);
    }

    /// Waits for the board to ask for `what`, and checks that nothing else moves the tutorial on meanwhile.
    void AwaitAsking(std::string_view what, int step) {
        EXPECT_TRUE(player.WaitUntil([&] { return Asked() == what; }, 8.0f))
            << "the board asks for \"" << Asked() << "\", not \"" << what << "\"";
        player.Wait(1.0f);
        EXPECT_EQ(Asked(), what) << "the step went on by itself";
        EXPECT_EQ(TutorialStep(), step);
    }
    void AwaitStep(int step, const char* what) {
        EXPECT_TRUE(player.WaitUntil([&] { return TutorialStep() == step; }, 3.0f)) << what << " did not count";
    }

    Stage stage;
    Player player;
    bool inTheHub = false;
    std::string wordsOnArrival;
    bool inViewOnArrival = false;
    /// In the tutorial, through its station.
    bool arrived = false;
};

TEST_F(AFirstStart, OpensTheHubWhoseTutorialSaysStartHereAndWaitsForEachGestureAndKeepsTheGunHand) {
    ASSERT_TRUE(inTheHub) << "a new player's first start did not open the hub: " << Scenes::ActiveName();
    EXPECT_EQ(wordsOnArrival, kNewcomersWords) << "the tutorial's station does not tell a newcomer to start there";
    EXPECT_TRUE(inViewOnArrival) << "the arrival does not have the tutorial's station in view";
    ASSERT_TRUE(arrived) << "the tutorial's station did not take the player in: " << Scenes::ActiveName();
    EXPECT_TRUE(Network::IsOffline()) << "the range is a room of one's own";
    EXPECT_EQ(Network::Client().Players().size(), 1u);
    const Ref<Hand> left = HandController::GetHand(HandID::Left);
    const Ref<Hand> right = HandController::GetHand(HandID::Right);
    ASSERT_TRUE(left && right);
    EXPECT_FALSE(left->HasWeaponOrHolsteredWeapon() || right->HasWeaponOrHolsteredWeapon())
        << "the player comes unarmed, to choose a hand";
    const Ref<GameManager> rules = GameManager::Instance();
    EXPECT_FALSE(rules->EnableLocomotion);
    EXPECT_FALSE(rules->EnableReload);
    EXPECT_FALSE(rules->EnableHolstering);

    // Worn and held at once, these two wait no longer than that.
    AwaitAsking("1. MAKE A FIST", 0);
    // The pause menu opens over the range and closes again, and touches none of what the tutorial has switched off:
    // it only takes the hands for its laser, and gives them back.
    player.Press(kLeft, Button::Start);
    ASSERT_TRUE(player.WaitUntil([&] { return rules->IsMenuVisible(); }, 1.0f)) << "no pause menu in the tutorial";
    EXPECT_TRUE(HandController::ControllersVisible()) << "the pause menu's laser has no controller";
    player.Press(kLeft, Button::Start);
    ASSERT_TRUE(player.WaitUntil([&] { return !rules->IsMenuVisible(); }, 1.0f)) << "the pause menu does not close";
    EXPECT_FALSE(rules->EnableLocomotion || rules->EnableWeapons || rules->EnableReload || rules->EnableHolstering ||
                 rules->EnableWeaponDropping)
        << "the pause menu switched on what the tutorial has not taught yet";
    EXPECT_FALSE(HandController::ControllersVisible()) << "the hands did not come back from the pause menu";
    EXPECT_EQ(Asked(), "1. MAKE A FIST") << "the pause menu moved the tutorial on";
    EXPECT_EQ(TutorialStep(), 0);
    LookAtTheBoard(player);
    Picture("tutorial_fist.png");
    player.Grip(kRight);
    EXPECT_TRUE(player.WaitUntil([] { return Asked() == "AND OPEN IT"; }, 2.0f)) << "the fist did not count";
    EXPECT_EQ(TutorialStep(), 0);
    player.Release(kRight);
    AwaitStep(1, "opening the fist");

    AwaitAsking("2. PULL BOTH TRIGGERS", 1);
    Object& gun = *Scenes::FindObject("Bench/Gun");
    player.Reach(kLeft, gun.Position());
    player.Grip(kLeft);
    EXPECT_FALSE(left->CurrentWeapon()) << "the gun was taken up before the host asked for it";
    player.Release(kLeft);
    player.Rest(kLeft);
    player.Pull(kRight);
    player.Wait(0.5f);
    player.Pull(kLeft);
    player.Wait(1.0f);
    EXPECT_EQ(TutorialStep(), 1) << "one trigger after the other is not both";
    player.State()[kLeft].trigger = player.State()[kRight].trigger = 1.0f;
    player.Wait(0.2f);
    player.State()[kLeft].trigger = player.State()[kRight].trigger = 0.0f;
    AwaitStep(2, "both triggers");

    AwaitAsking("3. TAKE UP THE GUN WITH THE HAND YOU SHOOT WITH", 2);
    const Ref<ItemHighlight> glow = gun.GetComponent<ItemHighlight>();
    EXPECT_TRUE(glow && glow->ForceHighlight()) << "the gun asked for does not glow";
    player.LookAt(gun.Position());
    Picture("tutorial_gun.png");
    player.Reach(kLeft, gun.Position());
    Haptics::Clear(kLeft);
    player.Grip(kLeft);
    // The first time it is taken up the gun chimes, pulses in the hand, and the host praises the player.
    EXPECT_TRUE(playthrough::IsHeard("ui/select")) << "the gun's first pickup made no sound";
    EXPECT_FALSE(Haptics::Pending(kLeft).empty()) << "the gun's first pickup did not pulse in the hand";
    EXPECT_TRUE(player.WaitUntil([] { return HostLine() == "compliment"; }, 1.0f))
        << "the gun's first pickup did not start its flow";
    player.Rest(kLeft);
    ASSERT_EQ(left->CurrentWeapon(), gun.GetComponent<Weapon>()) << "the left hand has not taken the gun";
    Picture("tutorial_gun_taken.png");
    AwaitStep(3, "taking up the gun");
    EXPECT_FALSE(glow->ForceHighlight()) << "the gun taken up still glows";
    EXPECT_EQ(GameManager::DominantHand(), HandID::Left) << "the hand that took the gun leads";

    AwaitAsking("4. HOLSTER IT", 3);
    Object& bottle = *Scenes::FindObject("Bench/Bottle");
    const Ref<ItemHighlight> bottleGlow = bottle.GetComponent<ItemHighlight>();
    ASSERT_TRUE(bottleGlow);
    player.LookAt(bottle.Position());
    player.Wait(0.3f);
    EXPECT_FALSE(bottleGlow->IsHighlighted()) << "the bottle glows before it is asked for";
    player.Reach(kRight, bottle.Position());
    player.Grip(kRight);
    EXPECT_FALSE(right->IsGrabbingItem()) << "the bottle was taken up before the host asked for it";
    player.Release(kRight);
    player.Rest(kRight);
    player.ReachToHolster(kLeft);
    player.Release(kLeft);
    AwaitStep(4, "holstering");
    EXPECT_FALSE(left->CurrentWeapon());

    AwaitAsking("5. DRAW", 4);
    player.ReachToHolster(kLeft);
    player.Grip(kLeft);
    EXPECT_FALSE(playthrough::IsHeard("ui/select") || HostLine() == "compliment")
        << "the gun taken up again chimed and was praised as the first time";
    player.Rest(kLeft);
    AwaitStep(5, "drawing");
    ASSERT_TRUE(left->CurrentWeapon());

    AwaitAsking("6. LOOSEN YOUR GRIP", 5);
    // A shot before it is asked for counts for nothing: the bell that it strikes raises no outlaw. Nor does the gun
    // that is no longer full reload yet.
    const Vec3 bell = Scenes::FindObject("Targets/BellPost/Bell")->Position();
    const Ref<ShootablePopup> outlaw = Scenes::FindObject("Targets/Popup/Hinge/Outlaw")->GetComponent<ShootablePopup>();
    ASSERT_TRUE(outlaw);
    EXPECT_FALSE(outlaw->IsRaised());
    player.PullAt(kLeft, bell);
    EXPECT_LT(left->CurrentWeapon()->bullets, left->CurrentWeapon()->maxBullets) << "the gun did not fire";
    player.Wait(1.0f);
    player.Flick(kLeft, FlickDirection::Right);
    player.Flick(kLeft, FlickDirection::Left);
    player.Wait(0.5f);
    EXPECT_LT(left->CurrentWeapon()->bullets, left->CurrentWeapon()->maxBullets)
        << "the gun reloaded before reloading was taught";
    EXPECT_EQ(TutorialStep(), 5);
    // The pause menu takes the hands for its laser as every menu does: the drawn gun goes to its holster, so that the
    // trigger held on RESUME fires nothing. It switches nothing on, and the step waits for the gun to be drawn again.
    Weapon& drawn = *left->CurrentWeapon();
    player.Press(kLeft, Button::Start);
    ASSERT_TRUE(player.WaitUntil([&] { return rules->IsMenuVisible(); }, 1.0f));
    EXPECT_TRUE(drawn.IsHolstered() && !left->CurrentWeapon()) << "the menu's laser hand still holds the gun";
    Picture("tutorial_pause_drawn.png");
    const int loaded = drawn.bullets;
    const Ref<Object> resume = Scenes::FindObject("button_yes");
    ASSERT_TRUE(resume && resume->IsActive()) << "the pause menu shows no RESUME";
    EXPECT_TRUE(player.PressUntil(
        kLeft, *resume, [&] { return !rules->IsMenuVisible(); }, 5.0f))
        << "RESUME did not close the pause menu";
    EXPECT_EQ(drawn.bullets, loaded) << "the trigger held on RESUME fired the gun";
    EXPECT_FALSE(rules->EnableLocomotion || rules->EnableReload || rules->EnableWeaponDropping)
        << "the pause menu switched on what the tutorial has not taught yet";
    EXPECT_EQ(Asked(), "6. LOOSEN YOUR GRIP") << "the pause menu moved the tutorial on";
    EXPECT_EQ(TutorialStep(), 5);
    player.Release(kLeft);
    player.Draw(kLeft);
    ASSERT_EQ(left->CurrentWeapon(), gun.GetComponent<Weapon>()) << "the gun was not drawn again after the menu";
    player.Release(kLeft);
    EXPECT_TRUE(player.WaitUntil([] { return Asked() == "AND GRIP IT AGAIN"; }, 2.0f))
        << "the loose grip did not count";
    EXPECT_EQ(left->CurrentWeapon(), gun.GetComponent<Weapon>()) << "a loose hand still holds the gun";
    player.Wait(1.0f);
    EXPECT_EQ(TutorialStep(), 5);
    player.Grip(kLeft);
    AwaitStep(6, "gripping again");

    EXPECT_FALSE(outlaw->IsRaised()) << "a shot at the bell before the host asked for one raised the outlaw";

    AwaitAsking("7. SHOOT", 6);
    player.PullAt(kLeft, bell);
    AwaitStep(7, "shooting");
    EXPECT_TRUE(player.WaitUntil([&] { return outlaw->IsRaised(); }, 2.0f)) << "the bell asked for raised no outlaw";

    AwaitAsking("8. RELOAD", 7);
    player.Flick(kLeft, FlickDirection::Right);
    player.Flick(kLeft, FlickDirection::Left);
    AwaitStep(8, "reloading");

    AwaitAsking("9. HOLSTER", 8);
    player.ReachToHolster(kLeft);
    player.Release(kLeft);
    AwaitStep(9, "holstering");

    AwaitAsking("10. THROW THE BOTTLE", 9);
    // Asked for, it glows whenever the player looks at it.
    player.LookAt(bottle.Position());
    EXPECT_TRUE(player.WaitUntil([&] { return bottleGlow->IsHighlighted(); }, 1.0f))
        << "the bottle asked for does not glow";
    Picture("tutorial_bottle.png");
    player.LookAt(Scenes::FindObject("Targets")->Position());
    EXPECT_TRUE(player.WaitUntil([&] { return !bottleGlow->IsHighlighted(); }, 1.0f))
        << "the bottle glows where the player does not look";
    player.Reach(kRight, bottle.Position());
    player.Grip(kRight);
    player.Throw(kRight, Vec3(0.0f, 3.0f, 6.0f));
    AwaitStep(10, "throwing");

    const Ref<UIKeyboard> keyboard = Scenes::Find<UIKeyboard>();
    ASSERT_TRUE(keyboard && player.WaitUntil([&] { return keyboard->IsVisible(); }, 3.0f)) << "no keyboard";
    Object& board = keyboard->GetObject();
    player.Face(board.Position());
    // Each forefinger shows a short beam while the keyboard waits for a name, and not after.
    const auto beams = [] {
        int shown = 0;
        for (const FingerTipType type : {FingerTipType::Left, FingerTipType::Right}) {
            const Ref<Object> tip = FingerTip::Get(type);
            const Ref<Object> beam = tip ? tip->Find("laser_pointer") : nullptr;
            shown += beam && beam->IsActive();
        }
        return shown;
    };
    EXPECT_TRUE(player.WaitUntil([&] { return beams() == 2; }, 1.0f)) << beams() << " forefingers show a beam";
    for (const char* key : {"key_a", "key_l", "key_sp_return"}) {
        const Vec3 top = board.Find(key)->Position() + board.Up() * (0.02f * keyboard->defaultKeyboardScale.y);
        Poke(player, kRight, top, board.Up());
    }
    AwaitStep(11, "the name");
    EXPECT_EQ(beams(), 0) << "the beams outlast the keyboard";

    AwaitAsking("12. RECENTRE YOUR VIEW", 11);
    LookAtTheBoard(player);
    Picture("tutorial_recentre.png");
    ++player.State().recenters;
    AwaitStep(12, "recentring");
    EXPECT_TRUE(player.WaitUntil(TutorialFinished, 10.0f));
    EXPECT_TRUE(rules->EnableReload && rules->EnableHolstering && rules->EnableWeaponDropping) << "the rules are back";

    const std::shared_ptr<PlayerProfile> saved = SaveGame::Load(false);
    ASSERT_TRUE(saved) << "the tutorial was not saved";
    EXPECT_TRUE(saved->tutorialIsFinished);
    EXPECT_FALSE(saved->rightHandDominant) << "the gun hand was not kept";

    // Held with the laser of the hand that shoots, TOWN takes the player from the range's own room to the town's.
    const Ref<Object> home = Scenes::FindObject("EndMenu/panel/town_button");
    ASSERT_TRUE(player.WaitUntil([&] { return home && home->IsActive(); }, 3.0f)) << "no way home at the end";
    // No gun is drawn while the end menu stands, and the player still stays at the bench.
    EXPECT_FALSE(rules->EnableWeapons || rules->EnableLocomotion);
    player.Draw(kLeft);
    EXPECT_FALSE(left->CurrentWeapon()) << "a gun was drawn at the end menu";
    player.Release(kLeft);
    // The end menu keeps the pause menu shut, which would take the hands from it; the town opens it again.
    player.Press(kLeft, Button::Start);
    player.Wait(0.5f);
    EXPECT_FALSE(rules->IsMenuVisible()) << "the pause menu opened over the end menu";
    player.Face(home->Position());
    EXPECT_TRUE(player.PressUntil(
        kLeft, *home, [] { return !Scenes::ActiveName().empty() && !GameManager::IsTutorialLoaded(); }, 5.0f));
    ASSERT_TRUE(stage.RunUntil([] { return Stage::Arrived("townhub"); }, 30.0f)) << "TOWN did not lead to the hub";
    EXPECT_FALSE(Network::IsOffline()) << "the town is online";
    EXPECT_EQ(StationWords(), kEveryonesWords) << "the newcomer's words outlast the tutorial";
    EXPECT_EQ(GameManager::DominantHand(), HandID::Left);
    EXPECT_TRUE(rules->EnableWeapons && rules->EnableHolstering && rules->EnableReload);
    player.Press(kLeft, Button::Start);
    EXPECT_TRUE(player.WaitUntil([&] { return rules->IsMenuVisible(); }, 1.0f))
        << "the town's pause menu does not open";
    player.Press(kLeft, Button::Start);
    EXPECT_TRUE(player.WaitUntil([&] { return !rules->IsMenuVisible(); }, 1.0f)) << "the pause menu does not close";
    EXPECT_EQ(NextStart(), "townhub") << "the next start did not go to the hub";
}

/// One whose right controller goes off on the way into the tutorial, and is off when it begins.
class AFirstStartWithAControllerOff : public AFirstStart {
protected:
    AFirstStartWithAControllerOff() : AFirstStart(false) {}
};

TEST_F(AFirstStartWithAControllerOff, IsAskedToSwitchBothOnAndTheTutorialGoesOnOnceTheyAre) {
    ASSERT_TRUE(arrived) << Scenes::ActiveName();
    EXPECT_TRUE(player.WaitUntil([] { return Asked() == "SWITCH ON BOTH CONTROLLERS"; }, 5.0f))
        << "the board asks for \"" << Asked() << "\"";
    player.Wait(3.0f);
    EXPECT_EQ(Asked(), "SWITCH ON BOTH CONTROLLERS") << "the tutorial went on with one controller";
    LookAtTheBoard(player);
    Picture("tutorial_controllers.png");
    player.State()[kRight].connected = true;
    AwaitAsking("1. MAKE A FIST", 0);
}

/// One who lays the headset aside on the way into the tutorial.
class AFirstStartWithTheHeadsetOff : public AFirstStart {
protected:
    AFirstStartWithTheHeadsetOff() : AFirstStart(true, false) {}
};

TEST_F(AFirstStartWithTheHeadsetOff, IsAskedToPutItOnAndTheTutorialGoesOnOnceItIs) {
    ASSERT_TRUE(arrived) << Scenes::ActiveName();
    EXPECT_TRUE(player.WaitUntil([] { return Asked() == "PUT THE HEADSET ON"; }, 5.0f))
        << "the board asks for \"" << Asked() << "\"";
    player.Wait(3.0f);
    EXPECT_EQ(Asked(), "PUT THE HEADSET ON") << "the tutorial went on with nobody in the headset";
    player.State().userPresent = true;
    AwaitAsking("1. MAKE A FIST", 0);
}

// The game saves as it is paused or quits: one who left the tutorial half way is not sent back to it, and finds it
// at the station and on the settings board.
TEST_F(AFirstStart, ThatLeavesTheTutorialHalfWayStartsInTheHubNextTime) {
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(player.WaitUntil([] { return Asked() == "1. MAKE A FIST"; }, 8.0f));
    GameManager::Instance()->SaveGameState();
    const std::shared_ptr<PlayerProfile> saved = SaveGame::Load(false);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->tutorialIsFinished);
    EXPECT_EQ(NextStart(), "townhub");
}

TEST(AFirstStartFromALaunchLink, GoesWhereTheLinkLeadsAndNotToTheTutorial) {
    Stage stage;
    Program game({Files::ExecutableDir() / "quillhaven", "--headless", "--seconds", "6", "--data-dir", Files::DataDir(),
                  "--launch", "nowhere", "--report", Files::DataDir() / "report.json"});
    EXPECT_EQ(game.Finish(), 0) << game.output;
    const std::optional<std::string> text = Files::Read(Files::DataDir() / "report.json");
    ASSERT_TRUE(text);
    EXPECT_EQ(ToLower(nlohmann::json::parse(*text)["scene"].get<std::string>()), "townhub");
}

/// A player who has been through the tutorial, shooting with the left hand, and comes back to town.
class AReturningPlayer : public testing::Test {
protected:
    AReturningPlayer() {
        PlayerProfile profile;
        profile.tutorialIsFinished = true;
        profile.rightHandDominant = false;
        profile.swapMovementControllers = true;  // walks with the left stick, as the rig's walks do
        SaveGame::Save(profile, false);
        stage.FirstStart();
    }

    Stage stage;
    Player player;
};

TEST_F(AReturningPlayer, StartsInTheHubKeepsTheGunHandAndReplaysTheTutorialFromTheSettingsBoard) {
    ASSERT_TRUE(stage.RunUntil([] { return Stage::Arrived("townhub"); }, 30.0f))
        << "a player who has finished the tutorial started in " << Scenes::ActiveName();
    EXPECT_EQ(StationWords(), kEveryonesWords) << "a returning player is told to start at the tutorial";
    EXPECT_EQ(GameManager::DominantHand(), HandID::Left);
    stage.Run(2.0f);

    const Ref<UISettingsMenu> menu = Scenes::FindObject("SettingsMenu")->GetComponent<UISettingsMenu>();
    ASSERT_TRUE(player.WalkTo(menu->Position() - menu->Forward() * 1.0f));
    player.Face(menu->Position() + Vec3(0.0f, 1.5f, 0.0f));
    player.Wait(1.0f);
    ASSERT_TRUE(menu->ShowingController());
    const Ref<Object> replay = menu->GetObject().Find("parent/options/replay_tutorial/trigger");
    ASSERT_TRUE(replay && replay->IsActive()) << "the board offers no REPLAY TUTORIAL";
    // The laser is on the hand that shoots.
    player.LookAt(replay->Position());
    player.Aim(kLeft, replay->Position());
    player.Wait(0.2f);
    Picture("settings_replay_tutorial.png");
    player.Pull(kLeft);
    ASSERT_TRUE(stage.RunUntil([] { return Stage::Arrived("tutorial") && Me(); }, 30.0f))
        << "REPLAY TUTORIAL did not lead to the tutorial";
    EXPECT_TRUE(Network::IsOffline());
    EXPECT_TRUE(player.WaitUntil([] { return Asked() == "1. MAKE A FIST"; }, 10.0f)) << "the tutorial began anew";
    EXPECT_EQ(GameManager::DominantHand(), HandID::Left) << "the replay keeps the gun hand";
}

/// At a desk, each gesture that the tutorial waits for is met with the keys that the controls list names.
class TheTutorialAtADesk : public AFirstStart {
protected:
    TheTutorialAtADesk() : desk(stage, player) {}

    bool DeskUntil(const std::function<bool()>& done, float secs = 3.0f) {
        for (const float end = Time::Now() + secs; !done(); desk.Run(0.05f)) {
            if (Time::Now() > end) return false;
        }
        return true;
    }

    /// The board asks for `step` and, after a colon, names the keys that meet it, each as the controls list does.
    bool Asks(std::string_view step, std::vector<std::string> keys) {
        std::string said;
        for (const std::string& key : keys) said += (said.empty() ? "" : ", ") + ToUpper(key);
        const std::string asked = fmt::format("{}: {}", step, said);
        if (!DeskUntil([&] { return Asked() == asked; }, 10.0f)) {
            ADD_FAILURE() << "the board asks \"" << Asked() << "\", not \"" << asked << "\"";
            return false;
        }
        const auto controls = DeskSimulator::Controls();
        for (const std::string& key : keys) {
            const bool listed = std::any_of(controls.begin(), controls.end(), [&](const DeskSimulator::Control& line) {
                const std::vector<std::string> named = Split(line.keys, ',');
                return std::any_of(named.begin(), named.end(),
                                   [&](const std::string& one) { return Trim(one) == key; });
            });
            EXPECT_TRUE(listed) << "the controls list does not name \"" << key << "\", which \"" << asked
                                << "\" asks for";
        }
        return true;
    }

    Desk desk;
};

TEST_F(TheTutorialAtADesk, MeetsEachGestureWithTheKeysThatItAndTheControlsListName) {
    ASSERT_TRUE(arrived);

    desk.Run(0.5f);
    ASSERT_TRUE(Asks("1. MAKE A FIST", {"E"}));
    // Where the tutorial begins, the controls list leaves the board in view: no corner of its face lies under it.
    const Object& board = *Scenes::FindObject("Steps");
    const glm::ivec2 window(1280, 720);
    const auto [low, high] = DeskOverlay::ListCorners(window);
    for (const Vec3 corner :
         {Vec3(-0.61f, 1.69f, 0.0f), Vec3(0.61f, 1.69f, 0.0f), Vec3(-0.61f, 2.11f, 0.0f), Vec3(0.61f, 2.11f, 0.0f)}) {
        const Vec3 seen = Camera::Main()->WorldToViewport(board.TransformPoint(corner));
        const Vec2 pixel = Vec2(seen) * Vec2(window);
        EXPECT_GT(seen.z, 0.0f) << "the board is behind the player";
        EXPECT_FALSE(pixel.x > float(low.x) && pixel.x < float(high.x) && pixel.y > float(low.y) &&
                     pixel.y < float(high.y))
            << "the controls list covers the board at " << fmt::format("{}", pixel);
    }
    desk.Tap(KeyCode::E, 0.3f);
    EXPECT_TRUE(Asks("AND OPEN IT", {"E"})) << "E made no fist";
    desk.Tap(KeyCode::E, 0.3f);
    EXPECT_TRUE(DeskUntil([] { return TutorialStep() == 1; })) << "E did not open the fist";

    ASSERT_TRUE(Asks("2. PULL BOTH TRIGGERS", {"Middle click"}));
    desk.Tap(KeyCode::MouseMiddle, 0.3f);
    EXPECT_TRUE(DeskUntil([] { return TutorialStep() == 2; })) << "the middle click is not both triggers";

    ASSERT_TRUE(Asks("3. TAKE UP THE GUN WITH THE HAND YOU SHOOT WITH", {"F (hold)", "E"}));
    desk.Grab(Scenes::FindObject("Bench/Gun")->Position());
    desk.input.Release(KeyCode::F);
    desk.Run(0.5f);
    EXPECT_TRUE(DeskUntil([] { return TutorialStep() == 3; })) << "F and E did not take up the gun";
    EXPECT_EQ(GameManager::DominantHand(), HandID::Right);

    ASSERT_TRUE(Asks("4. HOLSTER IT", {"X"}));
    desk.Tap(KeyCode::X, 1.0f);
    EXPECT_TRUE(DeskUntil([] { return TutorialStep() == 4; })) << "X did not holster";
    ASSERT_TRUE(Asks("5. DRAW", {"X"}));
    desk.Tap(KeyCode::X, 1.0f);
    EXPECT_TRUE(DeskUntil([] { return TutorialStep() == 5; })) << "X did not draw";

    ASSERT_TRUE(Asks("6. LOOSEN YOUR GRIP", {"E"}));
    desk.Tap(KeyCode::E, 0.3f);
    EXPECT_TRUE(Asks("AND GRIP IT AGAIN", {"E"})) << "E did not loosen the grip";
    desk.Tap(KeyCode::E, 0.3f);
    EXPECT_TRUE(DeskUntil([] { return TutorialStep() == 6; })) << "E did not grip again";

    ASSERT_TRUE(Asks("7. SHOOT", {"Left click"}));
    desk.LookAt(Scenes::FindObject("Targets")->Position() + Vec3(0.0f, 1.2f, 0.0f));
    desk.Tap(KeyCode::MouseLeft, 0.3f);
    EXPECT_TRUE(DeskUntil([] { return TutorialStep() == 7; })) << "the left click did not shoot";
    Picture("tutorial_desk_shoot.png");

    ASSERT_TRUE(Asks("8. RELOAD", {"R"}));
    desk.Tap(KeyCode::R, 1.0f);
    EXPECT_TRUE(DeskUntil([] { return TutorialStep() == 8; })) << "R did not reload";
    ASSERT_TRUE(Asks("9. HOLSTER", {"X"}));
    desk.Tap(KeyCode::X, 1.0f);
    EXPECT_TRUE(DeskUntil([] { return TutorialStep() == 9; })) << "X did not holster";

    ASSERT_TRUE(Asks("10. THROW THE BOTTLE", {"F (hold)", "E", "T"}));
    desk.Grab(Scenes::FindObject("Bench/Bottle")->Position());
    desk.input.Release(KeyCode::F);
    desk.LookAt(Scenes::FindObject("Targets")->Position());
    desk.Tap(KeyCode::T, 1.0f);
    EXPECT_TRUE(DeskUntil([] { return TutorialStep() == 10; })) << "F, E and T did not throw the bottle";

    const Ref<UIKeyboard> keyboard = Scenes::Find<UIKeyboard>();
    ASSERT_TRUE(keyboard && DeskUntil([&] { return keyboard->IsVisible(); }));
    desk.Run(0.5f);
    for (const char* key : {"key_o", "key_k", "key_sp_return"}) {
        desk.LookAt(keyboard->GetObject().Find(key)->Position());
        desk.Tap(KeyCode::G, 0.8f);
    }
    EXPECT_TRUE(DeskUntil([] { return TutorialStep() == 11; })) << "G did not type the name";
    // A poke held on a key while it sinks may type it twice, so only the keys are checked, not how often.
    EXPECT_THAT(Blackboard::FindGlobal("tutorial")->GetValue<std::string>("name"), testing::MatchesRegex("o+k+"));

    ASSERT_TRUE(Asks("12. RECENTRE YOUR VIEW", {"Home"}));
    desk.Tap(KeyCode::Home, 0.2f);
    EXPECT_TRUE(DeskUntil([] { return TutorialStep() == 12; }, 1.0f)) << "Home did not recentre";
    EXPECT_TRUE(DeskUntil(TutorialFinished, 10.0f));
}

}  // namespace
}  // namespace qh
