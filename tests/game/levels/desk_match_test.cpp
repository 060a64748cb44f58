/*
 * Plays matches with nothing but keys and mouse, and checks that shots land where the crosshair
 * is, that respawning leaves the hands ready, and that the panel names the killer in readable
 * words. AtADesk brings each test to the point where the round runs, both hands can be used and
 * damage counts; the classes derived from it choose the level and whether bots take part. Deaths
 * are dealt directly through damage or a kill, and the test then waits for the panel or the
 * respawn.
 */
#include <functional>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/text/text_mesh.h"
#include "game/ai/monsters/monster_base.h"
#include "game/app/game_manager.h"
#include "game/app/localization.h"
#include "game/avatar/avatar_player.h"
#include "game/avatar/triggers/avatar_volumes.h"
#include "game/hands/hand_controller.h"
#include "game/levels/fast_match.h"
#include "game/ui/hud/ui_respawn_now.h"
#include "game/weapons/damage/damage_params.h"
#include "game/weapons/weapon.h"
#include "support/desk.h"

namespace qh {
namespace {

using enum Controller;

/// A first-time player at a desk, in a level on the fast path, with nothing but the keys and the mouse.
class AtADesk : public AFastMatch {
protected:
    explicit AtADesk(std::string_view level, bool bots) : AFastMatch(level) {
        // Done in the constructor, ahead of SetUp, which waits for the round to start.
        if (!bots) GameMode::Get()->SetAllowBots(false);
    }
    // The waiting is done here because a fatal assertion needs a function that returns void, which
    // a constructor is not.
    void SetUp() override {
        ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 6.0f));
        ASSERT_TRUE(stage.RunUntil([] { return HandOf(Right).CanUseHands() && HandOf(Left).CanUseHands(); }));
        desk.Run(4.5f);  // the start's grace time
    }

    // Looked up at each call and not kept, and dereferenced at once, so it may be used only while
    // a local avatar exists.
    static AvatarPlayer& Me() { return *AvatarPlayer::GetLocalAvatar(); }
    static UIRespawnNow& Panel() { return *Scenes::Find<UIRespawnNow>(); }

    /// X, or Shift and X for the left hand.
    void Holster(Controller hand) {
        if (hand == Left) desk.input.Press(KeyCode::LeftShift);
        desk.Tap(KeyCode::X, 0.1f);
        desk.input.Release(KeyCode::LeftShift);
        // Time for the hand to finish its movement, so that callers can look at what it holds
        // straight away.
        desk.Run(1.4f);
    }
    /// Steps through the frames until the player is alive again.
    bool RunUntilRespawned() {
        // The check comes before the step, so a player who is already alive costs no frames. After
        // 20 s the answer is false, and the caller decides what that means.
        for (const float end = Time::Now() + 20.0f; Time::Now() < end; desk.Run(0.25f)) {
            if (!Me().IsDead()) return true;
        }
        return false;
    }

    Player player;
    Desk desk{stage, player};
};

class AtADeskInTheCamp : public AtADesk {
protected:
    AtADeskInTheCamp() : AtADesk("alpine_dm", false) {}

    /// From the eyes, level, a way along which they see nothing for 25 m.
    static Vec3 OpenWay() {
        const Vec3 eye = Desk::Eye().Position();
        // Tries 36 directions, ten degrees apart, and takes the first whose ray meets no collider.
        // The 25 m reach past the farthest target, at 20 m, so no wall can stop a shot meant for
        // one.
        for (float yaw = 0.0f; yaw < 360.0f; yaw += 10.0f) {
            const Vec3 way = Euler(0.0f, yaw, 0.0f) * kForward;
            if (Physics::RaycastAll({eye, way}, 25.0f).empty()) return way;
        }
        // This marks the test as failed but does not stop it, so a direction still has to be
        // returned.
        ADD_FAILURE() << "the camp is walled in round " << fmt::format("{}", eye);
        return kForward;
    }
};

