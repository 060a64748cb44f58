#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/animation/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/sound.h"
#include "engine/console/console.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "engine/xr/tracked_rig.h"
#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "game/app/profile/save_game.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/triggers/event_launcher.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "game/match/undertaker_rooms.h"
#include "game/platform/platform.h"
#include "game/ui/match/ui_start_round.h"
#include "game/ui/menus/diorama_man.h"
#include "game/ui/menus/ui_radial_menu_manager.h"
#include "game/weapons/guns/utility/menu_gun.h"
#include "game/weapons/weapon.h"
#include "playthroughs/station.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

constexpr Controller kRight = Controller::Right;

Ref<AvatarPlayer> Me() {
    return AvatarPlayer::GetLocalAvatar();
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

/// The names of the clips that play now.
std::set<std::string> Playing() {
    std::set<std::string> names;
    for (const int emitter : Sounds::Playing()) {
        if (const std::shared_ptr<AudioClip> clip = Sounds::Clip(emitter)) names.insert(clip->Name());
    }
    return names;
}

/// A player whose every frame also notes the clips that play, so that a short sound is not missed while they walk.
struct Listener {
    explicit Listener(Stage& stage)
        : player([this, &stage] {
              stage.Step();
              for (const std::string& name : Playing()) heard.insert(name);
          }) {}
    /// Steps until the clip of that name has played since the last `Forget`; false if it has not within the time.
    bool Hears(const std::string& clip, float secs) {
        return player.WaitUntil([&] { return heard.contains(clip); }, secs);
    }
    void Forget() { heard.clear(); }

    std::set<std::string> heard;
    Player player;
};

std::string TextOf(std::string_view path) {
    const Ref<Object> object = Scenes::FindObject(path);
    const Ref<TextMesh> text = object ? object->GetComponent<TextMesh>() : nullptr;
    return text ? text->Text() : "<none>";
}

/// Walks to stand before a board, `metres` from it, and faces it.
void StandBefore(Player& player, const Object& board, float metres) {
    ASSERT_TRUE(player.WalkTo(board.Position() - board.Forward() * metres, 0.3f, 60.0f))
        << "cannot walk to " << board.Path();
    player.Face(board.Position() + Vec3(0.0f, 1.5f, 0.0f));
    player.Wait(0.5f);
}

/// Players in the hub, each a client process of its own, with the real server; they act only through the simulated
/// head and hands.
class InTown : public testing::Test {
protected:
    explicit InTown(int clients = 1) : room(clients) {}

    Room room;
};

/// Alone at the Deathmatch station, the player holds PLAY; true once the station has taken him into its level.
bool PlayTheDeathmatchAlone(Room& room) {
    playthrough::JoinAtTheStation(room, 0, playthrough::kDeathmatchStation);
    room.On(0, [] {
        const Ref<Object> play = Scenes::FindObject(playthrough::kDeathmatchStation)->Find("parent/play_button");
        ASSERT_TRUE(play && play->IsActive());
        Player().PullAt(kRight, play->Position(), 1.5f);
    });
    return room.UntilIn("alpine_dm", 40.0f);
}

/// In the match's lobby the player, whom no bot may hurt while he is watched, readies on the nearest ring and waits
/// for the round to start.
void ReadyForTheRound(Stage& stage, Player& player) {
    ASSERT_TRUE(Console::Run("invulnerable true"));
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::WaitingForPlayers() && Me(); }, 10.0f));
    Ref<ReadyUpTrigger> ring;
    for (const Ref<ReadyUpTrigger>& candidate : Scenes::FindAll<ReadyUpTrigger>()) {
        if (!ring || Distance(candidate->Position(), Me()->Position()) < Distance(ring->Position(), Me()->Position())) {
            ring = candidate;
        }
    }
    ASSERT_TRUE(ring);
    ASSERT_TRUE(player.StandOn(ring->GetObject(), [] { return GameMode::Get()->IsAvatarReady(Me()); }, 3.0f));
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 15.0f)) << "the round has not started";
}

