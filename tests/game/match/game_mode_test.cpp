/*
 * Drives a kill-race match on a single offline client and checks what GameMode's static queries
 * report about it. Avatars are spawned, made ready on a team and passed to RegisterKill; team
 * scores live in the mode's data, personal ones in each avatar's GameModeStats. State changes
 * asked for with SetServerState or EndTheRound are given a few steps of the stage before
 * RoundStarted or RoundOver is checked. The last tests bound the player counts found in content
 * and send the match record through its byte form.
 */
#include "game/match/game_mode.h"

#include "match_fixture.h"

namespace qh {
namespace {

using enum Team;
using State = GameMode::ServerState;

// With no mode active the static queries must still answer. The teams and the game count as full,
// scoring and shooting stay allowed, and null avatars are accepted.
TEST(NoGameMode, EveryQueryHasItsAnswer) {
    Stage stage;
    EXPECT_FALSE(GameMode::IsValid());
    EXPECT_TRUE(GameMode::EnableScoring());
    EXPECT_TRUE(GameMode::EnableLaserPointers());
    EXPECT_EQ(GameMode::DamageMultiplier(), 1.0f);
    EXPECT_EQ(GameMode::InvulnerabilityTime(), 4.0f);
    EXPECT_EQ(GameMode::CurrentGameType(), GameModeType::Undefined);
    EXPECT_EQ(GameMode::CurrentSpawnGroup(), SpawnGroup::All);
    EXPECT_TRUE(GameMode::RedTeamIsFull() && GameMode::BlueTeamIsFull() && GameMode::GameIsFull());
    EXPECT_EQ(GameMode::GetRespawnDissolveColor(nullptr), Color(0.0f, 0.38f, 1.0f, 1.0f));
    EXPECT_EQ(GameMode::GetRespawnHandModel(), HandModelChange::SelectedCharacter);
    EXPECT_TRUE(GameMode::EnableShooting(true, nullptr));
    EXPECT_TRUE(GameMode::IsValidDamage(nullptr, nullptr));
    EXPECT_FALSE(GameMode::RoundStarted() || GameMode::RoundOver() || GameMode::MatchInProgress());
}

/// One client, master of an offline room, with the match and its shared variables.
class AMatch : public testing::Test {
protected:
    AMatch() {
        DefineMatch(stage);
        JoinOfflineRoom(stage);
        mode = &StartMode<KillRace>(stage, kKillRace);
    }

    /// An avatar that has started, and so taken the team its player starts with.
    Ref<AvatarBase> Spawn(std::string_view kind = "Fighter") {
        const Ref<Object> object = Network::Instantiate(kind, kZero, kIdentity);
        stage.Step();
        return object ? object->GetComponent<AvatarBase>() : nullptr;
    }
    // Goes through Spawn first, so the avatar has started before its team is set here. The kind
    // must yield an avatar, as the result is used directly.
    Ref<AvatarBase> Ready(Team team, std::string_view kind = "Fighter") {
        const Ref<AvatarBase> avatar = Spawn(kind);
        mode->SetAvatarReady(avatar->ViewID(), true, team, true);
        return avatar;
    }
    int Kills(const Ref<AvatarBase>& avatar) { return avatar->GetProps<GameModeStats>()->Kills(); }
    /// What a death does on each client that sees it.
    void Kill(const Ref<AvatarBase>& killer, const Ref<AvatarBase>& target) {
        mode->RegisterKill(killer, target, WeaponType::Hellfire, 1.0f);
    }

