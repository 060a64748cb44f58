#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "game/match/match_fixture.h"
#include "game/match/modes/deathmatch.h"
#include "game/match/modes/shootout.h"
#include "support/hands.h"

namespace qh {
namespace {

using enum Team;

struct Award {
    std::string_view mode;
    Team team;
    int kills;       ///< by the local player, of the other
    int deaths;      ///< of the local player, by the other
    int otherKills;  ///< by its teammate, of the other; a kill for the team
    int xp;          ///< for the round, ten a kill included
};

void PrintTo(const Award& award, std::ostream* out) {
    *out << award.mode << " " << int(award.team) << " " << award.kills << ":" << award.deaths;
}

/// One round of the mode, offline, between the local player, an opponent and a teammate; the experience, the kills
/// and the leaderboards after it.
class RoundEnd : public testing::TestWithParam<Award> {};

TEST_P(RoundEnd, AwardsTheLocalPlayersExperienceAndLeaderboards) {
    const Award& award = GetParam();
    Stage stage;
    AddHands(stage);
    DefineMatch(stage);
    stage.DefineTemplate("Gunfighter", R"({"NetView": {}, "AvatarPlayer": {"entType": "Player"}})");
    stage.Add(R"({"template": "Game/GameVariables"})");
    Network::Client().SetOffline(true);
    Network::Client().JoinOrCreateRoom("match", {});
    GameMode& mode = stage.Add<GameMode>(fmt::format(
        R"({{"name": "Match", "NetView": {{}}, "{}": {{"numPlayersAndBots": 4, "defaultRoundTimeoutSecs": 300}}}})",
        award.mode));
    mode.ActivateGameMode();
    stage.Run(0.6f);

    const auto ready = [&](std::string_view kind, Team team) {
        const Ref<AvatarBase> avatar = Network::Instantiate(kind, kZero, kIdentity)->GetComponent<AvatarBase>();
        stage.Step();  // a player takes its team from its properties when it starts
        mode.SetAvatarReady(avatar->ViewID(), true, team, true);
        return avatar;
    };
    const Team otherTeam = award.team == Red ? Blue : award.team == Blue ? Red : Undefined;
    const Ref<AvatarBase> other = ready("Fighter", otherTeam);
    const Ref<AvatarBase> mate = ready("Fighter", award.team);
    const Ref<AvatarBase> local = ready("Gunfighter", award.team);  // the last player made is the local one
    ASSERT_EQ(AvatarPlayer::GetLocalAvatar(), local);
    mode.SetServerState(GameMode::ServerState::RoundStarted);
    stage.Step(3);

    for (int i = 0; i < award.kills; ++i) mode.RegisterKill(local, other, WeaponType::Hellfire, 1.0f);
    for (int i = 0; i < award.deaths; ++i) mode.RegisterKill(other, local, WeaponType::Hellfire, 1.0f);
    for (int i = 0; i < award.otherKills; ++i) mode.RegisterKill(mate, other, WeaponType::Hellfire, 1.0f);
    mode.EndTheRound();
    stage.Step(3);
    ASSERT_TRUE(GameMode::RoundOver());

    const auto stats = local->GetProps<GameModeStats>();
    EXPECT_EQ(stats->XPForLevel(), award.xp);
    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->GetHighscoreForLeaderboard(Leaderboard::zqv_xp), award.xp);
    const Leaderboard kills =
        award.mode == "Deathmatch" ? Leaderboard::zqv_deathmatch_kills : Leaderboard::zqv_shootout_kills;
    EXPECT_EQ(profile->GetHighscoreForLeaderboard(kills), award.kills);
}

INSTANTIATE_TEST_SUITE_P(
    KillRaces, RoundEnd,
    testing::Values(
        // 75 to take part, and 250, 150 or 50 for the first three kill-death ranks
        Award{"Deathmatch", Undefined, 2, 0, 3, 75 + 150 + 20}, Award{"Deathmatch", Undefined, 4, 0, 3, 75 + 250 + 40},
        Award{"Deathmatch", Undefined, 0, 1, 3, 75 + 50}, Award{"Deathmatch", Undefined, 0, 0, 0, 75},
        // 150 for the winning team, else 75, and 100 for the best kill-death rank
        Award{"Shootout", Red, 2, 0, 0, 150 + 100 + 20}, Award{"Shootout", Blue, 1, 1, 0, 75 + 100 + 10},
        Award{"Shootout", Red, 0, 2, 1, 75}, Award{"Shootout", Undefined, 0, 0, 0, 75}));

}  // namespace
}  // namespace qh
