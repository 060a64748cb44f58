#include "game/match/score/score_counter_manager.h"

#include <limits>

#include "game/app/game_manager.h"
#include "game/match/score/score_counter.h"

namespace qh {
namespace {

constexpr int kMostWithoutDigits = 999999;

}  // namespace

void ScoreCounterManager::Describe(Type<ScoreCounterManager>& type) {
    QH_FIELDS(type, scoreCounters, score, updateScore, max);
    QH_METHODS(type, SetScore);
}

void ScoreCounterManager::OnCreate() {
    scoreManager = this;
    if (scoreCounters.empty()) {
        max = kMostWithoutDigits;
        return;
    }
    // Ten digits could show more than an int holds; the display then stops at the largest int.
    double most = double(max);
    double power = 1.0;
    for (size_t p = 0; p < scoreCounters.size(); ++p, power *= 10.0) most += 9.0 * power;
    max = int(std::min(most, double(std::numeric_limits<int>::max())));
}

void ScoreCounterManager::OnDestroy() {
    if (scoreManager == this) scoreManager = nullptr;
}

void ScoreCounterManager::OnFrame() {
    if (!updateScore) return;
    updateScore = false;
    SetScore(score);
}

void ScoreCounterManager::AddScore(int points) {
    const Ref<GameManager> game = GameManager::Instance();
    if (!game || points == 0 || !game->EnableScoring() || !scoreManager) return;
    // A score at the edge of an int stays there rather than wrapping round to the other end.
    const long long sum = (long long)scoreManager->score + points;
    scoreManager->SetScore(
        int(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

void ScoreCounterManager::SetScore(int value) {
    score = value;
    const int shown = std::clamp(value, 0, max);
    long long power = 1;
    for (const Ref<ScoreCounter>& counter : scoreCounters) {
        const int digit = power > shown ? 0 : int(shown / power % 10);
        if (counter) counter->SetScore(digit);
        if (power <= shown) power *= 10;
    }
    OnUpdateScore.Raise(shown);
}

}  // namespace qh
