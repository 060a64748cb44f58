/*
 * Works out what a clip yields between two phases: how far the root moved and which events were
 * passed. Both cut the step into laps of the clip and add up the laps, so a step may cross the
 * loop's seam or run backwards.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <ranges>

namespace qh {
namespace {

// Bounds the work of a step of absurd length.
constexpr int kMaxLapsInAStep = 64;

// Needs at least two keys. Searching only the inner ones leaves a key on either side, even at
// phase 0 or 1.
RootMotion RootAt(const AnimationClip& clip, float phase) {
    const auto& keys = clip.rootKeys;
    const auto after =
        std::ranges::lower_bound(keys.begin() + 1, keys.end() - 1, phase, {}, &AnimationClip::RootKey::phase);
    const auto before = after - 1;
    const float t = InverseLerp(before->phase, after->phase, phase);
    return {Lerp(before->sinceStart.move, after->sinceStart.move, t),
            Lerp(before->sinceStart.turn, after->sinceStart.turn, t)};
}

// Calls visit(from, to) with the stretch of [0, 1] that each lap covers, in the order of playing.
template <class Visit>
void ForEachLap(const AnimationClip& clip, double from, double to, Visit visit) {
    const bool forward = to >= from;
    // On a seam the direction decides: from 2.0, forward play begins lap 2 at its start, backward
    // play lap 1 at its end.
    double lap = !clip.loop ? 0.0 : forward ? std::floor(from) : std::ceil(from) - 1.0;
    for (int laps = clip.loop ? kMaxLapsInAStep : 1; laps > 0; --laps, lap += forward ? 1.0 : -1.0) {
        const double start = std::clamp(from - lap, 0.0, 1.0);
        const double end = std::clamp(to - lap, 0.0, 1.0);
        // From 0.8 to 2.3 the laps cover 0.8 to 1, 0 to 1 and 0 to 0.3; the next would be empty,
        // which ends the walk.
        if (start == end) return;
        visit(start, end);
    }
}

}  // namespace

float AnimationClip::Wrap(double phase) const {
    return float(loop ? phase - std::floor(phase) : std::clamp(phase, 0.0, 1.0));
}

RootMotion AnimationClip::RootMotionBetween(double from, double to) const {
    RootMotion total;
    if (rootKeys.empty()) return total;
    ForEachLap(*this, from, to, [&](double start, double end) {
        const RootMotion a = RootAt(*this, float(start));
        const RootMotion b = RootAt(*this, float(end));
        // Keys are measured from the clip's start, so the move is turned from the heading at `a`
        // to the one reached so far.
        total.move += AngleAxis(total.turn - a.turn, kUp) * (b.move - a.move);
        total.turn += b.turn - a.turn;
    });
    return total;
}

void AnimationClip::CollectEvents(double from, double to, std::vector<const AnimationEvent*>& passed) const {
    ForEachLap(*this, from, to, [&](double start, double end) {
        const bool forward = start < end;
        // Leaving out the end keeps an event between two steps from firing twice; only the clip's
        // own end is let in.
        const bool finishes = end == (forward ? 1.0 : 0.0);
        for (size_t i = 0; i < events.size(); ++i) {
            // Backward play walks the list in reverse, which relies on events being sorted by
            // time.
            const AnimationEvent& event = events[forward ? i : events.size() - 1 - i];
            const double at = event.time / length;
            const bool inside = forward ? start <= at && at < end : end < at && at <= start;
            if (inside || (finishes && at == end)) passed.push_back(&event);
        }
    });
}

}  // namespace qh
