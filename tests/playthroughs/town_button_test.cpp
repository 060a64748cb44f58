#include <algorithm>
#include <string>
#include <vector>

#include "engine/console/console.h"
#include "engine/net/network.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/hands/hand_controller.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "game/net/net_manager.h"
#include "game/presentation/screen/screen_fader.h"
#include "game/ui/menus/ui_radial_button.h"
#include "game/weapons/damage/damage_params.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

constexpr float kRoundSecs = 40.0f;

/// The avatar of a client's player, seen on whichever client asks.
Ref<AvatarBase> PlayerOf(int client) {
    return AvatarBase::FindAvatar(Network::Client().FindPlayer(client + 1));
}

bool IsReady(const Ref<AvatarBase>& avatar) {
    return GameMode::IsValid() && avatar && GameMode::Get()->IsAvatarReady(avatar);
}

/// Three players in a Deathmatch on short rounds without bots, with a lossy line such as the soak's. Each test takes
/// one of them home through the pause menu's TOWN at a moment when the round turns.
class TheTownButton : public testing::Test {
protected:
    explicit TheTownButton(int clients = 3) : room(clients, {.delayMs = 150, .loss = 0.1f}) {}

    void StartARound() {
        room.Boot("alpine_dm");
        // Without bots nobody dies, and a death would close the menu.
        room.Each([] {
            EXPECT_TRUE(Console::Run(fmt::format("default_round_timeout_secs {}", kRoundSecs)));
            EXPECT_TRUE(Console::Run("allow_bots off"));
        });
        // Over the lossy line a ring that another client has just taken may not yet look taken here, so each one
        // also passes over the rings that those before it went to.
        std::vector<std::string> chosen;
        for (int client = 0; client < 3; ++client) {
            room.On(client, [&] {
                Ref<ReadyUpTrigger> nearest;
                const Vec3 here = AvatarPlayer::GetLocalAvatar()->Position();
                for (const Ref<ReadyUpTrigger>& ring : Scenes::FindAll<ReadyUpTrigger>()) {
                    if (ring->IsTaken() || std::ranges::find(chosen, ring->GetObject().Path()) != chosen.end())
                        continue;
                    if (!nearest || Distance(ring->Position(), here) < Distance(nearest->Position(), here)) {
                        nearest = ring;
                    }
                }
                ASSERT_TRUE(nearest) << "no free ready ring";
                chosen.push_back(nearest->GetObject().Path());
                // The master's word that the player is ready may need a resend or two over the lossy line.
                EXPECT_TRUE(
                    Player().StandOn(nearest->GetObject(), [] { return IsReady(AvatarPlayer::GetLocalAvatar()); }));
            });
        }
        ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 20.0f)) << "the round has not started";
    }

    /// Opens the pause menu, unless it is open, and holds a trigger on TOWN, following it as the menu moves, until
    /// it takes; false when the game holds the menu back just now, or a death closes it first.
    bool PressTown(int client) {
        return room.On(client, [] {
            Player player;
            if (!GameManager::Instance()->IsMenuVisible()) {
                if (GameManager::InhibitPausing || GameManager::InhibitLeaving) return false;
                player.Press(Controller::Left, Button::Start);
            }
            const Ref<Object> home = Scenes::FindObject("button_yes_home");
            EXPECT_TRUE(home && home->IsActive()) << "the pause menu shows no TOWN";
            if (!home || !home->IsActive()) return false;
            const Ref<ActionFlow> leaving = home->GetComponent<UIRadialButton>()->activatedAction;
            player.PressUntil(Controller::Right, *home, [&] { return leaving->IsRunning() || !home->IsActive(); });
            EXPECT_TRUE(leaving->IsRunning() || !home->IsActive()) << "holding the trigger on TOWN did not take";
            return leaving->IsRunning();
        });
    }

    void ExpectHome(int client) {
        EXPECT_TRUE(room.UntilIn(client, "townhub", 20.0f)) << "client " << client << " has not come home";
        room.On(client, [] {
            EXPECT_EQ(Scenes::ActiveName(), "townhub");
            EXPECT_FALSE(GameManager::Instance()->IsMenuVisible()) << "the pause menu is still open";
        });
        room.ExpectAllWell();
    }

    Room room;
};

