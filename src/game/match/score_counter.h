#pragma once

#include "engine/scene/component.h"

namespace qh {

/// One digit of a score shown on flip cards.
class ScoreCounter : public Component {
public:
    static void Describe(Type<ScoreCounter>&) {}

    /// Clamped to 0..9.
    void SetScore(int value) { score = std::clamp(value, 0, 9); }
    int Score() const { return score; }

private:
    int score = 0;
};

}  // namespace qh
