/*
 * Builds curves from two keys and evaluates them by blending the ends of the segment round a time.
 * The search relies on the keys being in order.
 */
#include "engine/base/math/curve.h"

#include <algorithm>
#include <cmath>

namespace qh {
namespace {

auto FirstKeyAfter(const std::vector<Curve::Key>& keys, float time) {
    return std::ranges::find_if(keys, [time](const Curve::Key& key) { return key.time > time; });
}

float Hermite(const Curve::Key& from, const Curve::Key& to, float time) {
    // Tested first, since an infinite slope times a share of zero is not a number. The step comes
    // at the next key's own time, when that key becomes `from`.
    if (std::isinf(from.outTangent) || std::isinf(to.inTangent)) return from.value;
    const float span = to.time - from.time;
    const float t = (time - from.time) / span;
    const float rest = 1.0f - t;
    // The tangents' share, zero at both ends. From 0 to 4 over a span of 2 with slopes of 2, at t
    // = 0.25 the values give 0.625 and this 0.375: 1, as on a straight line.
    const float bend = span * t * rest * (from.outTangent * rest - to.inTangent * t);
    return from.value + (to.value - from.value) * t * t * (3.0f - 2.0f * t) + bend;
}

}  // namespace

Curve Curve::Linear(float startTime, float startValue, float endTime, float endValue) {
    const float slope = startTime == endTime ? 0.0f : (endValue - startValue) / (endTime - startTime);
    return {{{startTime, startValue, slope, slope}, {endTime, endValue, slope, slope}}};
}

Curve Curve::EaseInOut(float startTime, float startValue, float endTime, float endValue) {
    return {{{startTime, startValue}, {endTime, endValue}}};
}

Curve Curve::Constant(float startTime, float endTime, float value) {
    return Linear(startTime, value, endTime, value);
}

float Curve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    const auto next = FirstKeyAfter(keys, time);
    if (next == keys.begin()) return keys.front().value;
    if (next == keys.end()) return keys.back().value;
    return Hermite(*(next - 1), *next, time);
}

}  // namespace qh
