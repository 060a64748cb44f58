#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/audio/lip_sync_player.h"
#include "engine/graph/blackboard.h"
#include "engine/net/network.h"
#include "engine/render/components/renderer.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/time.h"
#include "game/ai/npcs/lip_sync.h"
#include "game/ai/npcs/undertaker.h"
#include "game/app/game_manager.h"
#include "game/app/localization.h"
#include "game/app/profile/player_profile.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/match/triggers/event_launcher.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/ui/hud/ui_player_level.h"
#include "game/ui/menus/ui_character_select.h"
#include "game/ui/menus/ui_keyboard.h"
#include "game/ui/menus/ui_radial_gauge.h"
#include "game/weapons/weapon.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

constexpr Controller kRight = Controller::Right;

Ref<AvatarPlayer> Me() {
    return AvatarPlayer::GetLocalAvatar();
}

Ref<LipSync> HostVoice() {
    const Ref<Undertaker> host = Undertaker::Get();
    return host ? host->GetComponentInChildren<LipSync>() : nullptr;
}

/// The name of the host's line that plays, or "".
std::string HostLine() {
    const Ref<LipSync> voice = HostVoice();
    const Ref<AudioSource> source = voice ? voice->GetComponent<AudioSource>() : nullptr;
    return voice && voice->IsPlaying() && source->clip ? source->clip->Name() : "";
}

/// What the player sees, for a person to look at, when QUILLHAVEN_PICTURE_DIR names a folder.
void Picture(Player& player, Vec3 lookAt, const char* name) {
    const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR");
    if (!folder) return;
    player.LookAt(lookAt);
    if (!Render::IsStarted()) Render::StartOffScreen();
    player.Wait(0.5f);  // the lights and the fog of the first frames drawn
    Render::SaveScreenshot(std::filesystem::path(folder) / name);
}

/// Players in the hub, each a client process of its own, with the real server; they act only through the simulated
/// head and hands.
class InTheHub : public testing::Test {
protected:
    explicit InTheHub(int clients = 1) : room(clients) {}

    Room room;
};

TEST_F(InTheHub, TheHostGreetsAnArrivalWithMovingLips) {
    room.Boot();
    room.On(0, [](Stage& stage) {
        ASSERT_TRUE(Undertaker::Get() && HostVoice() && HostVoice()->IsValid()) << "the hub has no host who speaks";
        ASSERT_TRUE(stage.RunUntil([] { return HostLine() == "greet"; }, 6.0f)) << "the host has not greeted";
        const Ref<LipSyncPlayer> lips = HostVoice()->GetComponent<LipSyncPlayer>();
        float widest = 0.0f;
        while (HostLine() == "greet") {
            for (const float shape : lips->Weights()) widest = std::max(widest, shape);
            stage.Step();
        }
        EXPECT_GT(widest, 0.3f) << "the host's lips did not move";
        Player player;
        ASSERT_TRUE(player.WalkTo(Undertaker::Get()->Position() + Undertaker::Get()->GetObject().Forward() * 1.8f));
        Picture(player, Undertaker::Get()->Position() + Vec3(0.0f, 1.6f, 0.0f), "host.png");
    });
    room.ExpectAllWell();
}

