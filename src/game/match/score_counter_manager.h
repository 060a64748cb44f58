#pragma once

#include "engine/base/event.h"
#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

/// The flip-card score display of a level where the local player shoots for points; the last one created counts.
class ScoreCounterManager : public Component {
public:
    static void AddScore(int /*points*/) { Unbuilt(); }
    /// The score as shown, whenever it is shown.
    static inline Event<int> OnUpdateScore;

    /// The score, 0 without a manager.
    static int CurrentScore() {
        Unbuilt();
        return 0;
    }
    /// Back to 0, on the display too; nothing in a level without a display.
    static void ResetScore() {
        if (scoreManager) scoreManager->SetScore(0);
    }

    void SetScore(int /*value*/) { Unbuilt(); }

private:
    void OnCreate() override { scoreManager = this; }

    static inline Ref<ScoreCounterManager> scoreManager;
};

}  // namespace qh