    Stage stage;
    Ref<KillRace> mode;
};

TEST_F(AMatch, ActivationWaitsForPlayersAndSwitchingModesOffLeavesNone) {
    EXPECT_TRUE(GameMode::WaitingForPlayers());
    EXPECT_EQ(GameMode::Get(), mode);
    EXPECT_EQ(GameMode::WaitTimeRemaining(), 5);

    const Ref<KillRace> second = &stage.Add<KillRace>(kKillRace);
    EXPECT_EQ(GameMode::Get(), second) << "a mode that is switched on takes over";
    // Activating the first mode while the second is current logs an error, yet the caller still
    // becomes the current mode.
    mode->ActivateGameMode();
    EXPECT_TRUE(stage.log.Contains("[GameMode] ERROR multiple game modes activated: "));
    EXPECT_EQ(GameMode::Get(), mode);
    second->SetEnabled(false);
    EXPECT_FALSE(GameMode::IsValid()) << "any mode that is switched off ends the match";

    stage.Add<KillRace>(R"({"KillRace": {}})");
    EXPECT_TRUE(stage.log.Contains("the game mode object must carry a replicated view"));
    EXPECT_FALSE(GameMode::IsValid());
}

// One row: the cap and fill mode, who is ready beforehand, the teams ValidateTeams must ask bots
// for, in that order, and how many of the earlier bots it leaves. Newly requested bots are not
// part of botsLeft, because they are not on the ready list when the count is checked.
struct Fill {
    int cap;
    GameMode::BotFillMode fillMode;
    int redHumans, redBots, blueHumans;
    std::vector<Team> spawned;
    int botsLeft;
    int blueBots = 0;
};

TEST_F(AMatch, TeamsAreFilledByTheFillMode) {
    using enum GameMode::BotFillMode;
    // A team's share is half the cap, rounded down: with a cap of 7, one red human gets two red
    // bots to make 3. With a cap of 8 and two humans a side, FillRoom asks for two bots each.
    // BalanceTeams just evens the sides, so 3 against 3 asks for none.
    const std::vector<Fill> cases = {
        {8, BalanceTeams, 4, 1, 3, {Blue}, 0},  // the red bot goes and a blue one comes
        {8, FillRoom, 2, 0, 2, {Red, Red, Blue, Blue}, 0},
        {8, BalanceTeams, 3, 0, 3, {}, 0},
        {7, FillRed, 1, 0, 0, {Red, Red}, 0},
        {8, FillRoom, 5, 0, 2, {Blue}, 0},     // red is one over, and that takes a blue bot away
        {8, BalanceTeams, 5, 0, 2, {}, 2, 3},  // blue gives up one bot, though red has none to give up
    };
    for (const Fill& fill : cases) {
        mode->maxTotalAvatars = fill.cap;
        mode->botFillMode = fill.fillMode;
        // Cleared before anyone is made ready, so a bot asked for while the avatars join would
        // show up in the comparison too.
        mode->spawned.clear();
        for (int i = 0; i < fill.redHumans; ++i) Ready(Red);
        for (int i = 0; i < fill.blueHumans; ++i) Ready(Blue);
        for (int i = 0; i < fill.redBots; ++i) Ready(Red, "FighterBot");
        for (int i = 0; i < fill.blueBots; ++i) Ready(Blue, "FighterBot");
        mode->ValidateTeams();
        EXPECT_EQ(mode->spawned, fill.spawned) << int(fill.fillMode) << " with cap " << fill.cap;
        EXPECT_EQ(mode->ReadyPlayers().Count(), fill.redHumans + fill.blueHumans + fill.botsLeft);

        // Works on a copy, because an avatar leaves the ready list as it is destroyed. The step
        // lets the destruction finish before the next row.
        const FastList<Ref<AvatarBase>> ready = mode->ReadyPlayers();
        for (const Ref<AvatarBase>& avatar : ready) Destroy(&avatar->GetObject());
        stage.Step();
    }
}

TEST_F(AMatch, BotsLeaveWhenForbiddenAndAtEachReset) {
    mode->maxTotalAvatars = 8;
    Ready(Red);
    const Ref<AvatarBase> redBot = Ready(Red, "FighterBot");
    Ready(Red);
    Ready(Red);
    EXPECT_FALSE(GameMode::RedTeamIsFull()) << "a bot's place is free for a person";
    for (int i = 0; i < 3; ++i) Ready(Blue, "FighterBot");
    EXPECT_EQ(mode->ReadyPlayers().Count(), 7);

    mode->ResetGameMode();
    EXPECT_EQ(mode->ReadyPlayers().Count(), 3) << "every bot goes, though each leaves the list as it goes";
    EXPECT_FALSE(mode->IsReady(redBot));

    Ready(Blue, "FighterBot");
    // Takes effect within the call: the bot just made ready is gone before any step.
    mode->SetAllowBots(false);
    EXPECT_EQ(mode->ReadyPlayers().Count(), 3);
    EXPECT_EQ(GameMode::NumReadyHumanPlayers(), 3);
}

TEST_F(AMatch, AllAreReadyOnceWhenTheCapIsReached) {
    // The authored cap is 4, so the fourth avatar completes the match. Neither the fifth nor the
    // later steps may raise the signal again.
    for (int i = 0; i < 5; ++i) Ready(Undefined);
    stage.Step(3);
    EXPECT_EQ(mode->allReady, 1);
}

TEST_F(AMatch, KillsCountForTheTeamAndTheRoundAndNotAfterIt) {
    const Ref<AvatarBase> red = Ready(Red);
    const Ref<AvatarBase> blue = Ready(Blue);
    mode->SetServerState(State::RoundStarted);
    stage.Step(3);
    ASSERT_TRUE(GameMode::RoundStarted());

    // A self-kill is booked as a death and as a point for the team, but neither as a personal kill
    // nor in the total. That is why the total below reads 2 while the teams hold 1 and 2.
    Kill(red, red);
    EXPECT_EQ(GameMode::RedTeamKills(), 1) << "a self-kill scores for the team";
    EXPECT_EQ(Kills(red), 0);
    EXPECT_EQ(red->GetProps<GameModeStats>()->TimesDied(), 1);
    EXPECT_EQ(GameMode::TotalKills(), 0);

    Kill(blue, red);
    Kill(blue, red);
    EXPECT_EQ(Kills(blue), 2);
    EXPECT_EQ(blue->GetProps<GameModeStats>()->XPForLevel(), 20);
    EXPECT_EQ(GameMode::BlueTeamKills(), 2);
    EXPECT_EQ(GameMode::TotalKills(), 2);
    EXPECT_EQ(GameVariablesManager::TotalKills(), 2);
    EXPECT_EQ(mode->CalcPlayerKillDeathRank(blue), 1);
    EXPECT_EQ(mode->CalcPlayerKillDeathRank(red), 2);

    mode->EndTheRound();
    stage.Step(3);
    ASSERT_TRUE(GameMode::RoundOver());
    EXPECT_EQ(mode->respawnMode, RespawnMode::Hold);
    Kill(red, blue);
    EXPECT_EQ(GameMode::RedTeamKills(), 1);
    EXPECT_EQ(Kills(red), 1) << "the owners still count";
}

TEST_F(AMatch, TheLastRoundsKillsCannotEndTheNext) {
    // Two kills are enough to end a round here, so the pair below finishes it without EndTheRound.
    GameVariablesManager::SetKillCount(2);
    const Ref<AvatarBase> red = Ready(Red);
    const Ref<AvatarBase> blue = Ready(Blue);
    mode->SetServerState(State::RoundStarted);
    stage.Step(3);
    Kill(red, blue);
    Kill(red, blue);
    stage.Step(3);
    ASSERT_TRUE(GameMode::RoundOver());

    // Straight into the next round: until its start returns here, the statistics still hold the old kills.
    mode->SetServerState(State::RoundStarted);
    // The total must read 0 at once, although red's statistics still hold 2 kills. Counting those
    // would reach the limit of 2 and end the new round on its first step.
    EXPECT_EQ(GameMode::TotalKills(), 0);
    stage.Step();
    EXPECT_TRUE(GameMode::RoundStarted()) << "neither the old kills nor the old clock end it";
    stage.Step(3);
    EXPECT_EQ(Kills(red), 0);
    EXPECT_TRUE(GameMode::RoundStarted());
}

TEST_F(AMatch, AKillEarnsByModeAndWeaponOnlyOnTheKillersClient) {
    struct Case {
        GameModeType type;
        WeaponType weapon;
        int xp, score;
    };
    const Case cases[] = {
        {GameModeType::Deathmatch, WeaponType::Hellfire, 10, 0},
        {GameModeType::Shootout, WeaponType::MonsterHeadshot, 20, 0},  // the headshot adds its own 10
        {GameModeType::QuickDraw, WeaponType::RifleHeadshot, 40, 100},
        {GameModeType::Robbery, WeaponType::Dynamite, 10, 0},
        {GameModeType::MiniDuel, WeaponType::Hellfire, 0, 0},
        {GameModeType::Horde, WeaponType::RifleHeadshot, 0, 0},  // the wave modes earn nothing here
        {GameModeType::Survival, WeaponType::RifleHeadshot, 0, 0},
    };
    const Ref<AvatarBase> killer = Ready(Red);
    const Ref<AvatarBase> victim = Ready(Blue);
    mode->SetServerState(State::RoundStarted);
    stage.Step(3);
    for (const Case& c : cases) {
        // Swaps the type on the running kill race instead of starting another mode. The same
        // killer serves every row, so experience and score go back to 0 before the kill.
        mode->currentType = c.type;
        const auto stats = killer->GetProps<GameModeStats>();
        stats->SetXPForLevel(0);
        stats->SetScore(0);
        mode->RegisterKill(killer, victim, c.weapon, 1.0f);
        EXPECT_EQ(stats->XPForLevel(), c.xp) << EnumName(c.type) << " " << EnumName(c.weapon);
        EXPECT_EQ(stats->Score(), c.score) << EnumName(c.type);
    }
}

TEST_F(AMatch, TheLeaderIsTheTeamWithMoreKillsAndTheCapMayComeFromTheLevel) {
    struct Case {
        int red, blue;
        Team leader;
    };
    for (const Case c : {Case{0, 0, Undefined}, Case{5, 5, Undefined}, Case{5, 4, Red}, Case{4, 5, Blue}}) {
        // Written straight into the mode's record, so no kill is needed. A tie, whether 0 to 0 or
        // 5 to 5, has no leader.
        mode->data->redTeamKills = c.red;
        mode->data->blueTeamKills = c.blue;
        EXPECT_EQ(GameMode::CheckWinningTeam(), c.leader) << c.red << " to " << c.blue;
    }

    mode->useLevelGlobalsNumPlayers = true;
    mode->ActivateGameMode();
    EXPECT_TRUE(stage.log.Contains("[GameMode] could not find !levelGlobals blackboard!"));
    EXPECT_EQ(mode->maxTotalAvatars, 4) << "without the board the authored cap stands";

    const Ref<Object> board = &stage.Add(R"({"Blackboard": {"global": "levelGlobals", "variables": {}}})");
    mode->ActivateGameMode();
    EXPECT_TRUE(stage.log.Contains("[GameMode] could not find 'numPlayers' in !levelGlobals blackboard!"));
    EXPECT_EQ(mode->maxTotalAvatars, 4);

    // The empty board has to be gone before the next one is added, since both carry the global
    // name levelGlobals.
    Destroy(board.Get());
    stage.Step();
    stage.Add(R"({"Blackboard": {"global": "levelGlobals", "variables": {"int": {"numPlayers": 6}}}})");
    mode->ActivateGameMode();
    EXPECT_EQ(mode->maxTotalAvatars, 6) << "whatever numPlayersAndBots says";
    stage.log.Clear();
}

// A mode or a level that asks for more places than a level is filled with, bots and all, is taken at the bound, as the
// setting num_players is, with a warning that names the file and the field.
TEST_F(AMatch, TheCountsOfPlacesInContentAreBoundAsTheSettingIs) {
    for (const auto& [asked, bound] : {std::pair{100000, 32}, std::pair{-5, 0}}) {
        // The same number goes in twice, as the mode's own field and as the level's variable. The
        // first is bound while the scene loads, the second when the mode activates, and each has
        // its own warning.
        stage.DefineScene("Crowded", fmt::format(R"([
            {{"name": "Level", "Blackboard": {{"global": "levelGlobals", "variables": {{"int": {{"numPlayers": {0}}}}}}}}},
            {{"name": "Match", "NetView": {{}}, "KillRace": {{"numPlayersAndBots": {0}, "useLevelGlobalsNumPlayers": true}}}}])",
                                                 asked));
        stage.log.Clear();
        stage.Load("Crowded");
        EXPECT_TRUE(
            stage.log.Contains(fmt::format("scenes/Crowded.json: objects[Match].KillRace.numPlayersAndBots: {} "
                                           "is beyond its bounds (0 to 32); it is {}",
                                           asked, bound)))
            << testing::PrintToString(stage.log.Lines(Log::Level::Warning));
        const Ref<KillRace> crowded = Scenes::Find<KillRace>();
        ASSERT_TRUE(crowded);
        EXPECT_EQ(crowded->numPlayersAndBots, bound);
        crowded->ActivateGameMode();
        EXPECT_TRUE(stage.log.Contains(
            fmt::format("[GameMode] scenes/Crowded.json: Level: numPlayers {} is beyond its bounds (0 to 32); it is {}",
                        asked, bound)))
            << testing::PrintToString(stage.log.Lines(Log::Level::Warning));
        EXPECT_EQ(crowded->maxTotalAvatars, bound);
    }
}