TEST_F(InTheHub, TheHostAnswersAShotOfTheMenuGunButNotTheClickOfTheHubsOwnGun) {
    room.Boot();
    room.On(0, [](Stage& stage) {
        ASSERT_TRUE(stage.RunUntil([] { return HostLine() == "greet"; }, 6.0f));
        // In German, with the words of his lines shown.
        GameManager::UserProfile()->enableSubtitles = true;
        ASSERT_TRUE(Localization::SetLanguage("Deutsch"));
        Player player;
        ASSERT_TRUE(TakeTheHubsMenuGun(player));
        const Object& host = Undertaker::Get()->GetObject();
        ASSERT_TRUE(player.WalkTo(host.Position() + host.Forward() * 3.0f));
        const Vec3 chest = host.Position() + Vec3(0.0f, 1.3f, 0.0f);
        player.Face(chest);
        ASSERT_TRUE(player.WaitUntil([] { return HostLine().empty(); }, 8.0f));
        player.Wait(2.5f);

        player.Draw(Controller::Left);
        ASSERT_TRUE(HandOf(Controller::Left).HoldingWeapon());
        player.PullAt(Controller::Left, MuzzleOn(player, Controller::Left, chest));
        player.Wait(0.5f);
        EXPECT_EQ(HostLine(), "") << "the hub's own guns only click, and a click is no shot";

        player.PullAt(kRight, MuzzleOn(player, kRight, chest));
        ASSERT_TRUE(player.WaitUntil([] { return HostLine().starts_with("shot_"); }, 1.0f))
            << "the host did not answer the shot";
        player.Wait(0.2f);
        const Ref<Object> words = Scenes::FindObject("Subtitle/parent");
        EXPECT_TRUE(words && words->IsActive()) << "his words are not shown";
        EXPECT_EQ(Scenes::FindObject("Subtitle/parent/Text")->GetComponent<TextMesh>()->Text(),
                  "\"" + Localization::GetLocalizedText("host/" + HostLine()) + "\"");
        EXPECT_EQ(Localization::GetLocalizedText("host/shot_2"), "Daneben.") << "his words are in German";
        Picture(player, chest, "host_subtitle.png");
    });
    room.ExpectAllWell();
}

TEST_F(InTheHub, TheWelcomeShowsOnceOnArrivalAndTheLevelDisplayShowsTheSavedLevelWithoutCelebrating) {
    room.Boot();
    room.On(0, [](Stage& stage) {
        const Ref<Object> welcome = Scenes::FindObject("Notification/parent");
        ASSERT_TRUE(welcome) << "the hub has no welcome";
        EXPECT_TRUE(stage.RunUntil([&] { return welcome->IsActive(); }, 3.0f)) << "the welcome is not shown";
        // Before the eyes of one who has just arrived, a few steps away, and turned to them.
        const Object& words = *welcome->Find("Text");
        const Vec3 towards = words.Position() - CameraTracker::position();
        EXPECT_GT(Dot(Normalized(towards), CameraTracker::forward()), std::cos(20.0f * kDegToRad)) << "out of sight";
        EXPECT_LT(Length(towards), 5.0f) << "too far to read";
        EXPECT_GT(Dot(words.Forward(), towards), 0.0f) << "it turns its back on the arrival";
        Player player;
        EXPECT_TRUE(stage.RunUntil([&] { return !welcome->IsActive(); }, 6.0f)) << "the welcome stays";
        player.Wait(6.0f);
        EXPECT_FALSE(welcome->IsActive()) << "the welcome came again";

        // Home from a match with 900 points, past the levels that start at 250 and 750.
        const Ref<Object> before = Scenes::FindObject("PlayerLevel");
        GameManager::UserProfile()->SaveLeaderboardScore(Leaderboard::zqv_xp, 900);
        stage.Add(R"({"ActionFlow": {"autoStart": true,
            "nodes": [{"ReturnToTown": {}}, {"LoadScene": {"sceneName": "townhub"}}]}})");
        ASSERT_TRUE(stage.RunUntil([&] { return !before && Stage::Arrived("townhub"); }, 20.0f)) << "not home";
        const Ref<Object> level = Scenes::FindObject("PlayerLevel");
        const Ref<UIPlayerLevel> display = level->GetComponent<UIPlayerLevel>();
        const Ref<UIRadialGauge> gauge = level->Find("progress")->GetComponent<UIRadialGauge>();
        const Ref<TextMesh> number = level->Find("text_level")->GetComponent<TextMesh>();
        std::set<std::string> shown;
        bool celebrated = false;
        for (const float end = Time::Now() + 4.0f; Time::Now() < end;) {
            stage.Step();
            shown.insert(number->Text());
            const Ref<Object> effect = Scenes::FindObject("__FXCache__/LevelUp");
            celebrated = celebrated || (effect && effect->IsActive());
        }
        EXPECT_EQ(shown, std::set<std::string>{"3"}) << "the arrival shows other levels than the one reached";
        EXPECT_EQ(gauge->MinValue(), 750.0f);
        EXPECT_EQ(gauge->MaxValue(), 1500.0f);
        EXPECT_EQ(gauge->CurrentValue(), 900.0f);
        EXPECT_EQ(display->StartingXP(), 900) << "an arrival gains nothing";
        EXPECT_FALSE(celebrated) << "an arrival gains no level";
        player.WalkTo(level->Position() - level->Forward() * 1.8f);
        Picture(player, gauge->GetObject().Position(), "level.png");
    });
    room.ExpectAllWell();
}

