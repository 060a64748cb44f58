/*
 * Turns the motion of a hand into named gestures, without keeping any state between calls. Moves
 * and turns share Classify, which tests one axis after another against a threshold. A reload
 * instead adds up speed, turn and distance into a score for each of four directions, and needs a
 * total of 1. The two shake tests only ask whether some axis is over its limit.
 */
#include "game/hands/gestures.h"

namespace qh::Gestures {
namespace {

using enum GestureDir;

constexpr float velocityThreshold = 0.3f;
constexpr float rotationalVelocityThreshold = 550.0f;
constexpr float shakeThreshold = 0.15f;
constexpr float rotationShakeThreshold = 300.0f;

// Each measure counts towards a reload from a tenth of its threshold, and at most with its scale.
constexpr float reloadVelocityThreshold = 3.0f;
constexpr float reloadRotationalVelocityThreshold = 600.0f;
constexpr float reloadDistanceThreshold = 0.5f;
constexpr float reloadVelocityScale = 0.8f;
constexpr float reloadRotationalVelocityScale = 0.8f;
constexpr float reloadDistScale = 0.2f;
constexpr float reloadSecondaryAxisScale = 0.5f;
constexpr float reloadEmptyWeaponScale = 1.15f;

struct AxisGestures {
    GestureDir positive;
    GestureDir negative;
    bool negativeFirst = false;  ///< when the average and this frame disagree
};

// Takes the first axis, from z down to x, on which the average or the current value passes the
// threshold. Strength is the current value over the threshold and keeps its sign: at -0.6 against
// 0.3 it is -2.
HandGesture Classify(Vec3 average, Vec3 current, float threshold, float deadZone,
                     const std::array<AxisGestures, 3>& axes) {
    for (int i = 2; i >= 0; --i) {
        // A spike in one frame is ignored while the average is this small. For moves the limit is
        // 0.03, so an average of 0.02 hides even a current value of 1.
        if (std::abs(average[i]) < deadZone) continue;
        const bool positive = std::max(average[i], current[i]) > threshold;
        const bool negative = std::min(average[i], current[i]) < -threshold;
        // Both can be true after a sudden reversal, say an average of 0.5 and a current value of
        // -0.6 against 0.3. On x of a move that reads as Left; on the other axes the positive
        // direction wins, with a strength of -2.
        if (negative && (axes[i].negativeFirst || !positive)) return {axes[i].negative, current[i] / threshold};
        if (positive) return {axes[i].positive, current[i] / threshold};
    }
    return {};
}

// Each axis stands alone: (0.1, 0.1, 0.1) is longer than 0.15 and still does not exceed it.
bool AnyExceeds(Vec3 v, float threshold) {
    return std::abs(v.x) > threshold || std::abs(v.y) > threshold || std::abs(v.z) > threshold;
}

float Share(float value, float threshold) {
    // For a threshold of 3 the share grows from 0.3 upwards: 1.65 gives (1.65 - 0.3) / 2.7 = 0.5.
    return InverseLerp(threshold / 10.0f, threshold, value);
}

/// The score for going `metres` at `speed` while turning at `spin`.
float Score(float speed, float spin, float metres) {
    // The scales add up to 1.8, but neither speed nor spin reaches 1 alone. Even with an empty gun
    // 0.8 * 1.15 is only 0.92, so a reload needs a mix of measures.
    return reloadVelocityScale * Share(speed, reloadVelocityThreshold) +
           reloadRotationalVelocityScale * Share(spin, reloadRotationalVelocityThreshold) +
           reloadDistScale * Share(metres, reloadDistanceThreshold);
}

}  // namespace

HandGesture DetectPosition(const PositionalInfo& info) {
    return Classify(info.localAvgVel, info.localVel, velocityThreshold, velocityThreshold / 10.0f,
                    {{{Right, Left, true}, {Up, Down}, {Forward, Back}}});
}

HandGesture DetectRotation(const PositionalInfo& info) {
    return Classify(info.localAvgRotVel, info.localRotVel, rotationalVelocityThreshold,
                    rotationalVelocityThreshold / 20.0f,
                    {{{PitchDown, PitchUp}, {YawRight, YawLeft}, {RollLeft, RollRight}}});
}

HandGesture DetectReload(const PositionalInfo& info, bool gunIsEmpty) {
    const Vec3 speed = info.localAvgVel, spin = info.localAvgRotVel, moved = info.summedVel;
    // `side` is -1 for left and 1 for right, and makes motion towards that side positive. A
    // matching yaw and a downward movement add up to 0.5 more, but cannot trigger a reload by
    // themselves.
    const auto sideways = [&](float side) {
        return Score(side * speed.x, -side * spin.z, side * moved.x) +
               reloadSecondaryAxisScale * Score(0.0f, side * spin.y, -moved.y);
    };
    const HandGesture scores[] = {{ReloadLeft, sideways(-1.0f)},
                                  {ReloadRight, sideways(1.0f)},
                                  {ReloadDown, Score(-speed.y, spin.x, -moved.y)},
                                  {ReloadUp, Score(speed.y, -spin.x, moved.y)}};
    // An empty gun passes from a raw score of about 0.87, since 0.87 * 1.15 is just over 1.
    const float scale = gunIsEmpty ? reloadEmptyWeaponScale : 1.0f;
    for (const auto [dir, score] : scores) {
        // The first direction to reach 1 wins, not the highest: with 1.1 for left and 1.5 for down
        // the result is ReloadLeft. Strength is the excess, here 0.1.
        if (score * scale >= 1.0f) return {dir, score * scale - 1.0f};
    }
    return {};
}

bool IsShaking(const PositionalInfo& info) {
    return AnyExceeds(info.localAcc, shakeThreshold);
}

bool IsRotationShaking(const PositionalInfo& info) {
    return AnyExceeds(info.localRotVel, rotationShakeThreshold);
}

}  // namespace qh::Gestures
