/*
 * Checks the manager that holds the match's shared variables, through its static accessors and
 * through the event that brings the master's copy. The starting values come from a template, some
 * setters bound or round what they store, and a received message changes values only if the whole
 * of it can be read. The last test covers which manager the accessors speak to when another one
 * appears.
 */
#include "game/match/game_variables_manager.h"

#include "support/stage.h"

namespace qh {
namespace {

constexpr std::string_view kVariables = R"({"template": "Game/GameVariables"})";

class GameVariables : public testing::Test {
protected:
    // The stage must stay declared ahead of manager, because the manager is added to it in the
    // initialiser list.
    GameVariables() : manager(stage.Add<GameVariablesManager>(kVariables)) { stage.Step(); }

    /// As the room would deliver it.
    void Receive(Value::List content, bool fromMaster) {
        NetListener& listener = manager;
        listener.OnEvent(GameVariablesManager::kEventCode, Value(std::move(content)), {.wasMaster = fromMaster});
    }

    Stage stage;
    GameVariablesManager& manager;
};

TEST_F(GameVariables, TheContentStartsAMatchThatEndsAtTenKills) {
    ASSERT_TRUE(GameVariablesManager::IsValid());
    EXPECT_EQ(GameVariablesManager::KillCount(), 10);
    EXPECT_EQ(GameVariablesManager::DefaultRoundTimeOut(), 300.0f);
    EXPECT_EQ(GameVariablesManager::NextGameMode(), GameModeType::Undefined);
    EXPECT_FALSE(GameVariablesManager::EnableFastPath());
}

TEST_F(GameVariables, HeightsAreBoundedAndTimersKeepWholeSeconds) {
    GameVariablesManager::SetDefaultPlayerHeight(1.5f);
    EXPECT_EQ(GameVariablesManager::DefaultPlayerHeight(), 1.78f);
    GameVariablesManager::SetDefaultPlayerHeight(2.4f);
    EXPECT_EQ(GameVariablesManager::DefaultPlayerHeight(), 2.0f);

    std::vector<float> stored;
    for (const float secs : {10.2f, 10.9f, 10.0f}) {
        // The -1 shows whether the setter stored anything: 10.2 goes up to 11 and 10.0 stays 10,
        // but 10.9 is passed over and leaves the -1.
        GameVariablesManager::GetVariable("RoundTimer")->SetValue(Value(-1.0f));
        GameVariablesManager::SetRoundTimer(secs);
        stored.push_back(GameVariablesManager::RoundTimer());
    }
    EXPECT_THAT(stored, testing::ElementsAre(11.0f, -1.0f, 10.0f));
}

TEST_F(GameVariables, ResettingTheMatchClearsItsCountersOnly) {
    GameVariablesManager::SetRedTeamKills(4);
    GameVariablesManager::SetTotalKills(4);
    GameVariablesManager::SetGameOver(true);
    GameVariablesManager::SetKillCount(25);
    GameVariablesManager::ResetMatch();
    EXPECT_EQ(GameVariablesManager::RedTeamKills(), 0);
    EXPECT_EQ(GameVariablesManager::TotalKills(), 0);
    EXPECT_FALSE(GameVariablesManager::GameOver());
    EXPECT_EQ(GameVariablesManager::KillCount(), 25);
}

TEST_F(GameVariables, OnlyTheMastersCopyIsTakenAndOnlyWhole) {
    Receive({Value(int32_t(1)), Value("KillCount"), Value(int32_t(3))}, false);
    EXPECT_EQ(GameVariablesManager::KillCount(), 10);
    EXPECT_TRUE(stage.log.Contains("who is not the master, were dropped"));

    // A message is a count and then that many pairs of name and value. These three promise a pair
    // that does not come, give a negative count, and put a number where a name belongs. The last
    // one opens with a valid KillCount of 3, which must not be applied either.
    Receive({Value(int32_t(2)), Value("KillCount"), Value(int32_t(3))}, true);
    Receive({Value(int32_t(-1))}, true);
    Receive({Value(int32_t(2)), Value("KillCount"), Value(int32_t(3)), Value(int32_t(4)), Value(true)}, true);
    EXPECT_EQ(GameVariablesManager::KillCount(), 10);
    EXPECT_EQ(stage.log.Count("ERROR - invalid stream for updating game variables!"), 3);

    Receive({Value(int32_t(0))}, true);
    EXPECT_TRUE(stage.log.Contains("received 0 variables:"));
    Receive({Value(int32_t(3)), Value("KillCount"), Value(int32_t(3)), Value("EnableCheats"), Value(true),
             Value("NextGameMode"), Value(int32_t(GameModeType::Deathmatch))},
            true);
    EXPECT_EQ(GameVariablesManager::KillCount(), 3);
    EXPECT_TRUE(GameVariablesManager::EnableCheats());
    EXPECT_EQ(GameVariablesManager::NextGameMode(), GameModeType::Deathmatch);
}

TEST_F(GameVariables, ASecondLastingManagerRemovesItselfAndAPlainOneTakesOver) {
    const Ref<Object> second = &stage.Add(kVariables);
    stage.Step();
    EXPECT_FALSE(second);
    GameVariablesManager::SetKillCount(7);

    // Made without the template, this one is not removed as a duplicate. The accessors read its 2
    // instead of the 7 at once, before any step.
    stage.Add(R"({"GameVariablesManager": {}, "Blackboard": {"variables": {"int": {"KillCount": 2}}}})");
    EXPECT_EQ(GameVariablesManager::KillCount(), 2);
}

}  // namespace
}  // namespace qh
