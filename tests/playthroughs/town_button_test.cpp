#include "engine/console/console.h"
#include "engine/net/network.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "game/presentation/screen/screen_fader.h"
#include "game/ui/menus/ui_radial_button.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

constexpr float kRoundSecs = 40.0f;

bool IsReady(const Ref<AvatarBase>& avatar) {
    return GameMode::IsValid() && avatar && GameMode::Get()->IsAvatarReady(avatar);
}

/// Three players in a Deathmatch on short rounds without bots, with a lossy line such as the soak's. Each test takes
/// one of them home through the pause menu's TOWN at a moment when the round turns.
class TheTownButton : public testing::Test {
protected:
    TheTownButton() : room(3, {.delayMs = 150, .loss = 0.1f}) {}

    void StartARound() {
        room.Boot("alpine_dm");
        // Without bots nobody dies, and a death would close the menu.
        room.Each([] {
            EXPECT_TRUE(Console::Run(fmt::format("default_round_timeout_secs {}", kRoundSecs)));
            EXPECT_TRUE(Console::Run("allow_bots off"));
        });
        for (int client = 0; client < 3; ++client) {
            room.On(client, [] {
                Ref<ReadyUpTrigger> nearest;
                const Vec3 here = AvatarPlayer::GetLocalAvatar()->Position();
                for (const Ref<ReadyUpTrigger>& ring : Scenes::FindAll<ReadyUpTrigger>()) {
                    if (ring->IsTaken()) continue;
                    if (!nearest || Distance(ring->Position(), here) < Distance(nearest->Position(), here)) {
                        nearest = ring;
                    }
                }
                ASSERT_TRUE(nearest) << "no free ready ring";
                EXPECT_TRUE(Player().StandOn(
                    nearest->GetObject(), [] { return IsReady(AvatarPlayer::GetLocalAvatar()); }, 3.0f));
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

}  // namespace
}  // namespace qh
