/*
 * Measures how something turns, and recognises gestures in such turning. UpdateOrientation takes
 * one orientation at a time into two windows of fixed length, newest first, from which come the
 * averaged velocity, the displacement and, with a positive factor, a sway offset. Detect takes a
 * velocity and a displacement, and scores the recent past for each direction.
 */
#include "game/hands/orientation_tracker.h"

#include "game/core/orientation.h"

namespace qh {
namespace {

void PushNewest(FastList<Quat>& window, Quat rotation) {
    window.RemoveLast();
    window.Insert(0, rotation);
}

/// Of two opposite gestures the stronger, if it scores enough; the second on a tie.
HandGesture Stronger(HandGesture first, HandGesture second, float minScore) {
    const HandGesture stronger = first.strength > second.strength ? first : second;
    return stronger.strength > minScore ? stronger : HandGesture{};
}

}  // namespace

// The windows start full, so PushNewest can drop one entry for each it adds. They need at least
// one frame, since UpdateOrientation reads the last entry.
OrientationTracker::OrientationTracker(int averagingWindowFrames, float swayFactor) : swayFactor(swayFactor) {
    for (int i = 0; i < averagingWindowFrames; ++i) {
        previousOrientations.Add(kIdentity);
        previousRotationalVelocities.Add(kIdentity);
    }
}

void OrientationTracker::UpdateOrientation(Quat latest) {
    // The lower bound keeps a very short frame from inflating the velocity, which stretches the
    // frame's turn to a whole second: 60-fold at 1/60.
    const float secs = Clamp(Time::UnscaledDelta(), 1.0f / 120.0f, 1.0f);
    const Quat fromLast = Inverse(std::exchange(currentOrientation, latest));
    PushNewest(previousOrientations, latest);
    PushNewest(previousRotationalVelocities, LerpUnclamped(kIdentity, fromLast * latest, 1.0f / secs));
    averagedRotationalVelocity = CameraMathUtils::GetAverageQuaternion(previousRotationalVelocities);
    orientationDisplacement = CameraMathUtils::GetQuaternionMagnitude(fromLast * previousOrientations.Last());
    if (swayFactor > 0.0f) UpdateSway();
}

void OrientationTracker::UpdateSway() {
    const float speed = CameraMathUtils::GetQuaternionMagnitude(averagedRotationalVelocity);
    // Slow or tiny turns give no sway. At speed 0.15 and displacement 0.06 both ramps stand at a
    // half, so the amount is 0.0375.
    const float amount = speed * InverseLerp(0.1f, 0.2f, speed) * InverseLerp(0.04f, 0.08f, orientationDisplacement);
    const Quat sway = Lerp(kIdentity, averagedRotationalVelocity, amount);
    swayOrientationOffset = Lerp(swayOrientationOffset, LerpUnclamped(kIdentity, sway, -swayFactor), 0.25f);
}

void OrientationGestures::History::Push(float value, float threshold, GestureDir positive, GestureDir negative) {
    std::shift_right(entries.begin(), entries.end(), 1);
    entries[0] = {value > threshold ? positive : value < -threshold ? negative : GestureDir::Invalid, std::abs(value)};
}

float OrientationGestures::History::Score(GestureDir dir) const {
    int count = 0;
    float sum = 0.0f;
    for (const HandGesture& entry : entries) {
        if (entry.dir != dir) continue;
        ++count;
        sum += entry.strength;
    }
    // Dividing by the whole history rather than the matches makes a brief gesture score less:
    // three entries of 0.8 among six would give 0.4.
    return count >= 3 ? sum / float(entries.size()) : 0.0f;
}

// Each call adds to the histories, even when the displacement is too small for a gesture. The
// first result is vertical, the second sideways or a roll.
std::array<HandGesture, 2> OrientationGestures::Detect(Quat rotationalVelocity, float displacement) {
    using enum GestureDir;
    roll.Push(rotationalVelocity.z, 0.24f, RollLeft, RollRight);
    horizontal.Push(rotationalVelocity.y, 0.2f, Right, Left);
    vertical.Push(rotationalVelocity.x, 0.2f, Down, Up);
    const float rollLeft = roll.Score(RollLeft), rollRight = roll.Score(RollRight);
    const float left = horizontal.Score(Left), right = horizontal.Score(Right);
    const float up = vertical.Score(Up), down = vertical.Score(Down);

    if (displacement >= 0.27f) {
        // Downward motion counts for both sides, so a straight pull down ties and is caught by
        // `straight`; Stronger alone would pick the right. A left roll of 0.3, left 0.5 and down
        // 0.2 make 0.8, which passes 0.7.
        const HandGesture leftwards{ReloadLeft, rollLeft + 0.6f * left + down};
        const HandGesture rightwards{ReloadRight, rollRight + 0.6f * right + down};
        const bool straight = leftwards.strength == rightwards.strength;
        return {Stronger({ReloadUp, up}, {ReloadDown, down}, 0.7f),
                straight ? HandGesture{} : Stronger(leftwards, rightwards, 0.7f)};
    }
    if (displacement >= 0.18f) return {HandGesture{}, Stronger({RollLeft, rollLeft}, {RollRight, rollRight}, 0.7f)};
    if (displacement < 0.12f) return {};
    return {Stronger({Up, up}, {Down, down}, 0.4f), Stronger({Left, left}, {Right, right}, 0.4f)};
}

}  // namespace qh