TEST_F(AtADeskInTheCamp, AShotAtWhatTheCrosshairCoversHitsItWithEitherHandNearAndFar) {
    const Vec3 way = OpenWay();
    for (Controller hand : {Right, Left}) {
        Holster(hand);
        const Ref<Weapon> gun = HandOf(hand).CurrentWeapon();
        ASSERT_TRUE(gun) << "one X draws";
        // The gun is not where the eye is, so the barrel has to turn by a different angle for each
        // distance. A gun that was right only far away would miss the near target.
        for (float metres : {2.0f, 20.0f}) {
            const Vec3 point = Desk::Eye().Position() + way * metres;
            // The cube is 5 cm wide, so a hit needs a true aim, and its health of 1000 is there to
            // show a loss, however small.
            Damageable& target = stage.Add<Damageable>(
                fmt::format(R"({{"position": [{}, {}, {}], "BoxCollider": {{"size": [0.05, 0.05, 0.05]}},
                                 "Damageable": {{"health": 1000, "defaultHealth": 1000}}}})",
                            point.x, point.y, point.z));
            desk.LookAt(point, 1.0f);
            // What a laser sight along the barrel would show.
            const auto sight = Physics::Raycast({gun->MuzzlePosition(), gun->Muzzle()->Forward()}, 30.0f);
            EXPECT_TRUE(sight && &sight->collider->GetObject() == &target.GetObject())
                << EnumName(hand) << " hand at " << metres << " m: the barrel points "
                << Angle(gun->Muzzle()->Forward(), Normalized(point - gun->MuzzlePosition())) << " degrees off";
            desk.Tap(hand == Right ? KeyCode::MouseLeft : KeyCode::MouseRight, 0.5f);
            EXPECT_LT(target.health, 1000.0f) << EnumName(hand) << " hand at " << metres << " m";
            // Both targets lie along the same line of sight, so the near one would otherwise catch
            // the shot at the far one.
            target.GetObject().SetActive(false);
        }
        Holster(hand);
    }
}

TEST_F(AtADeskInTheCamp, AfterARespawnTheHandsAreOpenAndOneXDraws) {
    Holster(Right);
    ASSERT_TRUE(HandOf(Right).HoldingWeapon());
    desk.Tap(KeyCode::Q, 0.2f);  // the left hand closed on nothing
    // The grip stays closed after the key is up, so the player dies with a closed hand, and the
    // respawn has something to open.
    ASSERT_EQ(player.State()[Left].grip, 1.0f);

    Me().KillOffPlayer();
    desk.Run(1.0f);
    ASSERT_TRUE(Me().IsDead());
    desk.Tap(KeyCode::E, 0.2f);  // a dead player's presses count for nothing either
    ASSERT_TRUE(RunUntilRespawned());
    desk.Run(0.5f);
    for (Controller hand : {Left, Right}) {
        EXPECT_EQ(player.State()[hand].grip, 0.0f) << EnumName(hand);
        EXPECT_FALSE(HandOf(hand).CurrentItem()) << EnumName(hand);
    }
    for (Controller hand : {Right, Left}) {
        Holster(hand);
        EXPECT_TRUE(HandOf(hand).HoldingWeapon()) << EnumName(hand) << " hand: one X draws";
    }
}

TEST_F(AtADeskInTheCamp, ADeadPlayerComesBackSoonerWithTheKeysThatThePanelNames) {
    Me().KillOffPlayer();
    for (const float end = Time::Now() + 5.0f; !Panel().IsVisible() && Time::Now() < end;) desk.Run(0.1f);
    ASSERT_TRUE(Panel().IsVisible());
    EXPECT_EQ(Panel().GetObject().Find("parent/Hint")->GetComponent<TextMesh>()->Text(),
              "Close both hands (E and Q) to come back sooner");
    // Waits just past the delay before which coming back is not allowed, so that the presses below
    // count.
    desk.Run(GameManager::Instance()->delayBeforeRespawnAllowedSecs + 0.1f);
    // Noted before the keys are pressed, to have the time at which the player would have come back
    // without them.
    const float dueAt = Panel().autoRespawnTime;
    desk.Tap(KeyCode::E, 0.0f);
    desk.Tap(KeyCode::Q, 0.5f);
    EXPECT_FALSE(Me().IsDead());
    EXPECT_LT(Time::Now(), dueAt - 1.0f);
    // The keys that brought the player back also closed both hands, and the new life must not
    // begin with them closed.
    for (Controller hand : {Left, Right}) EXPECT_EQ(player.State()[hand].grip, 0.0f) << EnumName(hand);
}

class AtADeskAmongBots : public AtADesk {
protected:
    AtADeskAmongBots() : AtADesk("alpine_dm", true) {}
};

TEST_F(AtADeskAmongBots, TheRespawnPanelNamesTheBotThatKilled) {
    Ref<AvatarBase> bot;
    // Leaves the last bot of the list in the variable. Any of them will do, as the name is read
    // from the same bot.
    for (const Ref<AvatarBot>& each : Bots()) bot = each;
    ASSERT_TRUE(bot);
    DamageParams shot(bot, WeaponType::Hellfire, 1000.0f, bot->Position(), Me().Position());
    Me().OnDamaged(shot);
    ASSERT_TRUE(stage.RunUntil([] { return Panel().IsVisible(); }, 2.0f));
    EXPECT_EQ(Panel().killedByText->Text(), "KILLED BY " + bot->PlayerName());
    // With an empty name the comparison above would hold and the panel would still name nobody.
    EXPECT_FALSE(bot->PlayerName().empty());
}

