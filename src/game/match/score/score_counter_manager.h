#pragma once

#include "engine/base/event.h"
#include "engine/scene/component.h"

namespace qh {

class ScoreCounter;

/// The flip-card score display of a level where the local player shoots for points; the last one created counts. The
/// score is this client's own.
class ScoreCounterManager : public Component {
public:
    static void Describe(Type<ScoreCounterManager>& type);

    /// Adds to the score while scoring is on; 0 points change nothing.
    static void AddScore(int points);
    /// The score as shown, whenever it is shown.
    static inline Event<int> OnUpdateScore;

    /// The score, 0 without a manager.
    static int CurrentScore() { return scoreManager ? scoreManager->score : 0; }
    /// Back to 0, on the display too; nothing in a level without a display.
    static void ResetScore() {
        if (scoreManager) scoreManager->SetScore(0);
    }

    /// Keeps the score as given, and shows it clamped to what the digits can show.
    void SetScore(int value);
    int Score() const { return score; }
    int Max() const { return max; }

    std::vector<Ref<ScoreCounter>> scoreCounters;  ///< the digits, ones first
    int score = 0;
    bool updateScore = false;  ///< the next frame shows the score
    int max = 0;               ///< raised at creation by what the digits can show

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;

    static inline Ref<ScoreCounterManager> scoreManager;
};

}  // namespace qh