TEST_F(InTown, CasualModeTickedOnTheSettingsBoardIsKeptAndReloadsTheGunInAMatch) {
    room.Boot();
    room.On(0, [] {
        ASSERT_FALSE(GameManager::UserProfile()->enableCasualMode) << "casual mode is on from the start";
        const Ref<Object> settings = Scenes::FindObject("SettingsMenu");
        ASSERT_TRUE(settings) << "the hub has no settings board";
        Player player;
        StandBefore(player, *settings, 1.2f);
        const Ref<Object> box = settings->Find("parent/options/casual_mode");
        ASSERT_TRUE(box && box->IsActive()) << "the settings board shows no casual mode box";
        const Ref<Object> check = box->Find("checkmark");
        EXPECT_FALSE(check->IsActive());
        player.PullAt(kRight, box->Find("trigger")->Position());
        player.Wait(0.3f);
        EXPECT_TRUE(GameManager::UserProfile()->enableCasualMode) << "the box did not switch casual mode on";
        EXPECT_TRUE(check->IsActive()) << "the box is not ticked";
        const std::shared_ptr<PlayerProfile> saved = SaveGame::Load(false);
        ASSERT_TRUE(saved);
        EXPECT_TRUE(saved->enableCasualMode) << "the save on disk does not keep it";
        Picture(player, box->Position(), "settings_casual.png");

        // Ticked again, it goes off, and once more on.
        player.PullAt(kRight, box->Find("trigger")->Position());
        player.Wait(0.3f);
        EXPECT_FALSE(GameManager::UserProfile()->enableCasualMode);
        EXPECT_FALSE(check->IsActive());
        player.PullAt(kRight, box->Find("trigger")->Position());
        player.Wait(0.3f);
        EXPECT_TRUE(GameManager::UserProfile()->enableCasualMode);
    });
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(PlayTheDeathmatchAlone(room)) << "the station did not take the player into the match";
    room.On(0, [](Stage& stage) {
        Player player;
        ASSERT_NO_FATAL_FAILURE(ReadyForTheRound(stage, player));

        // The round's banner says what casual mode does.
        const Ref<UIStartRound> banner = Scenes::Find<UIStartRound>();
        const Ref<Object> note = banner ? banner->GetObject().Find("parent/Casual") : nullptr;
        ASSERT_TRUE(note) << "the match's banner has no casual mode line";
        EXPECT_TRUE(stage.RunUntil([&] { return note->IsActive(); }, 3.0f)) << "the banner does not say casual mode";
        player.Wait(3.0f);

        // Six shots empty the gun, which reloads itself without a flick.
        player.Draw(kRight);
        const Ref<Weapon> gun = HandOf(kRight).CurrentWeapon();
        ASSERT_TRUE(gun) << "no gun drawn";
        const Vec3 ground = Me()->Position() + Me()->GetObject().Forward() * 4.0f;
        for (int shot = 0; shot < 6 && gun->bullets > 0; ++shot) {
            player.PullAt(kRight, ground);
            player.Wait(0.3f);
        }
        EXPECT_TRUE(gun->IsEmpty() || gun->GetChamberState() != Weapon::ChamberState::Closed)
            << "the shots did not empty it";
        EXPECT_TRUE(player.WaitUntil(
            [&] { return gun->bullets == gun->maxBullets && gun->GetChamberState() == Weapon::ChamberState::Closed; },
            3.0f))
            << "the empty gun did not reload itself: " << gun->bullets << " bullets";
    });
    room.ExpectAllWell();
}