/// Two players on the fast path in a QuickDraw on main street, whose first duel starts by itself.
class TheTownButtonInADuel : public TheTownButton {
protected:
    TheTownButtonInADuel() : TheTownButton(2) {}

    void StartTheDraw() {
        for (int client = 0; client < 2; ++client) {
            room.On(client, [](Stage& stage) { stage.Boot("streets", "fast_path true"); });
            ASSERT_TRUE(room.UntilIn(client, "streets"));
        }
        ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 15.0f)) << "the series has not started";
        ASSERT_TRUE(room.Until([] { return GameManager::Instance()->EnableWeapons; }, 15.0f)) << "no draw";
    }
};

TEST_F(TheTownButton, TakesTheMasterHomeAsTheRoundStarts) {
    StartARound();
    ASSERT_TRUE(PressTown(0));
    ExpectHome(0);
}

TEST_F(TheTownButton, TakesAPlayerHomeInTheRoundsLastMoments) {
    StartARound();
    room.Run(kRoundSecs - 8.0f);
    ASSERT_TRUE(PressTown(1));
    ExpectHome(1);
}

// The menu was opened while the round ran, and TOWN takes just as the master sends the room on to the next level,
// as its board does at the round's end: the room's message comes in before the player is out of the room.
TEST_F(TheTownButton, TakesAPlayerHomeAsTheRoomGoesOnToTheNextLevel) {
    StartARound();
    room.Run(kRoundSecs - 10.0f);
    room.On(1, [] { Player().Press(Controller::Left, Button::Start); });
    ASSERT_TRUE(room.Until(1, [] { return GameMode::RoundOver(); }, 15.0f));
    room.Run(4.0f);
    ASSERT_TRUE(PressTown(1));
    room.On(0, [] { GameManager::Instance()->SendLoadLevel("alpine_dm", false); });
    ExpectHome(1);
    room.Run(5.0f);
    room.On(1, [] {
        EXPECT_EQ(Scenes::ActiveName(), "townhub") << "the room's next level took the player away";
        EXPECT_LT(ScreenFader::GetMaxAlpha(), 0.1f) << "the room's fade to black has stayed";
    });
}

// The room goes on to its next level, and a player pauses there before the level has given them a place: the menu
// opens where they stand until then, and comes along when they are placed, so that its TOWN still takes.
TEST_F(TheTownButton, TakesHomeAPlayerWhoPausedBeforeTheNextLevelGaveThemAPlace) {
    StartARound();
    ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, kRoundSecs + 15.0f));
    room.Run(3.0f);
    Ref<SpawnManager> lastLevel;
    room.On(1, [&] { lastLevel = SpawnManager::Instance(); });
    room.On(0, [] { GameManager::Instance()->SendLoadLevel("alpine_dm", false); });
    const bool unplaced = room.On(1, [&](Stage& stage) {
        const bool loaded = stage.RunUntil(
            [&] { return AvatarPlayer::GetLocalAvatar() && SpawnManager::Instance() != lastLevel; }, 15.0f);
        EXPECT_TRUE(loaded) << "the next level has not come";
        if (!loaded || AvatarPlayer::LocalPlayerHasSpawned()) return false;
        Player().Press(Controller::Left, Button::Start);
        EXPECT_TRUE(GameManager::Instance()->IsMenuVisible()) << "the menu does not open before the player's place";
        return !AvatarPlayer::LocalPlayerHasSpawned();
    });
    ASSERT_TRUE(unplaced) << "the player had a place before the menu opened";
    ASSERT_TRUE(room.Until(1, AvatarPlayer::LocalPlayerHasSpawned, 15.0f)) << "the player got no place";
    room.Run(0.5f);
    room.On(1, [] {
        const Ref<Object> home = Scenes::FindObject("button_yes_home");
        ASSERT_TRUE(home);
        EXPECT_LT(Distance(home->Position(), AvatarPlayer::GetLocalAvatar()->Position()), 3.0f)
            << "the menu stayed where the player stood before their place";
    });
    ASSERT_TRUE(PressTown(1));
    ExpectHome(1);
}

