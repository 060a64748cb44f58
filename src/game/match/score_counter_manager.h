#pragma once

#include "engine/base/event.h"
#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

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
    /// Back to 0, on the display too.
    static void ResetScore() { Unbuilt(); }
};

}  // namespace qh
