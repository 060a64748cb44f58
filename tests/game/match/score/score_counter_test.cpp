/*
 * Checks how a score is split over flip-card digits, clamped to what they can show and announced.
 * The helpers build a display as JSON text, one counter with ten cards for each digit, and the
 * fixture records each number that the update event passes on. The score itself is read through
 * static calls of the manager, while the digits are read from its counters after a short run of
 * the stage.
 */
#include "game/match/score/score_counter_manager.h"

#include "game/app/game_manager.h"
#include "game/match/score/score_counter.h"
#include "support/hands.h"

namespace qh {
namespace {

/// A digit with its deck of ten cards.
std::string Digit() {
    std::string cards;
    for (int d = 0; d < 10; ++d) cards += std::string(d ? ", " : "") + R"({"ScoreCard": {}})";
    return R"({"ScoreCounter": {}, "children": [)" + cards + "]}";
}

/// A display of `digits` digits, ones first.
ScoreCounterManager& AddDisplay(Stage& stage, int digits) {
    std::string refs, children;
    for (int i = 0; i < digits; ++i) {
        refs += fmt::format("{}\"{}\"", i ? ", " : "", i);
        // Digit() gives a whole object; substr(1) drops its opening brace so that the name can go
        // in front, as in {"name": "0", "ScoreCounter": ... The same names fill the refs, which
        // ties the counters to the children in order.
        children += fmt::format("{}{{\"name\": \"{}\", {}", i ? ", " : "", i, Digit().substr(1));
    }
    return stage.Add<ScoreCounterManager>(
        fmt::format(R"({{"ScoreCounterManager": {{"scoreCounters": [{}]}}, "children": [{}]}})", refs, children));
}

class FlipCardScores : public testing::Test {
protected:
    FlipCardScores() {
        AddHands(stage);
        ScoreCounterManager::OnUpdateScore.Subscribe(&stage.Add("{}"),
                                                     [this](int shown) { announced.push_back(shown); });
    }
    std::vector<int> Digits(const ScoreCounterManager& manager) {
        std::vector<int> digits;
        for (const Ref<ScoreCounter>& counter : manager.scoreCounters) digits.push_back(counter->Score());
        return digits;
    }

    Stage stage;
    std::vector<int> announced;
};

TEST_F(FlipCardScores, ShowWhatTheDigitsCanAndKeepTheScoreAsGiven) {
    ScoreCounterManager& manager = AddDisplay(stage, 3);
    EXPECT_EQ(manager.Max(), 999);
    struct Case {
        int score, shown;
        std::vector<int> digits;
    };
    // With three digits, 12345 is shown and announced as 999, and -5 as 0, while the score kept is
    // still the one given. Digits are listed ones first, so 472 reads 2, 7, 4.
    for (const Case& c : {Case{472, 472, {2, 7, 4}}, Case{-5, 0, {0, 0, 0}}, Case{12345, 999, {9, 9, 9}}}) {
        announced.clear();
        manager.SetScore(c.score);
        stage.Run(0.1f);
        EXPECT_EQ(ScoreCounterManager::CurrentScore(), c.score);
        EXPECT_EQ(announced, std::vector<int>{c.shown}) << c.score;
        EXPECT_EQ(Digits(manager), c.digits) << c.score;
    }
}

TEST_F(FlipCardScores, TenDigitsStopAtTheLargestIntAndNoDisplayAtAMillion) {
    ScoreCounterManager& ten = AddDisplay(stage, 10);
    EXPECT_EQ(ten.Max(), std::numeric_limits<int>::max());
    ten.SetScore(std::numeric_limits<int>::max());
    stage.Run(0.1f);
    // 2147483647 read from the ones upwards.
    EXPECT_EQ(Digits(ten), (std::vector<int>{7, 4, 6, 3, 8, 4, 7, 4, 1, 2}));
    ScoreCounterManager::AddScore(100);
    EXPECT_EQ(ScoreCounterManager::CurrentScore(), std::numeric_limits<int>::max()) << "no wrap to the lowest int";

    const ScoreCounterManager& none = stage.Add<ScoreCounterManager>(R"({"ScoreCounterManager": {}})");
    EXPECT_EQ(none.Max(), 999999);
}

TEST_F(FlipCardScores, AddingNothingOrWhileScoringIsOffChangesNothing) {
    AddDisplay(stage, 4);
    // A score other than 0 comes first, so that a reset would show as well as an addition.
    ScoreCounterManager::AddScore(30);
    EXPECT_EQ(ScoreCounterManager::CurrentScore(), 30);
    announced.clear();
    ScoreCounterManager::AddScore(0);
    GameManager::Instance()->enableScoring = false;
    ScoreCounterManager::AddScore(10);
    EXPECT_EQ(ScoreCounterManager::CurrentScore(), 30);
    EXPECT_TRUE(announced.empty());
}

TEST_F(FlipCardScores, ADigitCountsUpwardsAndADeckThatIsNotWholeIsSaid) {
    ScoreCounterManager& manager = AddDisplay(stage, 1);
    manager.SetScore(7);
    stage.Run(0.1f);
    // From 7 to 2 the deck turns five cards on, through 0, rather than five back.
    manager.SetScore(2);
    stage.Run(0.1f);
    EXPECT_EQ(Digits(manager), std::vector<int>{2}) << "by 8, 9, 0 and 1";

    stage.Add(R"({"ScoreCounter": {}, "children": [{"ScoreCard": {}}]})");
    EXPECT_TRUE(stage.log.Contains("ScoreCounter Could not find 10 cards in card deck; # cards found: 1"));
}

}  // namespace
}  // namespace qh
