/*
 * Checks a team game in which the kills of all members add up and the first team to the set count
 * wins. The first fixture works on one offline client and reports kills straight to the mode, to
 * test friendly fire, the need for bots and the outcome. The second runs two clients over a
 * delayed link, where bots fill the teams and the round starts by itself. There avatars are named
 * by view id, since each client has its own copy of them.
 */
#include "game/match/modes/shootout.h"

#include "game/ai/bots/target_manager.h"
#include "game/match/match_fixture.h"
#include "support/hands.h"
#include "support/room.h"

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
        JoinOfflineRoom(stage);
        mode = &StartMode<Shootout>(stage, kShootout);
    }
    // Each call makes another Fighter, so two calls with one team give two teammates. Were the
    // team set before the step, the avatar's start would replace it.
    Ref<AvatarBase> Ready(Team team) {
        const Ref<AvatarBase> avatar = Network::Instantiate("Fighter", kZero, kIdentity)->GetComponent<AvatarBase>();
        stage.Step();  // a player takes its starting team as it starts
        mode->SetAvatarReady(avatar->ViewID(), true, team, true);
        return avatar;
    }
    // Reports the kill with no shot fired, so the same avatar can be named as the target again, as
    // red is below.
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
    // Activating a second time must not add another TargetManager beside the one already on the
    // object.
    mode->ActivateGameMode();
    EXPECT_EQ(mode->GetComponents<TargetManager>().size(), 1u) << "the assigner of the first activation is kept";

    const Ref<AvatarBase> red = Ready(Red);
    const Ref<AvatarBase> otherRed = Ready(Red);
    const Ref<AvatarBase> blue = Ready(Blue);
    EXPECT_FALSE(GameMode::ValidKill(red, otherRed)) << "a teammate's kill raises no kill event";
    EXPECT_TRUE(GameMode::ValidKill(red, blue));
    // A missing killer or target does not make a kill invalid; of the pairs tried, just the two
    // teammates are refused.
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
    // Setting the state by hand skips the wait for players and the start delay of 5 s.
    mode->SetServerState(State::RoundStarted);
    stage.Step(3);
    ASSERT_TRUE(GameMode::RoundStarted());

    // The score runs 1:0, 1:1, 1:2 and 2:2 for red and blue, so neither has the three it needs.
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

    // Red's 4 now beats blue's 3. The outcome is worked out from the counts at each call, even
    // after the round is over.
    mode->Data().redTeamKills = 4;
    EXPECT_EQ(mode->GetOutcome(), "Bad Guys Win!");
}

/// Two teams of two that start by themselves: clients 0 and 1 take red and blue, bots the other places, and the race
/// is to three kills of a team.
class AShootoutRoom : public testing::Test {
protected:
    void SetUp() override {
        room.Each([&](Stage& stage) {
            DefineMatch(stage);
            AddHands(stage);
            stage.Add(R"({"template": "Game/GameVariables"})");
            mode = &stage.Add<Shootout>(R"({"name": "Match", "NetView": {}, "Shootout": {
                "numPlayersAndBots": 4, "allowBots": true, "botFillMode": "FillRoom", "botPrefabs": ["@FighterBot"],
                "autoStartRound": true, "delayBeforeStartSecs": 2, "defaultRoundTimeoutSecs": 60}})");
        });
        for (int client = 0; client < 2; ++client) {
            room.Join(client);
            players[size_t(client)] = room.On(client, [&] { return ArriveForThreeKills(*mode, "Fighter"); });
        }
        // Half a second is ample for the avatars to cross the 40 ms link before anyone is made
        // ready.
        room.Run(0.5f);
        room.On(0, [&] { mode->SetPlayerReady(AvatarPlayer::GetLocalAvatar(), Red, true); });
        room.On(1, [&] { mode->SetPlayerReady(AvatarPlayer::GetLocalAvatar(), Blue, true); });
    }
    /// The bot of a team, by its view id.
    int BotOf(Team team) {
        return room.On(0, [&] {
            for (const Ref<AvatarBase>& avatar : mode->ReadyPlayers()) {
                if (avatar && avatar->IsBot() && avatar->CurrentTeam() == team) return avatar->ViewID();
            }
            return -1;
        });
    }
    /// The same death, as every client that sees it registers it.
    void Kill(int killer, int target) {
        room.Each([&] {
            mode->RegisterKill(AvatarBase::FindAvatar(killer), AvatarBase::FindAvatar(target), WeaponType::Hellfire,
                               1.0f);
        });
        room.Step();
    }

    Room room{2, {.delayMs = 40}};
    Ref<Shootout> mode;
    std::array<int, 2> players{};
};

TEST_F(AShootoutRoom, BotsMakeUpTheTeamsWhoseKillsCountOnEveryClientUntilOneReachesTheCount) {
    // The four are two people and two bots, and the 4 s leave room for the start delay of 2 s.
    ASSERT_TRUE(room.Until([&] { return GameMode::RoundStarted() && mode->ReadyPlayers().Count() == 4; }, 4.0f));
    const int redBot = BotOf(Red);
    const int blueBot = BotOf(Blue);
    ASSERT_NE(redBot, -1);
    ASSERT_NE(blueBot, -1);
    room.Run(4.5f);
    room.Each([&] {
        EXPECT_EQ(mode->GetPlayers(Red).Count(), 2);
        EXPECT_EQ(mode->GetPlayers(Blue).Count(), 2);
        const Ref<AvatarBase> redPlayer = AvatarBase::FindAvatar(players[0]);
        EXPECT_FALSE(GameMode::IsValidDamage(redPlayer, AvatarBase::FindAvatar(redBot))) << "no friendly fire";
        EXPECT_TRUE(GameMode::IsValidDamage(redPlayer, AvatarBase::FindAvatar(blueBot)));
    });

    // Red scores through its player and its bot, blue through its player. Both clients register
    // each death, yet the counts must come to 2 and 1, not 4 and 2.
    Kill(players[0], blueBot);
    Kill(redBot, players[1]);
    Kill(players[1], redBot);
    room.Run(0.5f);
    room.Each([&] {
        EXPECT_TRUE(GameMode::RoundStarted());
        EXPECT_EQ(GameMode::RedTeamKills(), 2);
        EXPECT_EQ(GameMode::BlueTeamKills(), 1);
        EXPECT_EQ(mode->GetOutcome(), "Bad Guys Win!");
    });
    Kill(players[0], players[1]);
    EXPECT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 0.5f)) << "the red team's third kill ends it";

    // 10 a kill; 150 for the winning team, else 75; and 100 for the best kill-death rank.
    const std::vector<int> xp = room.Each([] { return AvatarPlayer::GetLocalAvatar()->XPEarned(); });
    // Client 0 made two kills itself, so 20 + 150 + 100 = 270; its bot's kill helped the team but
    // earns it nothing. Client 1 made one, so 10 + 75 = 85.
    EXPECT_EQ(xp, (std::vector<int>{20 + 150 + 100, 10 + 75}));
}

}  // namespace
}  // namespace qh