/// The record as it travels, and back.
std::shared_ptr<GameMode::GameModeData> Travel(GameMode::GameModeData& record) {
    // The record belongs to the mode, so the shared pointer borrows it with a deleter that does
    // nothing; the default one would delete it here. A record that FromValue refuses comes back as
    // null.
    const Value value = ToValue(std::shared_ptr<GameMode::GameModeData>(&record, [](auto*) {}));
    return FromValue<std::shared_ptr<GameMode::GameModeData>>(value).value_or(nullptr);
}

TEST_F(AMatch, TheRecordTravelsInTwentyPlusSixBytesEachAndOnlyWhole) {
    const Ref<AvatarBase> red = Ready(Red);
    const Ref<AvatarBase> blue = Ready(Blue);
    Ready(Undefined);
    // Three avatars are ready and the one without a team counts as well: 20 + 3 * 6 = 38.
    EXPECT_EQ(mode->Data().GetNetworkBytes(), 38);

    mode->SetServerState(State::RoundStarted);
    stage.Step(3);
    Kill(red, blue);
    // Puts the start 14.8 seconds back, which leaves 15.2 of 30 seconds. The record carries whole
    // seconds rounded up, hence 16.
    mode->Data().startTime = GameMode::SystemTime() - 30.0f + 15.2f;
    const auto received = Travel(mode->Data());
    ASSERT_TRUE(received);
    EXPECT_EQ(received->receivedSeconds, 16);
    EXPECT_EQ(received->redTeamKills, 1);
    ASSERT_EQ(received->receivedReady.size(), 3u);
    EXPECT_EQ(received->receivedReady[1].viewID, blue->ViewID());
    EXPECT_EQ(received->receivedReady[1].team, Blue);

    const auto bytes = *ToValue(std::shared_ptr<GameMode::GameModeData>(&mode->Data(), [](auto*) {})).If<CustomValue>();
    const auto refused = [](Bytes changed) {
        return !FromValue<std::shared_ptr<GameMode::GameModeData>>(Value(CustomValue{65, std::move(changed)}));
    };
    // Each copy spoils one place. The three entries of six bytes fill bytes 2 to 19, so 2 + 5 is
    // the last byte of the first entry, its team, and the offsets with 18 lie behind the entries.
    // A first byte of 0x7f claims more entries than the 38 bytes can hold.
    Bytes manyEntries = bytes.bytes;
    manyEntries[0] = 0x7f;
    Bytes badTeam = bytes.bytes;
    badTeam[2 + 5] = 9;
    Bytes badState = bytes.bytes;
    badState[2 + 18 + 1] = 7;
    Bytes fewerThanNoKills = bytes.bytes;
    fewerThanNoKills[12 + 18] = 0x80;
    Bytes cut = bytes.bytes;
    // The first entry gets a different but valid team before the tail is cut off. A reader that
    // applied entries as it went would have moved red to Blue by the time it ran out of bytes.
    cut[2 + 5] = uint8_t(Blue);
    cut.resize(30);
    EXPECT_TRUE(refused(manyEntries));
    EXPECT_TRUE(refused(badTeam));
    EXPECT_TRUE(refused(badState));
    EXPECT_TRUE(refused(fewerThanNoKills));
    EXPECT_TRUE(refused(cut));
    EXPECT_EQ(red->CurrentTeam(), Red) << "nothing of a refused record reaches the avatars";
    stage.log.Clear();
}

}  // namespace
}  // namespace qh