// Deaths that no player, bot or monster dealt are named in a player's words too, never by the code's names.
TEST_F(AtADeskInTheCamp, TheRespawnPanelNamesWhatElseKilledAsAPlayerReadsIt) {
    const Ref<AvatarBase> me = &Me();
    // Kept outside the function that fills it, so that the loop can switch the zone off after the
    // death; left on, it could kill the player again.
    Ref<Object> fallZone;
    const struct {
        const char* death;
        std::function<void()> kill;
        const char* reads;
    } deaths[] = {
        {"one's own dynamite",
         [&] {
             // The player is both the dealer and the victim, which is what makes this one's own
             // doing.
             DamageParams blast(me, WeaponType::Dynamite, 1000.0f, Me().Position(), Me().Position());
             Me().OnDamaged(blast);
         },
         "KILLED BY YOURSELF"},
        {"a fall out of the world",
         [&] {
             const Vec3 at = Me().Position();
             fallZone = &stage.Add(fmt::format(R"({{"position": [{}, {}, {}], "BoxCollider": {{"size": [3, 4, 3]}},
                                                   "AvatarKillTrigger": {{}}}})",
                                               at.x, at.y + 1.0f, at.z));
         },
         "KILLED BY A FALL"},
        {"being killed off, as a team is at a round's end", [&] { Me().KillOffPlayer(); }, "KILLED BY AN EXPLOSION"},
        {"a blow whose monster is gone",
         [&] {
             // No dealer is given, so the weapon's type is all the panel has to go by.
             DamageParams blow(nullptr, WeaponType::MonsterWeapon, 1000.0f, Me().Position(), Me().Position());
             Me().OnDamaged(blow);
         },
         "KILLED BY A MONSTER"},
    };
    // The cases share one player and run in order. Each has to wait out the death before it and
    // then the protection that follows a respawn, or its own blow would not count.
    for (const auto& [death, kill, reads] : deaths) {
        ASSERT_TRUE(RunUntilRespawned()) << death;
        // A player who has just come back cannot be hurt for a while.
        ASSERT_TRUE(stage.RunUntil([] { return !Me().IsAvatarInvulnerable() && !Me().IsInvulnerable(); }, 10.0f));
        kill();
        EXPECT_TRUE(stage.RunUntil([] { return Panel().IsVisible(); }, 5.0f)) << death;
        EXPECT_EQ(Panel().killedByText->Text(), reads) << death;
        if (fallZone) fallZone->SetActive(false);
    }
}

TEST(KillerNames, EveryKindOfWeaponHasAName) {
    Stage stage;
    // The text's key is built from the enum member's name, so a weapon added without a matching
    // text fails here and not on a player's panel. Undefined stands for no weapon and is left out.
    for (const EnumMember& weapon : EnumMembers<WeaponType>()) {
        if (weapon.value == int(WeaponType::Undefined)) continue;
        bool found = false;
        Localization::GetLocalizedText("ui/killed_by/" + std::string(weapon.name), found);
        EXPECT_TRUE(found) << weapon.name;
    }
}

class AtADeskInTheSquare : public AtADesk {
protected:
    AtADeskInTheSquare() : AtADesk("Courthouse_Horde", false) {}
};

TEST_F(AtADeskInTheSquare, TheRespawnPanelNamesTheKindOfMonsterThatKilled) {
    Ref<MonsterBase> monster;
    ASSERT_TRUE(stage.RunUntil(
        [&] {
            // Keeps the last living monster that has a view ID. None may be there when the round
            // starts, so the search is repeated for up to a minute.
            for (const Ref<MonsterBase>& each : Scenes::FindAll<MonsterBase>()) {
                if (!each->IsDead() && each->ViewID() != 0) monster = each;
            }
            return bool(monster);
        },
        60.0f));
    DamageParams blow(monster, WeaponType::MonsterWeapon, 1000.0f, monster->Position(), Me().Position());
    Me().OnDamaged(blow);
    ASSERT_TRUE(stage.RunUntil([] { return Panel().IsVisible(); }, 2.0f));
    EXPECT_EQ(Panel().killedByText->Text(), "KILLED BY A GHOUL");
}

}  // namespace
}  // namespace qh
