#include "game/match/modes/robbery.h"
#include "engine/base/system/files.h"
#include "engine/console/console.h"
#include "engine/host/launch_options.h"
#include "engine/net/network.h"
#include "engine/render/text/text_mesh.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_variables_manager.h"
#include "game/match/modes/safe.h"
#include "game/match/spawning/spawn_point.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "game/ui/hud/ui_lives_counter.h"
#include "game/weapons/damage/damage_params.h"
#include "playthroughs/station.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

using Outcome = Robbery::RobberyOutcome;
using Battle = Robbery::FinalBattle;

Ref<Robbery> Mode() {
    return GameMode::Get<Robbery>();
}

Ref<AvatarPlayer> Me() {
    return AvatarPlayer::GetLocalAvatar();
}

/// The zone of the local player's place.
std::string MyZone() {
    const Ref<SpawnPoint> place = Me() ? Me()->GetSpawnPoint() : nullptr;
    return place ? place->zoneId : "";
}

/// A robber and a lawman, each a client process started as `./play` does, with bots for the other four places, on
/// the moving train. Kills are registered as every client registers a death it has seen; the rest is the game's.
class ARobberyOnTheTrain : public testing::Test {
protected:
    /// Each living player draws a gun from the right holster and puts it back.
    void EachDraws(std::string_view when) {
        room.Each([&](Stage& stage) {
            if (!Me() || Me()->IsDead()) return;
            Player player([&] { stage.Step(); });
            player.Draw(Controller::Right);
            EXPECT_TRUE(HandOf(Controller::Right).HoldingWeapon()) << "no gun to draw " << when;
            player.ReachToHolster(Controller::Right);
            player.Release(Controller::Right);
            player.Rest(Controller::Right);
        });
    }

    /// The player steps onto a free ring of that side.
    void ReadyFor(int client, Team team) {
        room.On(client, [&] {
            for (const Ref<ReadyUpTrigger>& ring : Scenes::FindAll<ReadyUpTrigger>()) {
                if (ring->team != team || ring->IsTaken()) continue;
                EXPECT_TRUE(Player().StandOn(
                    ring->GetObject(), [] { return GameMode::IsValid() && GameMode::Get()->IsAvatarReady(Me()); },
                    3.0f));
                return;
            }
            ADD_FAILURE() << "no free ring of " << EnumName(team);
        });
    }

    /// The robber kills so many lawmen (the lawman's player first, then bots), as every client sees it.
    void RobberKills(int count) {
        for (int i = 0; i < count; ++i) {
            room.Each([&] {
                const FastList<Ref<AvatarBase>> blue = Mode()->BlueTeamPlayers();
                const Ref<AvatarBase> robber = AvatarBase::FindAvatar(Network::Client().FindPlayer(1));
                Mode()->RegisterKill(robber, blue[i % blue.Count()], WeaponType::Hellfire, 1.0f);
            });
            room.Step(2);
        }
    }

    /// The robbers win the zone they fight in, and both sides move one car towards the caboose.
    void RobbersTakeTheCar(std::string_view next) {
        RobberKills(room.On(0, [] { return GameVariablesManager::KillsPerArea(); }));
        ASSERT_TRUE(room.Until([] { return Mode()->AdvancePending(); }, 1.0f)) << "the zone was not won";
        room.Each([] {
            EXPECT_FALSE(GameMode::EnableShooting(true, Me())) << "nobody fires during the advance";
            EXPECT_EQ(GameMode::CurrentRespawnMode(), RespawnMode::Hold);
        });
        ASSERT_TRUE(room.Until([&] { return !Mode()->AdvancePending() && MyZone() == next; }, 10.0f))
            << "the sides did not move on to " << next;
        room.Each([] { EXPECT_TRUE(GameMode::EnableShooting(true, Me())); });
    }

    /// How many marks of each side the lives counter in front of the player's eyes shows; it hangs from the eyes.
    static std::pair<int, int> LivesShown() {
        const auto shown = [](std::string_view side) {
            int count = 0;
            const Ref<UILivesCounter> counter = Scenes::Find<UILivesCounter>();
            const Ref<Object> row = counter ? counter->GetObject().Find(fmt::format("parent/{}", side)) : nullptr;
            if (!row) return -1;
            for (const Ref<Object>& mark : row->Children()) count += mark->IsActive();
            return count;
        };
        return {shown("Red"), shown("Blue")};
    }

    /// The sides' kills and the round's total, then the robber's and the lawman's own kills, as this client ends the
    /// round with them.
    static std::vector<int> RoundTotals() {
        std::vector<int> totals{GameMode::RedTeamKills(), GameMode::BlueTeamKills(), GameMode::TotalKills()};
        for (const int player : {1, 2}) {
            const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(Network::Client().FindPlayer(player));
            totals.push_back(avatar ? avatar->Kills() : -1);
        }
        return totals;
    }

    Room room{2};
};