/// The host and the boards that stand among the launch stations, any of which could come between a player and the
/// words of a board.
constexpr const char* kAmongTheStations[] = {"TutorialStation", "BoneyardStation", "RangeStation", "CharacterSelect",
                                             "PlayerLevel",     "Stranger",        "Wisp"};

TEST_F(InTheHub, EveryStationsWordsAreInSightFromTheArrivalAndFromBeforeTheStation) {
    room.Boot();
    room.On(0, [] {
        std::vector<Ref<Object>> stations;
        for (Object& station : Scenes::FindObject("__UI_Events__")->Children()) stations.push_back(station);
        for (const char* name :
             {"TutorialStation", "BoneyardStation", "RangeStation", "CharacterSelect", "PlayerLevel"})
            stations.push_back(Scenes::FindObject(name));
        std::vector<Ref<Renderer>> furniture = Undertaker::Get()->GetObject().GetComponentsInChildren<Renderer>();
        for (const char* name : kAmongTheStations) {
            for (const Ref<Renderer>& thing : Scenes::FindObject(name)->GetComponentsInChildren<Renderer>())
                furniture.push_back(thing);
        }
        const Vec3 eyes(0.0f, 1.6f, 0.0f);
        for (const Ref<Object>& station : stations) {
            std::vector<Vec3> readers{station->Position() - station->Forward() * 1.2f + eyes};
            for (const Object& arrival : Scenes::FindObject("Arrivals")->Children())
                readers.push_back(arrival.Position() + eyes);
            for (const Ref<TextMesh>& words : station->GetComponentsInChildren<TextMesh>()) {
                if (words->Text().empty()) continue;
                const Bounds line = words->WorldBounds();
                const float halfWidth = 0.45f * Length(Vec2(line.Size().x, line.Size().z));
                for (const float along : {-halfWidth, 0.0f, halfWidth}) {
                    const Vec3 word = line.center + station->Right() * along;
                    for (const Vec3 reader : readers) {
                        const Ray sight(reader, word - reader);
                        for (const Ref<Renderer>& thing : furniture) {
                            if (thing->GetObject().IsWithin(*station)) continue;
                            const std::optional<float> met = thing->WorldBounds().Raycast(sight);
                            EXPECT_FALSE(met && *met < Distance(reader, word) - 0.05f)
                                << words->GetObject().Path() << " is hidden from (" << reader.x << ", " << reader.z
                                << ") by " << thing->GetObject().Path();
                        }
                    }
                }
            }
        }
    });
    room.ExpectAllWell();
}

/// The tutorial's step counter.
int TutorialStep() {
    const Ref<Blackboard> tutorial = Blackboard::FindGlobal("tutorial");
    return tutorial ? tutorial->GetValue<int>("step") : -1;
}

