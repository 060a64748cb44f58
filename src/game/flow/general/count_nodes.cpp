/*
 * Puts a running number on a text: one family counts down with a tick for each number, the other
 * counts a score up while a sound lasts. A countdown is a routine that runs beside its node, while
 * the node itself just waits for the total time; both reckon from the same fields, and that alone
 * keeps them in step. The score is polled instead: a tween writes the current value, and each run
 * of the node copies it to the text until a real-time deadline has passed.
 */
#include "engine/audio/sound.h"
#include "engine/base/text/format.h"
#include "engine/render/text/text_mesh.h"
#include "game/core/tween_extension.h"
#include "game/flow/general/registration.h"
#include "game/flow/node_kinds.h"

namespace qh::ActionFlowData {
namespace {

/// Counts down on a text: each number fades in, ticks, stays and fades out. Without a text it only ticks.
struct Countdown : ActionWaitNode {
    static void Describe(Type<Countdown>& type) {
        QH_FIELDS(type.Base<ActionWaitNode>(), textMesh, format, startValue, endValue, ticSound, minAlpha, maxAlpha,
                  fadeInTime, fadeOutTime, tickIntervalSecs, tweenType);
    }

    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        // What the two fades leave of a tick, halved, because Count waits once before the fade-out
        // and once after it. With the default times this is (1 - 0.2) * 0.5 = 0.4, and 0.1 + 0.4 +
        // 0.1 + 0.4 fills the second.
        const float delayTime = (tickIntervalSecs - (fadeInTime + fadeOutTime)) * 0.5f;
        if (delayTime < 0.0f)
            Log::Error("[ActionNode] Countdown: invalid fadeIn and fadeOut values. Delay is negative.");
        // A count from an earlier run may still be going, and two routines must not write to the
        // same text.
        counting.Stop();
        counting = Routines::Start(this, Count(std::max(delayTime, 0.0f)));
        // Both ends are shown, hence the + 1: from 10 down to 0 is 11 numbers, or 11 seconds at
        // the default tick. The difference is taken in 64 bits, so far-apart ends cannot overflow.
        // A start below the end shows nothing.
        return WaitFor(tickIntervalSecs * static_cast<float>(int64_t{startValue.Get()} - endValue.Get() + 1));
    }
    void OnGraphStoped() override { counting.Stop(); }

    Routine Count(float delayTime) {
        // A 64-bit counter can still step below the lowest int, so the loop ends even when that is
        // the end value.
        for (int64_t number = startValue.Get(); number >= endValue.Get(); --number) {
            // Looked up anew for each number, and again before the fade-out, since the text may go
            // away during the waits; the ticks and pauses then carry on without it.
            if (const Ref<TextMesh> text = textMesh.Get()) {
                // An empty format shows the bare number, and "T-{0}" turns 3 into "T-3". A format
                // that cannot be applied ends the routine here, though the node still waits out
                // its full time.
                const std::optional<std::string> shown = TryFormat(format.Get().empty() ? "{0}" : format.Get(), number);
                if (!shown) co_return Log::Error("[Countdown] Invalid format specified!");
                text->SetText(*shown);
                if (fadeInTime > 0.0f) co_await Fade(maxAlpha, fadeInTime);
            }
            ticSound.Play();
            co_await Seconds(delayTime);
            if (textMesh.Get() && FadesOut()) co_await Fade(minAlpha, fadeOutTime);
            co_await Seconds(delayTime);
        }
    }
    // Starts the tween and returns a plain wait of the same length, not one tied to the tween. The
    // caller must have checked the text, which is dereferenced here.
    RoutineWait Fade(float alpha, float secs) {
        TweenExtension::setTextMesh(*textMesh.Get(), alpha, secs).SetEase(tweenType.Get());
        return Seconds(secs);
    }
    virtual bool FadesOut() const { return fadeOutTime > 0.0f; }

    Bindable<Ref<TextMesh>> textMesh;
    Bindable<std::string> format;
    Bindable<int> startValue{10};
    Bindable<int> endValue;
    SoundRef ticSound;
    float minAlpha = 0.0f;
    float maxAlpha = 1.0f;
    float fadeInTime = 0.1f;
    float fadeOutTime = 0.1f;
    float tickIntervalSecs = 1.0f;
    Bindable<Ease> tweenType{Ease::easeInOutCubic};
    RoutineHandle counting;
};

/// Insists on its text, and hides each number even without a fade.
struct Countdown3D : Countdown {
    Status OnExecute() override {
        // A wait that is under way is passed on even if the text has gone since, so only the start
        // insists on it.
        if (IsRunning() || textMesh.Get()) return Countdown::OnExecute();
        Log::Error("[Countdown3D] Error - the 3D text object is not assigned on {}", Agent().Name());
        return MarkFailure();
    }
    bool FadesOut() const override { return true; }
};

/// Counts a score up for as long as its sound lasts.
struct CountScore : ActionNode {
    static void Describe(Type<CountScore>& type) {
        QH_FIELDS(type.Base<ActionNode>(), textMesh, scoreValue, countingSound, tweenType);
    }

    Status OnExecute() override {
        const Ref<TextMesh> text = textMesh.Get();
        if (!text) return FailWith("[CountScore] Error - the text object is not assigned on {}", Agent().Name());
        // A run that does not continue an earlier one starts the count afresh, so the node can be
        // used again.
        if (!IsRunning()) Begin();
        // The sound keeps real time and the tween game time, which may have fallen behind.
        const bool isOver = Time::Real() >= finishTime;
        // The last number is read from scoreValue at the end, so it is exact and shows a change
        // made during the count, although the tween still aims at the value read in Begin.
        text->SetText(std::to_string(isOver ? scoreValue.Get() : currentScore));
        return isOver ? MarkCompleted() : MarkRunning();
    }
    void Begin() {
        constexpr float kSilentSecs = 4.0f;
        const std::shared_ptr<AudioClip> clip = Sounds::Clip(countingSound.Play());
        // Without a clip, or with one of no length, the count takes the fixed time instead of
        // ending at once.
        const float secs = clip && clip->Length() > 0.0f ? clip->Length() : kSilentSecs;
        currentScore = 0;
        finishTime = Time::Real() + secs;
        // Rounds up, so 41.2 shows as 42 and a rising score leaves 0 as soon as the tween moves.
        const Callback<float> step{this, [this](float score) { currentScore = CeilToInt(score); }};
        Tweens::Value(Agent(), 0.0f, static_cast<float>(scoreValue.Get()), secs, step).SetEase(tweenType.Get());
    }

    Bindable<Ref<TextMesh>> textMesh;
    Bindable<int> scoreValue;
    SoundRef countingSound;
    Bindable<Ease> tweenType{Ease::easeInOutCubic};
    int currentScore = 0;
    float finishTime = 0.0f;
};

}  // namespace

void RegisterCountNodes() {
    RegisterNodes<Countdown, Countdown3D, CountScore>();
}

}  // namespace qh::ActionFlowData
