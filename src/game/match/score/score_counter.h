#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"

namespace qh {

class ClipPlayer;
class Renderer;

/// One card of a digit's deck. Its depth in the deck is its local z: 0 shown, 0.001 ready to show, 0.002 flipped away.
class ScoreCard : public Component {
public:
    static void Describe(Type<ScoreCard>& type);

    static constexpr float kReadyDepth = 0.001f;
    static constexpr float kFlippedDepth = 0.002f;

    /// Flips the card over, and gives how many seconds that takes.
    float PlayAnimation();
    /// Shows it just behind the card in front.
    void GetReady();
    /// Where the flip ends: behind the deck.
    void FinishAnimation();

    Ref<ClipPlayer> flip;
    std::vector<Ref<Renderer>> renderers;

private:
    void OnCreate() override;
};

/// One digit of a score shown on flip cards. The digits only count upwards, one card at a time: from 7 to 2 it shows
/// 8, 9, 0 and 1 on the way.
class ScoreCounter : public Component {
public:
    static void Describe(Type<ScoreCounter>& type);

    static constexpr int kCards = 10;

    /// Clamped to 0..9; a new digit during a flip goes on from the card shown.
    void SetScore(int digit);
    /// The digit shown.
    int Score() const { return score; }
    int Target() const { return target; }

    SoundRef tickSound;
    std::vector<Ref<ScoreCard>> cards;  ///< the card at index d shows digit d

private:
    void OnCreate() override;
    Routine FlipTo();

    int score = 0;
    int target = 0;
    RoutineHandle flipping;
};

}  // namespace qh
