/*
 * Turns one digit's deck of flip cards until the wanted digit is in front. SetScore stores the
 * target and restarts the FlipTo routine, which flips card after card and waits out each
 * animation. The counter holds the digit; the cards only know their depth.
 */
#include "game/match/score/score_counter.h"

#include "engine/animation/clip_player.h"
#include "engine/base/text/log.h"
#include "engine/render/components/renderer.h"

namespace qh {

void ScoreCard::Describe(Type<ScoreCard>& type) {
    QH_METHODS(type, FinishAnimation);
}

void ScoreCard::OnCreate() {
    flip = GetComponent<ClipPlayer>();
    renderers.clear();
    for (const Ref<MeshRenderer>& renderer : GetObject().GetComponentsInChildren<MeshRenderer>(Inactive::Include)) {
        renderers.push_back(renderer);
    }
}

// Gives 0 when there is no player or clip, and FlipTo then goes on without waiting.
float ScoreCard::PlayAnimation() {
    if (!flip) return 0.0f;
    const std::shared_ptr<AnimationClip> clip =
        flip->clip ? flip->clip : (flip->clips.empty() ? nullptr : flip->clips[0]);
    if (!clip) return 0.0f;
    flip->Play(clip->name);
    return clip->length;
}

void ScoreCard::GetReady() {
    for (const Ref<Renderer>& renderer : renderers) {
        if (renderer) renderer->SetEnabled(true);
    }
    GetObject().SetLocalPosition(Vec3(0.0f, 0.0f, kReadyDepth));
}

void ScoreCard::FinishAnimation() {
    GetObject().SetLocalPosition(Vec3(0.0f, 0.0f, kFlippedDepth));
}

void ScoreCounter::Describe(Type<ScoreCounter>& type) {
    QH_FIELDS(type, tickSound);
}

void ScoreCounter::OnCreate() {
    cards.clear();
    for (const Ref<ScoreCard>& card : GetObject().GetComponentsInChildren<ScoreCard>(Inactive::Include)) {
        cards.push_back(card);
    }
    if (int(cards.size()) != kCards) {
        Log::Error("ScoreCounter Could not find 10 cards in card deck; # cards found: {}", cards.size());
    }
}

void ScoreCounter::SetScore(int digit) {
    target = std::clamp(digit, 0, 9);
    // The old routine must end first, or two loops would advance the same score.
    flipping.Stop();
    // A deck that is not whole cannot flip, so it only keeps the digit.
    if (int(cards.size()) != kCards) {
        score = target;
        return;
    }
    flipping = StartRoutine(FlipTo());
}

// The score moves on only after the wait, so a routine stopped in mid-flip leaves it at the card
// that was turning. From 8 to 1 the loop runs three times: 9, then (9 + 1) % 10 = 0, then 1.
Routine ScoreCounter::FlipTo() {
    while (score != target) {
        tickSound.PlayAt(Position());
        const Ref<ScoreCard> shown = cards[size_t(score)];
        const float secs = shown ? shown->PlayAnimation() : 0.0f;
        if (secs > 0.0f) co_await Seconds(secs);
        score = (score + 1) % kCards;
        if (const Ref<ScoreCard> next = cards[size_t(score)]) {
            next->GetReady();
            // Must follow GetReady, which puts the card at the ready depth.
            next->GetObject().SetLocalPosition(kZero);
        }
        if (const Ref<ScoreCard> after = cards[size_t((score + 1) % kCards)]) after->GetReady();
    }
}

}  // namespace qh