TEST_F(InTheHub, ThePlayerGoesIntoTheTutorialWhichWaitsForEachStepAndTheHostAnswersAShot) {
    room.Boot();
    room.On(0, [](Stage& stage) {
        Object& station = *Scenes::FindObject("TutorialStation");
        const Ref<EventLauncher> launcher = station.GetComponent<EventLauncher>();
        Player player;
        ASSERT_TRUE(player.WalkTo(station.Position() - station.Forward() * 1.0f)) << "cannot walk to the tutorial";
        player.Face(station.Position() + Vec3(0.0f, 1.4f, 0.0f));
        ASSERT_TRUE(player.WaitUntil([&] { return launcher->JoinedPlayers().Contains(Me()); }, 3.0f));
        player.PullAt(kRight, station.Find("parent/play_button")->Position(), 1.5f);
        ASSERT_TRUE(stage.RunUntil([] { return Stage::Arrived("tutorial") && Me(); }, 15.0f))
            << "the station did not take the player into the tutorial";
    });
    room.On(0, [](Stage& stage) {
        Player player;
        // The gestures come first; the host speaks of the gun as the player is asked to take it up.
        ASSERT_TRUE(stage.RunUntil([] { return TutorialStep() == 0 && HostLine() == "tutorial_welcome"; }, 8.0f))
            << "the host does not greet the player";
        Picture(player, Undertaker::Get()->Position() + Vec3(-0.8f, 1.4f, 0.0f), "tutorial.png");
        // Nothing is done, so nothing moves on.
        player.Wait(6.0f);
        EXPECT_EQ(TutorialStep(), 0);
        player.Grip(kRight);
        player.Wait(0.5f);
        player.Release(kRight);
        EXPECT_TRUE(player.WaitUntil([] { return TutorialStep() == 1; }, 1.0f)) << "the fist did not count";
        player.Wait(0.5f);
        player.State()[Controller::Left].trigger = player.State()[kRight].trigger = 1.0f;
        player.Wait(0.2f);
        player.State()[Controller::Left].trigger = player.State()[kRight].trigger = 0.0f;
        EXPECT_TRUE(player.WaitUntil([] { return TutorialStep() == 2 && HostLine() == "tutorial_draw"; }, 1.0f))
            << "both triggers did not count";

        EXPECT_FALSE(HandOf(kRight).HasWeaponOrHolsteredWeapon()) << "the player comes unarmed";
        player.Reach(kRight, Scenes::FindObject("Bench/Gun")->Position());
        player.Grip(kRight);
        player.Rest(kRight);
        ASSERT_TRUE(HandOf(kRight).HoldingWeapon()) << "the player cannot take up the gun";
        EXPECT_TRUE(player.WaitUntil([] { return TutorialStep() == 3; }, 1.0f)) << "taking the gun did not count";
        player.Wait(0.5f);
        player.ReachToHolster(kRight);
        player.Release(kRight);
        EXPECT_TRUE(player.WaitUntil([] { return TutorialStep() == 4; }, 2.0f)) << "holstering did not count";
        player.Draw(kRight);
        EXPECT_TRUE(player.WaitUntil([] { return TutorialStep() == 5; }, 1.0f)) << "drawing did not count";
        player.Release(kRight);
        player.Wait(0.5f);
        player.Grip(kRight);
        EXPECT_TRUE(player.WaitUntil([] { return TutorialStep() == 6; }, 1.0f)) << "the loose grip did not count";
        player.Wait(2.0f);
        EXPECT_EQ(TutorialStep(), 6) << "the shooting step went on without a shot";

        const Vec3 target = Scenes::FindObject("Targets")->Position() + Vec3(0.0f, 1.2f, 0.0f);
        player.PullAt(kRight, target);
        EXPECT_TRUE(player.WaitUntil([] { return TutorialStep() == 7; }, 1.0f)) << "shooting did not count";

        // The host answers a shot through him once he is done with his line.
        EXPECT_TRUE(player.WaitUntil([] { return HostLine().empty(); }, 5.0f));
        player.Wait(2.5f);
        const Vec3 host = Undertaker::Get()->Position() + Vec3(0.0f, 1.3f, 0.0f);
        player.PullAt(kRight, host);
        EXPECT_TRUE(player.WaitUntil([] { return HostLine().starts_with("shot_"); }, 1.0f))
            << "the host did not answer the shot";
        EXPECT_EQ(TutorialStep(), 7) << "the reloading step went on without a reload";

        player.Flick(kRight, FlickDirection::Left);
        player.Flick(kRight, FlickDirection::Right);
        EXPECT_TRUE(player.WaitUntil([] { return TutorialStep() == 8; }, 2.0f)) << "reloading did not count";

        player.ReachToHolster(kRight);
        player.Release(kRight);
        EXPECT_TRUE(player.WaitUntil([] { return TutorialStep() == 9; }, 2.0f)) << "holstering did not count";

        const Vec3 bottle = Scenes::FindObject("Bench/Bottle")->Position();
        player.Reach(kRight, bottle);
        player.Grip(kRight);
        player.Wait(0.5f);
        EXPECT_EQ(TutorialStep(), 9) << "taking the bottle up is no throw";
        player.Throw(kRight, Vec3(0.0f, 3.0f, 6.0f));
        EXPECT_TRUE(player.WaitUntil([] { return TutorialStep() == 10; }, 2.0f)) << "throwing did not count";

        // A name on the keyboard that pops up over the bench, typed with the tip of the index finger.
        const Ref<UIKeyboard> keyboard = Scenes::Find<UIKeyboard>();
        ASSERT_TRUE(keyboard && player.WaitUntil([&] { return keyboard->IsVisible(); }, 2.0f)) << "no keyboard";
        player.Wait(2.0f);
        EXPECT_EQ(TutorialStep(), 10) << "the name step went on without a name";
        Object& board = keyboard->GetObject();
        player.Face(board.Position());
        const auto press = [&](const char* key) {
            const Vec3 top = board.Find(key)->Position() + board.Up() * (0.02f * keyboard->defaultKeyboardScale.y);
            Poke(player, kRight, top, board.Up());
        };
        for (const char* key : {"key_t", "key_e", "key_x"}) press(key);
        EXPECT_EQ(Scenes::FindObject("Steps/text")->GetComponent<TextMesh>()->Text(), "tex")
            << "the board shows no name";
        Picture(player, board.Position(), "tutorial_keyboard.png");
        press("key_sp_return");
        const Ref<Blackboard> tutorial = Blackboard::FindGlobal("tutorial");
        EXPECT_TRUE(player.WaitUntil([] { return TutorialStep() == 11; }, 1.0f)) << "the name did not count";
        EXPECT_EQ(tutorial->GetValue<std::string>("name"), "tex");
        EXPECT_FALSE(keyboard->IsVisible());
        // Not recentred, the last step goes on by itself after a while.
        EXPECT_TRUE(player.WaitUntil([&] { return tutorial->GetValue<bool>("finished"); }, 20.0f));
        const Ref<Object> home = Scenes::FindObject("EndMenu/panel/town_button");
        ASSERT_TRUE(player.WaitUntil([&] { return home && home->IsActive(); }, 1.0f)) << "no way home at the end";
        Picture(player, home->Position(), "end_menu.png");
    });
    room.ExpectAllWell();
}

