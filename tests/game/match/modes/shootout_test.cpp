#include "game/match/modes/shootout.h"

#include "game/ai/bots/target_manager.h"
#include "game/match/match_fixture.h"

namespace qh {
namespace {

using enum Team;
using State = GameMode::ServerState;

constexpr std::string_view kShootout = R"({"name": "Match", "NetView": {}, "Shootout": {
    "numPlayersAndBots": 8, "targetScanDelaySecs": [1, 2], "defaultRoundTimeoutSecs": 300,
    "delayBeforeStartSecs": 5}})";

/// One client, master of an offline room, with two teams.
class AShootout : public testing::Test {
protected:
    AShootout() {
        DefineMatch(stage);
        stage.Add(R"({"template": "Game/GameVariables"})");
        Network::Client().SetOffline(true);
        Network::Client().CreateRoom("match");
        mode = &stage.Add<Shootout>(kShootout);
        mode->ActivateGameMode();
        stage.Run(0.6f);
    }
    Ref<AvatarBase> Ready(Team team) {
        const Ref<AvatarBase> avatar = Network::Instantiate("Fighter", kZero, kIdentity)->GetComponent<AvatarBase>();
        stage.Step();  // a player takes its starting team as it starts
        mode->SetAvatarReady(avatar->ViewID(), true, team, true);
        return avatar;
    }
    void Kill(const Ref<AvatarBase>& killer, const Ref<AvatarBase>& target) {
        mode->RegisterKill(killer, target, WeaponType::Hellfire, 1.0f);
    }

    Stage stage;
    Ref<Shootout> mode;
};

TEST_F(AShootout, KeepsTeammatesFromHarmAndGivesTheBotsTheirTargets) {
    EXPECT_EQ(GameMode::CurrentGameType(), GameModeType::Shootout);
    EXPECT_FALSE(mode->allowFriendlyFire);
    EXPECT_TRUE(mode->BotsRespawnCrouched());
    ASSERT_TRUE(mode->targetManager);
    EXPECT_EQ(mode->targetManager->targetScanDelaySecs, Vec2(1, 2));
    EXPECT_EQ(&mode->targetManager->GetObject(), &mode->GetObject());
    mode->ActivateGameMode();
    EXPECT_EQ(mode->GetComponents<TargetManager>().size(), 1u) << "the assigner of the first activation is kept";

    const Ref<AvatarBase> red = Ready(Red);
    const Ref<AvatarBase> otherRed = Ready(Red);
    const Ref<AvatarBase> blue = Ready(Blue);
    EXPECT_FALSE(GameMode::ValidKill(red, otherRed)) << "a teammate's kill raises no kill event";
    EXPECT_TRUE(GameMode::ValidKill(red, blue));
    EXPECT_TRUE(GameMode::ValidKill(nullptr, blue));
    EXPECT_TRUE(GameMode::ValidKill(red, nullptr));
    EXPECT_FALSE(GameMode::IsValidDamage(otherRed, red)) << "no friendly fire";
    EXPECT_TRUE(GameMode::IsValidDamage(blue, red));
}

TEST_F(AShootout, BotsAreWantedWhileATeamHasNoPerson) {
    Ready(Red);
    EXPECT_TRUE(mode->CheckIfBotsRequired());
    Ready(Blue);
    EXPECT_FALSE(mode->CheckIfBotsRequired());
}

TEST_F(AShootout, EndsWhenEitherTeamReachesTheCountAndNamesTheWinner) {
    GameVariablesManager::SetKillCount(3);
    const Ref<AvatarBase> red = Ready(Red);
    const Ref<AvatarBase> blue = Ready(Blue);
    const Ref<AvatarBase> blue2 = Ready(Blue);
    mode->SetServerState(State::RoundStarted);
    stage.Step(3);
    ASSERT_TRUE(GameMode::RoundStarted());

    Kill(red, blue);
    Kill(blue, red);
    Kill(blue2, red);
    Kill(red, blue2);
    EXPECT_FALSE(mode->CheckEndRound()) << "four kills, but two for each team";
    EXPECT_EQ(mode->GetOutcome(), "Stalemate");
    Kill(blue, red);
    EXPECT_EQ(mode->GetOutcome(), "Good Guys Win!");
    EXPECT_TRUE(mode->CheckEndRound()) << "the blue team's third, from two players";
    stage.Step();
    EXPECT_TRUE(GameMode::RoundOver());

    mode->Data().redTeamKills = 4;
    EXPECT_EQ(mode->GetOutcome(), "Bad Guys Win!");
}

}  // namespace
}  // namespace qh