TEST_F(ARobberyOnTheTrain, TheRobbersTakeTwoCarsOpenTheSafeAndTheNextRoundStartsClean) {
    room.Boot("trainheist");
    ReadyFor(0, Team::Red);
    ReadyFor(1, Team::Blue);
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 15.0f)) << "the round has not started";
    ASSERT_TRUE(room.Until([] { return Mode()->ReadyPlayers().Count() == 6; }, 5.0f)) << "no bots in the free places";
    ASSERT_TRUE(room.Until([] { return MyZone() == "express"; }, 6.0f)) << "the round did not start on the express car";
    room.Each([] {
        EXPECT_EQ(GameMode::CurrentRespawnMode(), RespawnMode::ConnectedRespawn);
        EXPECT_EQ(Mode()->GetFinalBattle(), Battle::NotStarted);
    });
    // The bots that the round's start brings in are placed once, on their side's end of the express car, as the
    // players are: nobody is moved a car further before the first kill.
    room.On(0, [] {
        for (const Ref<AvatarBase>& avatar : Mode()->ReadyPlayers()) {
            ASSERT_TRUE(avatar->GetSpawnPoint()) << avatar->Name() << " has no place";
            EXPECT_EQ(avatar->GetSpawnPoint()->zoneId, "express") << avatar->Name() << " starts elsewhere";
            EXPECT_EQ(avatar->GetSpawnPoint()->team, avatar->CurrentTeam()) << avatar->Name() << " on the wrong end";
        }
    });
    EachDraws("on the train");
    room.ExpectAllWell();

    RobbersTakeTheCar("mail");
    EachDraws("after an advance");
    RobbersTakeTheCar("caboose");
    ASSERT_TRUE(room.Until([] { return Mode()->GetFinalBattle() == Battle::Goal; }, 2.0f)) << "no battle at the safe";
    room.ExpectAllWell();
    // At the safe the lawman shoots down a robbers' bot, which ends nothing there.
    room.Each([] {
        Ref<AvatarBase> bot;
        for (const Ref<AvatarBase>& robber : Mode()->RedTeamPlayers()) {
            if (robber && robber->IsBot() && (!bot || robber->ViewID() < bot->ViewID())) bot = robber;
        }
        ASSERT_TRUE(bot) << "no robbers' bot";
        Mode()->RegisterKill(AvatarBase::FindAvatar(Network::Client().FindPlayer(2)), bot, WeaponType::Hellfire, 1.0f);
    });
    room.Step(2);

    // The robber dials the numbers and turns the handle; the safe's news reaches the master, who ends the round.
    room.On(0, [] {
        const Ref<Safe> safe = Scenes::Find<Safe>();
        ASSERT_TRUE(safe);
        for (int step = 0; step < 4; ++step) safe->AdvanceState(Safe::State::AutoAdvance);
    });
    ASSERT_TRUE(room.Until([] { return Mode()->GetOutcomeId() == Outcome::SafeUnlocked; }, 3.0f));
    ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 3.0f)) << "the ending did not end the round";
    room.Each([] {
        EXPECT_EQ(Mode()->Outcome(), "Bad Guys Win!");
        EXPECT_EQ(Scenes::Find<Safe>()->GetState(), Safe::State::Opened);
        EXPECT_EQ(Mode()->RedTeamZonesSecured(), 2);
    });
    // The robber: two cars, and the safe; the lawman: the loser's share.
    const std::vector<int> xp = room.Each([] { return Me()->XPEarned(); });
    EXPECT_EQ(xp, (std::vector<int>{50 + 50 + 350, 100}));
    // Every client ends the round with the master's totals: the kills at the safe, each car's having been reset.
    const int perCar = room.On(0, [] { return GameVariablesManager::KillsPerArea(); });
    EXPECT_TRUE(room.Until([&] { return RoundTotals() == std::vector<int>{0, 1, 1, 2 * perCar, 1}; }, 3.0f))
        << "the clients end the round with other totals: " << testing::PrintToString(room.Each(RoundTotals));
    room.Each([](Stage& stage) {
        EXPECT_FALSE(stage.log.Contains("Could not find a")) << "a side was sent where the route does not lead";
        const Ref<Object> subtitle = Scenes::FindObject("Match/Panels/Scores/Board/Mode", Inactive::Include);
        ASSERT_TRUE(subtitle);
        EXPECT_EQ(subtitle->GetComponent<TextMesh>()->Text(), "Robbery") << "the end board names another mode";
    });
    room.ExpectAllWell();

    // The level loads again, and everyone plays the next round on the same side, from the start.
    ASSERT_TRUE(room.Until([] { return GameMode::IsValid() && GameMode::WaitingForPlayers(); }, 25.0f));
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 25.0f)) << "no second round";
    ASSERT_TRUE(room.Until([] { return MyZone() == "express"; }, 6.0f));
    room.Each([&] {
        EXPECT_EQ(Mode()->GetFinalBattle(), Battle::NotStarted);
        EXPECT_EQ(Mode()->Outcome(), "");
        EXPECT_EQ(Mode()->RedTeamZonesSecured(), 0);
        EXPECT_EQ(Scenes::Find<Safe>()->GetState(), Safe::State::Locked) << "a fresh safe";
        EXPECT_EQ(GameMode::CurrentRespawnMode(), RespawnMode::ConnectedRespawn);
        EXPECT_EQ(Me()->CurrentTeam(), room.Me() == 0 ? Team::Red : Team::Blue);
    });
    EachDraws("in the second round");
    room.ExpectAllWell();
}