class TwoInTheHub : public InTheHub {
protected:
    TwoInTheHub() : InTheHub(2) {}
};

TEST_F(TwoInTheHub, ACharacterChosenAtTheStationAppearsToTheOtherPlayerWhereTheChooserStood) {
    room.Boot();
    const Vec3 stood = room.On(0, [](Stage& stage) {
        const Ref<UICharacterSelect> station = Scenes::Find<UICharacterSelect>();
        EXPECT_TRUE(station) << "the hub has no character select station";
        if (!station) return Vec3();
        Object& board = station->GetObject();
        Player player;
        EXPECT_TRUE(player.WalkTo(board.Position() - board.Forward() * 1.3f));
        EXPECT_TRUE(player.WaitUntil([&] { return station->ShowingController(); }, 3.0f))
            << "standing at the station gave no controllers";
        const Vec3 sheriff = board.Find("Choices/Sheriff/trigger")->Position();
        player.Face(sheriff);
        Picture(player, sheriff, "character_select.png");
        const Vec3 before = Me()->Position();
        player.PullAt(kRight, sheriff);
        EXPECT_TRUE(stage.RunUntil([&] { return station->IsSwapping(); }, 1.0f));
        EXPECT_TRUE(stage.RunUntil([&] { return !station->IsSwapping(); }, 6.0f));
        EXPECT_EQ(GameManager::UserProfile()->GetAvatarVariation(), CharacterVariation::Sheriff_01);
        return before;
    });
    const auto chooser = [] { return AvatarBase::FindAvatar(Network::Client().FindPlayer(1)); };
    EXPECT_TRUE(room.Until([&] {
        const Ref<AvatarBase> avatar = chooser();
        return avatar && avatar->PrefabVariation() == CharacterVariation::Sheriff_01;
    })) << "the other player does not see the chosen character";
    const std::vector<float> away = room.Each([&] { return Distance(chooser()->Position(), stood); });
    for (const float metres : away) EXPECT_LT(metres, 0.3f) << "the new character does not stand where the old one did";
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh
