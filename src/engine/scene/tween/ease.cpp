#include "engine/scene/tween/ease.h"

#include "engine/base/math/math.h"
#include "engine/base/system/fault.h"

namespace qh {
namespace {

float Bounce(float t) {
    // Parabolas that touch 0 between them, the last and highest ending at 1.
    const float x = (1.0f - t) * 2.75f;
    const float middle = x < 1.0f ? 0.0f : x < 2.0f ? 1.5f : x < 2.5f ? 2.25f : 2.625f;
    const float halfWidth = x < 1.0f ? 1.0f : x < 2.0f ? 0.5f : x < 2.5f ? 0.25f : 0.125f;
    return Square(halfWidth) - Square(x - middle);
}

// The in forms, in the order of Ease; the out forms mirror them.
constexpr float (*kShapes[])(float) = {
    [](float t) { return t * t; },
    [](float t) { return t * t * t; },
    [](float t) { return 1.0f - std::cos(t * kPi / 2.0f); },
    [](float t) { return std::exp2(10.0f * (t - 1.0f)); },
    [](float t) { return t * t * (2.70158f * t - 1.70158f); },
    Bounce,
    [](float t) { return std::exp2(10.0f * (t - 1.0f)) * std::cos((t - 1.0f) * 2.0f * kPi / 0.3f); },
};

}  // namespace

float Eased(Ease ease, float t) {
    if (ease == Ease::linear || t <= 0.0f || t >= 1.0f) return Clamp01(t);
    const int index = static_cast<int>(ease) - 1;
    const auto in = At(kShapes, index / 3);
    if (index % 3 == 0) return in(t);
    if (index % 3 == 1) return 1.0f - in(1.0f - t);
    return t < 0.5f ? in(2.0f * t) / 2.0f : 1.0f - in(2.0f - 2.0f * t) / 2.0f;
}

}  // namespace qh