// From the hub's station to the train, where neither side takes a car before the time runs out (the robber fires
// once, and no bots fight for them): the round ends without an ending, and each side gets the stalemate's share.
TEST_F(ARobberyOnTheTrain, TwoGoFromTheHubToTheTrainAndTheTimeRunsOutOnBothSides) {
    room.Boot();
    playthrough::LaunchFromTheStation(room, playthrough::kRobberyStation, "trainheist");
    ASSERT_FALSE(HasFailure());
    room.Each([] { EXPECT_TRUE(Console::Run("default_round_timeout_secs 30")); });
    room.On(0, [] { Mode()->SetAllowBots(false); });
    ReadyFor(0, Team::Red);
    ReadyFor(1, Team::Blue);
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 15.0f)) << "the round has not started";
    ASSERT_TRUE(room.Until([] { return MyZone() == "express"; }, 6.0f)) << "the round did not start on the express car";
    EachDraws("on the train");
    room.ExpectAllWell();

    // Each sees both sides' lives in front of the eyes. The robber shoots the lawman down, once, and a moment after
    // he falls his counter shows his side one life fewer, though the master counts the kills.
    const int perZone = room.On(0, [] { return GameVariablesManager::KillsPerArea(); });
    room.Each([&] { EXPECT_EQ(LivesShown(), std::make_pair(perZone, perZone)) << "the counter of the first car"; });
    room.Run(3.0f);  // past the arrivals' cover
    room.On(0, [] {
        const Ref<AvatarBase> lawman = AvatarBase::FindAvatar(Network::Client().FindPlayer(2));
        DamageParams shot(Me(), WeaponType::Hellfire, 1000.0f, Me()->Position(), lawman->Position());
        EXPECT_TRUE(lawman->OnDamaged(shot));
    });
    EXPECT_TRUE(room.Until(
        1, [&] { return LivesShown() == std::make_pair(perZone, perZone - 1); }, 10.0f))
        << "the lawman's counter did not lose the life";
    room.ExpectAllWell();

    ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 35.0f)) << "the time limit did not end the round";
    room.Each([] {
        EXPECT_EQ(Mode()->GetOutcomeId(), Outcome::Stalemate);
        EXPECT_EQ(Mode()->Outcome(), "");
        EXPECT_EQ(Me()->XPEarned(), 80);
    });
    // Both end the round with the totals that the master counted: the robber's one kill, and the lawman's none.
    EXPECT_TRUE(room.Until([] { return RoundTotals() == std::vector<int>{1, 0, 1, 1, 0}; }, 3.0f))
        << "the clients end the round with other totals: " << testing::PrintToString(room.Each(RoundTotals));
    room.ExpectAllWell();
}

// On the fast path the player alone readies as a robber and bots take the other five places as the round starts: each
// side begins on its own end of the express car, and the bots fight there from the start; no side is sent where the
// route does not lead.
TEST(ARobberyOnTheTrainOnTheFastPath, StartsEverySideOnTheExpressCarWhereTheBotsFight) {
    Room room(1);
    room.On(0, [](Stage& stage) {
        LaunchOptions::Get().scene = "trainheist";
        Files::Write(Files::DataDir() / "GameConfig.txt", "fast_path true");
        stage.Load("startup");
    });
    ASSERT_TRUE(room.Until([] { return Network::InRoom() && Me(); }));
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 10.0f)) << "the round has not started";
    ASSERT_TRUE(room.Until([] { return Mode()->ReadyPlayers().Count() == 6; }, 5.0f)) << "no bots in the free places";
    room.Run(2.0f);
    room.On(0, [] {
        for (const Ref<AvatarBase>& avatar : Mode()->ReadyPlayers()) {
            ASSERT_TRUE(avatar->GetSpawnPoint()) << avatar->Name() << " has no place";
            EXPECT_EQ(avatar->GetSpawnPoint()->zoneId, "express") << avatar->Name() << " starts elsewhere";
            EXPECT_EQ(avatar->GetSpawnPoint()->team, avatar->CurrentTeam()) << avatar->Name() << " on the wrong end";
        }
    });

    room.Run(30.0f);
    room.On(0, [](Stage& stage) {
        const auto& calls = Network::CallCounts();
        EXPECT_GT(calls.contains("OnKillPlayer") ? calls.at("OnKillPlayer") : 0, 0) << "the bots stood idle";
        EXPECT_FALSE(stage.log.Contains("Could not find a")) << "a side was sent where the route does not lead";
        EXPECT_FALSE(stage.log.Contains("missing recording")) << "a bot has no cover where it stands";
    });
}

}  // namespace
}  // namespace qh
