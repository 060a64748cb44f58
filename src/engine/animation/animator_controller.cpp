#include "engine/animation/animator_controller.h"

#include <algorithm>
#include <array>

namespace qh {
namespace {

using Motion = AnimatorController::Motion;

constexpr size_t kFewMotions = 16;

// Gradient bands: a motion's influence falls from 1 at its own place to 0 at each other's. On one axis that is the
// plain blend between the two neighbours.
float Influence(const Motion& motion, std::span<const Motion> all, Vec2 point) {
    float influence = 1.0f;
    for (const Motion& other : all) {
        if (&other == &motion) continue;
        const Vec2 towards = other.at - motion.at;
        influence = std::min(influence, 1.0f - Dot(point - motion.at, towards) / SqrLength(towards));
    }
    return std::max(influence, 0.0f);
}

template <class Items, class Hash>
int IndexOf(const Items& items, AnimatorId id, Hash hash) {
    const auto found = std::ranges::find(items, id.hash, hash);
    return found == items.end() ? -1 : int(found - items.begin());
}

}  // namespace

void Motion::Weigh(std::span<const float> values, float weight, WeightedClip*& out) const {
    if (clip) *out++ = {clip.get(), weight};
    if (children.empty()) return;
    const Vec2 point(values[axes[0]], axes.size() > 1 ? values[axes[1]] : 0.0f);
    // Each influence costs a pass over the siblings, so those of a blend of usual size are worked out once.
    std::array<float, kFewMotions> influences;
    const auto influenceOf = [&](size_t i) {
        return i < kFewMotions ? influences[i] : Influence(children[i], children, point);
    };
    float total = 0.0f;
    for (size_t i = 0; i < children.size(); ++i) {
        const float influence = Influence(children[i], children, point);
        if (i < kFewMotions) influences[i] = influence;
        total += influence;
    }
    for (size_t i = 0; i < children.size(); ++i) {
        const float influence = influenceOf(i);
        if (influence > 0.0f) children[i].Weigh(values, weight * influence / total, out);
    }
}

bool AnimatorController::Condition::Holds(std::span<const float> values) const {
    const float value = values[parameter];
    switch (test) {
        case Test::Equal: return value == operand;
        case Test::NotEqual: return value != operand;
        case Test::Less: return value < operand;
        case Test::Greater: return value > operand;
    }
    return false;
}

int AnimatorController::Layer::FindState(AnimatorId id) const {
    return IndexOf(states, id, &State::nameHash);
}

int AnimatorController::FindParameter(AnimatorId id) const {
    return IndexOf(parameters, id, &Parameter::hash);
}

}  // namespace qh