// A player who took up the hub's menu gun, shot a board's tab with it and let go of it still holds it, dissolved; the
// match that follows takes it away, and the same right hand draws the match's gun from its holster.
TEST_F(InTown, AfterTheHubsMenuGunTheRightHandDrawsFromTheHolsterInAMatch) {
    room.Boot();
    room.On(0, [] {
        const Ref<Object> board = Scenes::FindObject("__Boards__/Leaderboard");
        ASSERT_TRUE(board) << "the hub has no leaderboard";
        Player player;
        ASSERT_TRUE(TakeTheHubsMenuGun(player)) << "the right hand did not take up the hub's menu gun";
        StandBefore(player, *board, 2.2f);
        const Ref<Object> tab = board->Find("Tabs/Views/friends");
        ASSERT_TRUE(tab) << "the board has no friends tab";
        player.Face(tab->Position());
        player.PullAt(kRight, MuzzleOn(player, kRight, tab->Position()));
        player.Wait(0.3f);
        player.Release(kRight);
        player.Wait(0.5f);
        const Ref<MenuGun> gun = HandOf(kRight).CurrentItem().As<MenuGun>();
        ASSERT_TRUE(gun) << "the menu gun let go is no longer in the hand";
        EXPECT_FALSE(gun->IsGripping());
    });
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(PlayTheDeathmatchAlone(room)) << "the station did not take the player into the match";
    room.On(0, [](Stage& stage) {
        Player player;
        ASSERT_NO_FATAL_FAILURE(ReadyForTheRound(stage, player));
        player.Wait(4.0f);  // the start's grace time
        EXPECT_FALSE(HandOf(kRight).CurrentItem())
            << "the right hand came into the match holding " << HandOf(kRight).CurrentItem()->Name();
        player.Draw(kRight);
        EXPECT_TRUE(HandOf(kRight).CurrentWeapon()) << "the right hand drew nothing from its holster";
    });
    room.ExpectAllWell();
}

TEST_F(InTown, TheHostOnAStationPopsUpWelcomesAsksChattersLooksAtThePlayerAndSendsThemOff) {
    room.Boot();
    room.On(0, [](Stage& stage) {
        const Ref<Object> station = Scenes::FindObject(playthrough::kShootoutStation);
        const Ref<UndertakerRooms> host = station->GetComponentInChildren<UndertakerRooms>(Inactive::Include);
        ASSERT_TRUE(host) << "the station has no host";
        const Ref<Object> pivot = host->Pivot();
        ASSERT_TRUE(pivot);
        EXPECT_FALSE(host->IsVisible()) << "the host shows before anyone comes";

        // Walking up, the player sees him rise with a sound, and welcome them.
        Listener ears(stage);
        Player& player = ears.player;
        StandBefore(player, *station, 3.0f);
        EXPECT_TRUE(ears.heard.contains("host_rise")) << "no sound as the host rises";
        EXPECT_TRUE(player.WaitUntil([&] { return host->IsVisible(); }, 1.0f)) << "the host has not popped up";
        EXPECT_TRUE(player.WaitUntil([&] { return pivot->LocalScale() == host->visibleScale; }, 1.0f))
            << "the host has not grown to his size";
        EXPECT_TRUE(ears.Hears("host_welcome", 2.0f)) << "the host does not welcome the player";
        const Ref<Animator> animator = host->GetComponentInChildren<Animator>();
        ASSERT_TRUE(animator);
        // The welcome heard may be another station's host, passed on the way up: this one's follows.
        EXPECT_TRUE(player.WaitUntil(
            [&] {
                return animator->CurrentState().IsName(AnimatorId("Welcome")) ||
                       animator->NextState().IsName(AnimatorId("Welcome"));
            },
            2.0f));

        // His eyes follow the player's head.
        ASSERT_TRUE(player.WaitUntil([&] { return host->AllowGazing(); }, 1.0f)) << "his eyes do not move once up";
        player.Wait(0.1f);
        const auto watches = [&] {
            const Vec3 head = TrackedRig::Current()->centerEyeAnchor->Position();
            for (const Ref<Object>& eye : {host->leftEye, host->rightEye}) {
                if (Dot(eye->Forward(), Normalized(head - eye->Position())) < 0.999f) return false;
            }
            return true;
        };
        EXPECT_TRUE(watches()) << "his eyes are not on the player";
        const Vec3 before = TrackedRig::Current()->centerEyeAnchor->Position();
        player.Walk({1.0f, 0.0f}, 0.3f);
        player.Face(station->Position() + Vec3(0.0f, 1.5f, 0.0f));
        player.Wait(0.1f);
        const Vec3 after = TrackedRig::Current()->centerEyeAnchor->Position();
        EXPECT_GT(Distance(before, after), 0.3f) << "the player did not step aside";
        EXPECT_TRUE(watches()) << "his eyes stayed where the player was; shown " << host->IsVisible() << ", gazing "
                               << host->AllowGazing() << ", " << Distance(after, station->Position()) << " m away";
        Picture(player, host->Position() + Vec3(0.0f, 0.3f, 0.0f), "station_host.png");

        ears.Forget();
        // Nearer, he asks them to stand and join, and chatters while they wait.
        StandBefore(player, *station, 1.0f);
        EXPECT_TRUE(ears.Hears("host_join", 1.0f)) << "the host does not ask the player to join";
        EXPECT_TRUE(ears.Hears("host_chatter", 11.0f)) << "the host does not chatter while the player waits";

        ears.Forget();
        // Stepping away, he sinks back with a sound, and is gone.
        StandBefore(player, *station, 6.0f);
        EXPECT_TRUE(ears.Hears("host_sink", 1.0f)) << "no sound as the host goes";
        EXPECT_TRUE(player.WaitUntil([&] { return !host->IsVisible(); }, 1.5f)) << "the host stays";
        EXPECT_EQ(pivot->LocalScale(), Vec3(0.0f));

        // Back, and on PLAY he sends them off.
        ears.Forget();
        StandBefore(player, *station, 1.0f);
        EXPECT_TRUE(ears.Hears("host_welcome", 2.5f)) << "the host does not welcome one who comes back";
        const Ref<Object> play = station->Find("parent/play_button");
        ASSERT_TRUE(play && play->IsActive());
        ears.Forget();
        player.PullAt(kRight, play->Position(), 1.5f);
        EXPECT_TRUE(ears.Hears("host_start", 1.0f)) << "the host does not send the player off";
    });
    room.ExpectAllWell();
}