// TOWN takes while the room is moving on: the master's word for the next level reaches each player during its
// leave. The leaver comes home and stays there; the other two go on to the level together without it, under a master
// of their own when the leaver was the master.
class TheTownButtonAsTheRoomMovesOn : public TheTownButton {
protected:
    /// The room's next level is sent `sendAfterSecs` after `leaver` takes TOWN, or before it when negative.
    void LeaveAsTheRoomMovesOn(int leaver, float sendAfterSecs) {
        StartARound();
        room.Run(kRoundSecs - 5.0f);
        room.On(leaver, [] { GameManager::Instance()->ShowPauseMenu(); });
        ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 15.0f));
        room.Run(3.0f);
        const auto send = [&] { room.On(0, [] { GameManager::Instance()->SendLoadLevel("alpine_dm", false); }); };
        const auto town = [&] {
            room.On(leaver, [] {
                const Ref<UIRadialButton> home = GameManager::Instance()->pauseMenuYesHomeButton;
                ASSERT_TRUE(home && home->GetObject().IsActive()) << "the pause menu shows no TOWN";
                home->activatedAction->StartActions();
            });
        };
        if (sendAfterSecs < 0.0f) {
            send();
            room.Run(-sendAfterSecs);
            town();
        } else {
            town();
            room.Run(sendAfterSecs);
            send();
        }

        ExpectHome(leaver);
        const std::vector<int> others = leaver == 0 ? std::vector{1, 2} : std::vector{0, 2};
        for (const int client : others) {
            ASSERT_TRUE(room.Until(
                client,
                [] {
                    return Stage::Arrived("alpine_dm") && NetManager::GetPlayerCount() == 2 &&
                           AvatarPlayer::GetLocalAvatar() && GameMode::IsValid() && !GameMode::RoundOver();
                },
                30.0f))
                << "client " << client << " has not gone on to the next level";
        }
        room.Run(5.0f);
        room.On(leaver, [](Stage& stage) {
            EXPECT_EQ(Scenes::ActiveName(), "townhub") << "the room's next level took the leaver away";
            EXPECT_FALSE(stage.log.Contains("Loading scene:       alpine_dm")) << "the leaver loaded the room's level";
        });
        EXPECT_EQ(room.On(others[0], Network::IsMasterClient) + room.On(others[1], Network::IsMasterClient), 1)
            << "the room has no one master";
        for (const int client : others) {
            room.On(client, [&](Stage& stage) {
                EXPECT_EQ(Scenes::ActiveName(), "alpine_dm") << client;
                EXPECT_EQ(stage.log.Count("[GameManager] ------ Loading scene:       alpine_dm ------"), 1) << client;
            });
        }
        room.ExpectAllWell();
    }
};

TEST_F(TheTownButtonAsTheRoomMovesOn, TakesHomeAPlayerWhoseLeaveTheRoomsWordOvertakes) {
    LeaveAsTheRoomMovesOn(1, -0.4f);
}

TEST_F(TheTownButtonAsTheRoomMovesOn, TakesTheMasterHomeWhoSendsTheRoomOnAsItLeaves) {
    LeaveAsTheRoomMovesOn(0, 0.0f);
}

// The duelist who pauses at the draw and is shot down lies dead with the menu up until the next duel, as the series
// holds the dead: the death takes the controllers away, and the menu brings them out again, so its TOWN still takes.
TEST_F(TheTownButtonInADuel, TakesHomeADuelistShotDownUnderThePauseMenu) {
    StartTheDraw();
    room.On(1, [] {
        Player().Press(Controller::Left, Button::Start);
        EXPECT_TRUE(GameManager::Instance()->IsMenuVisible()) << "the menu does not open at the draw";
    });
    // The foe's shot, which the shooter's client judges.
    room.On(0, [] {
        const Ref<AvatarPlayer> me = AvatarPlayer::GetLocalAvatar();
        const Ref<AvatarBase> foe = PlayerOf(1);
        DamageParams shot(me, WeaponType::Hellfire, 500.0f, me->Position(), foe->Position() + kUp);
        EXPECT_TRUE(foe->OnDamaged(shot));
    });
    ASSERT_TRUE(room.Until(1, [] { return AvatarPlayer::GetLocalAvatar()->IsDead(); }, 3.0f)) << "no death";
    room.Run(0.5f);
    room.On(1, [] {
        EXPECT_TRUE(GameManager::Instance()->IsMenuVisible()) << "the death closed the menu";
        EXPECT_TRUE(HandController::ControllersVisible()) << "the menu is up with no laser to work it";
    });
    ASSERT_TRUE(PressTown(1));
    ExpectHome(1);
}

}  // namespace
}  // namespace qh
