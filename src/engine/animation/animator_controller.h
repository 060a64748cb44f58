#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator_state.h"

namespace qh {

/// Layers of states and the parameters that steer them, shared by every animator that uses them.
/// Parameters and states refer to each other by index.
struct AnimatorController {
    struct Parameter {
        std::string name;
        int hash = 0;
        float initial = 0.0f;
        bool isTrigger = false;  ///< cleared by the transition that it starts
    };

    struct WeightedClip {
        const AnimationClip* clip;
        float weight;
    };

    /// A clip, a blend of further motions by one or two parameters, or nothing.
    struct Motion {
        /// Writes the clips that count at these parameter values, with shares of `weight`, from `out` on, and moves
        /// `out` past them.
        void Weigh(std::span<const float> values, float weight, WeightedClip*& out) const;

        std::shared_ptr<AnimationClip> clip;
        std::vector<int> axes;
        std::vector<Motion> children;
        Vec2 at{0.0f};  ///< where in its parent's blend this counts alone
    };

    struct Condition {
        enum class Test { Equal, NotEqual, Less, Greater };

        bool Holds(std::span<const float> values) const;

        int parameter = 0;
        Test test = Test::NotEqual;
        float operand = 0.0f;
    };

    struct Transition {
        int to = 0;
        std::vector<Condition> conditions;
        std::optional<float> exitTime;  ///< normalised
        float fadeSecs = 0.15f;
        bool restart = false;  ///< lets an "any" transition lead to the state that already plays
    };

    struct State {
        std::string name;
        int nameHash = 0;
        int tagHash = 0;
        Motion motion;
        float speed = 1.0f;
        std::vector<Transition> transitions;
        std::vector<std::unique_ptr<StateScript>> scripts;
    };

    struct Layer {
        /// -1 for an unknown state.
        int FindState(AnimatorId id) const;

        std::string name;
        float weight = 1.0f;
        bool additive = false;
        std::vector<std::string> mask;
        std::vector<State> states;  ///< never empty; the layer starts in the first
        std::vector<Transition> anyTransitions;
    };

    /// Written in place, or the name of a file in content/animators.
    static std::shared_ptr<AnimatorController> Load(const Reader& reader);

    /// -1 for an unknown parameter.
    int FindParameter(AnimatorId id) const;

    std::vector<Parameter> parameters;
    std::vector<Layer> layers;
    std::vector<std::shared_ptr<AnimationClip>> clips;  ///< each one that a state uses, once, in order of first use
};

}  // namespace qh