TEST_F(InTown, TheMirrorByTheCharacterSelectPlaysTheGestureChosenOnTheGestureMenu) {
    room.Boot();
    room.On(0, [] {
        const Ref<DioramaMan> mirror = DioramaMan::Instance();
        ASSERT_TRUE(mirror) << "the hub has no mirror";
        EXPECT_EQ(mirror->FadeAlpha(), DioramaMan::MAX_ALPHA) << "before the first gesture";
        const Ref<Object> select = Scenes::FindObject("CharacterSelect");
        ASSERT_TRUE(select);
        Player player;
        StandBefore(player, *select, 1.6f);
        UIRadialMenuManager& menu = *UIRadialMenuManager::Instance();
        const auto thumb = [&](std::optional<Vec2> stick) {
            player.State()[kRight].touches.Set(Touch::Stick, stick.has_value());
            player.State()[kRight].stick = stick.value_or(Vec2{});
            player.Wait(0.1f);
        };
        thumb(Vec2{0, 0});
        player.Press(kRight, Button::Stick);
        player.Wait(0.3f);
        ASSERT_TRUE(menu.CurrentMenu()) << "the gesture menu does not open at the character select";
        thumb(Vec2{1, 0});
        player.Press(kRight, Button::Stick);
        thumb(std::nullopt);
        player.Wait(0.1f);
        ASSERT_EQ(mirror->SelectedCharacter()->Name(), "Diorama_Outlaw") << "an outlaw sees the outlaw";
        EXPECT_TRUE(mirror->SelectedCharacter()->IsActive());
        EXPECT_FALSE(mirror->GetObject().Find("Diorama_Sheriff")->IsActive());
        const Ref<Animator> animator = mirror->getAnimator();
        ASSERT_TRUE(animator);
        EXPECT_TRUE(animator->CurrentState().IsName(AnimatorId("SocialBow")) ||
                    animator->NextState().IsName(AnimatorId("SocialBow")))
            << "the mirror does not bow";
        EXPECT_LT(mirror->FadeAlpha(), DioramaMan::MAX_ALPHA) << "the mirror does not fade in";
        player.Wait(0.5f);
        EXPECT_EQ(mirror->FadeAlpha(), DioramaMan::MAX_ALPHA);
        Picture(player, mirror->Position() + Vec3(0.0f, 0.6f, 0.0f), "mirror.png");
        EXPECT_TRUE(player.WaitUntil([&] { return mirror->FadeAlpha() == 0.0f; }, 8.0f))
            << "the mirror does not fade out after the gesture";
        EXPECT_TRUE(player.WaitUntil([&] { return menu.MenusEnabled(); }, 3.0f));
    });
    room.ExpectAllWell();
}

/// Three players in the hub, each with a score of experience on the online services.
class ThreeAtTheBoards : public InTown {
protected:
    ThreeAtTheBoards() : InTown(3) {}
};

// The second player, between the others, is a friend of the third, and ends his friendship with the first at the
// console; the server keeps both.
TEST_F(ThreeAtTheBoards, TheLeaderboardShowsAllFriendsAndAroundMeAsThePlayerChooses) {
    room.Boot();
    const uint64_t first = room.On(0, [] { return Platform::CurrentUser()->id; });
    room.On(1, [&] { EXPECT_TRUE(Console::Run(fmt::format("friend_remove {}", first))); });
    const std::vector<std::string> names = room.Each([] { return Platform::CurrentUser()->name; });
    ASSERT_EQ(names.size(), 3u);
    room.Each([&](Stage& stage) {
        const int experience[] = {3000, 2000, 1000};
        const int kills[] = {5, 2, 9};
        Platform::SaveLeaderboardScore(Leaderboard::zqv_xp, experience[room.Me()], nullptr);
        EXPECT_TRUE(stage.RunUntil([] { return !Platform::SaveScoreInProgress(); }));
        Platform::SaveLeaderboardScore(Leaderboard::zqv_shootout_kills, kills[room.Me()], nullptr);
        EXPECT_TRUE(stage.RunUntil([] { return !Platform::SaveScoreInProgress(); }));
    });
    room.Run(1.0f);

    room.On(1, [&] {
        const Ref<Object> board = Scenes::FindObject("__Boards__/Leaderboard");
        const Ref<Object> bestInTown = Scenes::FindObject("__Boards__/BestInTown");
        ASSERT_TRUE(board && bestInTown);
        Player player;
        ASSERT_TRUE(TakeTheHubsMenuGun(player));
        const auto row = [](std::string_view on, int i, std::string_view part) {
            return TextOf(fmt::format("__Boards__/{}/row_{:02}/{}", on, i, part));
        };
        const auto rows = [&](std::string_view on) {
            std::string all;
            for (int i = 0; i < 10; ++i) {
                all +=
                    fmt::format("{}: {} {} {}\n", i + 1, row(on, i, "place"), row(on, i, "name"), row(on, i, "score"));
            }
            return all;
        };
        const auto rowIs = [&](std::string_view on, int i, int place, const std::string& name, std::string_view score) {
            return row(on, i, "place") == std::to_string(place) && row(on, i, "name") == name &&
                   row(on, i, "score") == score;
        };
        const auto separators = [] {
            std::vector<int> shown;
            for (int i = 0; i < 10; ++i) {
                const Ref<Object> line =
                    Scenes::FindObject(fmt::format("__Boards__/Leaderboard/row_{:02}/separator", i));
                if (line && line->IsActive()) shown.push_back(i);
            }
            return shown;
        };
        const auto topThree = [&](int from) {
            return rowIs("Leaderboard", from, 1, names[0], "3,000") &&
                   rowIs("Leaderboard", from + 1, 2, names[1], "2,000") &&
                   rowIs("Leaderboard", from + 2, 3, names[2], "1,000");
        };
        // The player and his friend, each at his place on the whole board.
        const auto friendsFrom = [&](int from) {
            return rowIs("Leaderboard", from, 2, names[1], "2,000") &&
                   rowIs("Leaderboard", from + 1, 3, names[2], "1,000");
        };
        const auto shoot = [&](const Ref<Object>& on, std::string_view tab) {
            const Ref<Object> target = on->Find(tab);
            ASSERT_TRUE(target) << "the board has no tab " << tab;
            player.Face(target->Position());
            player.PullAt(kRight, MuzzleOn(player, kRight, target->Position()));
            player.Wait(0.2f);
        };

        // The board of the best in town fetches its three leaderboards as the player comes among the boards, and shows
        // experience first:
        // the best five above, the player among his friends below, and "N/A" where there is nobody.
        StandBefore(player, *bestInTown, 2.2f);
        const auto bestInTownShowExperience = [&] {
            return rowIs("BestInTown", 0, 1, names[0], "3000") && rowIs("BestInTown", 2, 3, names[2], "1000") &&
                   rowIs("BestInTown", 3, 3, "N/A", "0") && rowIs("BestInTown", 5, 2, names[1], "2000") &&
                   rowIs("BestInTown", 6, 3, names[2], "1000") && row("BestInTown", 7, "name") == "N/A";
        };
        EXPECT_TRUE(player.WaitUntil(bestInTownShowExperience, 5.0f))
            << "the board of the best in town does not show experience: " << row("BestInTown", 0, "name") << ", "
            << row("BestInTown", 5, "name");
        Picture(player, bestInTown->Position() + Vec3(0.0f, 1.5f, 0.0f), "best_in_town.png");
        // Shootout, from what was fetched: the third player's kills lead, and below the player stands under his
        // friend, both at their places on the whole board, without the first between them.
        shoot(bestInTown, "Tabs/shootout");
        EXPECT_TRUE(player.WaitUntil(
            [&] {
                return TextOf("__Boards__/BestInTown/Title") == "SHOOTOUT" &&
                       rowIs("BestInTown", 0, 1, names[2], "9") && rowIs("BestInTown", 1, 2, names[0], "5") &&
                       rowIs("BestInTown", 2, 3, names[1], "2") && rowIs("BestInTown", 5, 1, names[2], "9") &&
                       rowIs("BestInTown", 6, 3, names[1], "2") && row("BestInTown", 7, "name") == "N/A";
            },
            2.0f))
            << "the board of the best in town does not switch to the shootout: " << rows("BestInTown");
        shoot(bestInTown, "Tabs/experience");
        EXPECT_TRUE(player.WaitUntil(bestInTownShowExperience, 2.0f));

        // All: the best from the top.
        StandBefore(player, *board, 2.2f);
        EXPECT_TRUE(player.WaitUntil([&] { return topThree(0); }, 5.0f))
            << "the board does not show the three from the top: " << row("Leaderboard", 0, "name") << ", "
            << row("Leaderboard", 1, "name");
        EXPECT_EQ(TextOf("__Boards__/Leaderboard/Title"), "EXPERIENCE - ALL");
        EXPECT_EQ(row("Leaderboard", 3, "name"), "-");
        EXPECT_THAT(separators(), testing::IsEmpty());
        Picture(player, board->Position() + Vec3(0.0f, 1.5f, 0.0f), "leaderboard_all.png");

        // Friends: the player and his friend, without the first, who leads the board.
        shoot(board, "Tabs/Views/friends");
        EXPECT_TRUE(player.WaitUntil(
            [&] { return TextOf("__Boards__/Leaderboard/Title") == "EXPERIENCE - FRIENDS" && friendsFrom(0); }, 5.0f))
            << "the friends' view does not show the player and his friend: " << row("Leaderboard", 0, "name") << ", "
            << row("Leaderboard", 1, "name");
        EXPECT_EQ(row("Leaderboard", 2, "name"), "-") << "one who is no friend is on the friends' board";
        Picture(player, board->Position() + Vec3(0.0f, 1.5f, 0.0f), "leaderboard_friends.png");

        // Around me: the player among his friends in rows 6 and 7, and the top in rows 1 to 3 above a line.
        shoot(board, "Tabs/Views/near");
        EXPECT_TRUE(player.WaitUntil(
            [&] {
                return TextOf("__Boards__/Leaderboard/Title") == "EXPERIENCE - AROUND ME" && topThree(0) &&
                       friendsFrom(5) && separators() == std::vector<int>{2};
            },
            5.0f))
            << "the view around the player is not filled: row 6 " << row("Leaderboard", 5, "name") << ", line under "
            << testing::PrintToString(separators());
        for (const int empty : {3, 4, 7}) EXPECT_EQ(row("Leaderboard", empty, "name"), "-") << "row " << empty + 1;
        Picture(player, board->Position() + Vec3(0.0f, 1.5f, 0.0f), "leaderboard_near.png");

        // Back to all, the line goes.
        shoot(board, "Tabs/Views/all");
        EXPECT_TRUE(
            player.WaitUntil([&] { return separators().empty() && row("Leaderboard", 5, "name") == "-"; }, 5.0f));
    });
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh
