#pragma once

#include "engine/animation/animator_controller.h"
#include "engine/animation/pose_mixer.h"

#include <bit>
#include <cstdint>

namespace qh {

/// What the layers of one animator share, and what their steps leave for it to pass on.
struct AnimatorContext {
    struct ScriptCall {
        StateScript* script;
        void (StateScript::*hook)(Animator&, const AnimatorStateInfo&, int);
        AnimatorStateInfo state;
        int layer;
    };

    /// Where the clips of one state's motion, weighed at the parameters' present values, lie in `weighted`.
    struct Weighed {
        uint32_t first = 0;
        uint32_t count = 0;
        bool valid = false;
    };

    /// Makes room for the clips of every state of every layer, and finds the parameters that each state's blend reads.
    void Lay();
    /// Puts the parameters back at their initial values.
    void ResetParameters();
    /// Every write of a parameter goes through here, so that what was weighed from the old value is weighed anew.
    void SetValue(size_t parameter, float value) {
        if (std::bit_cast<uint32_t>(values[parameter]) == std::bit_cast<uint32_t>(value)) return;
        values[parameter] = value;
        for (const uint32_t state : readers[parameter]) weighed[state].valid = false;
    }

    std::shared_ptr<AnimatorController> controller;
    std::vector<float> values;  ///< of the parameters; written through SetValue
    std::vector<ScriptCall> scriptCalls;
    std::vector<const AnimationEvent*> events;
    RootMotion rootMotion;
    // A state's blend is weighed once for as long as the parameters that it reads keep their values, rather than for
    // each use in a step: its length, each stretch that it plays, what its layer covers and what it mixes. A state of
    // a single clip, such as a hand's pose, is weighed once for good.
    std::vector<Weighed> weighed;  ///< for each state of each layer, the layers' states one after the other
    std::vector<AnimatorController::WeightedClip> weighted;
    std::vector<std::vector<uint32_t>> readers;  ///< for each parameter, the states in `weighed` whose blends read it
    size_t mostClips = 0;                        ///< that weighing one state can give
};

/// Runs the state machine of one layer of one animator. It calls no outside code, so nothing re-enters it.
class LayerPlayer {
public:
    /// The states that a layer plays at once, fading into each other.
    static constexpr size_t kMaxVisits = 4;

    LayerPlayer(AnimatorContext& context, int index, PoseMixer::Mask mask);

    const AnimatorController::Layer& Definition() const { return context.controller->layers[index]; }

    /// Back to the first state and the authored weight.
    void Reset();
    /// Fades a state in over whatever plays now.
    void Start(int state, float phase, float fadeSecs, bool anyState);
    void Advance(float secs);
    void Mix(PoseMixer& mixer) const;
    /// Tells the mixer, before any layer is mixed, what this layer will replace.
    void Cover(PoseMixer& mixer) const;

    bool IsFading() const { return visits.size() > 1; }
    AnimatorStateInfo Current() const { return InfoOf(visits.front()); }
    AnimatorStateInfo Next() const { return IsFading() ? InfoOf(visits.back()) : AnimatorStateInfo{}; }
    AnimatorTransitionInfo Fade() const;

    float weight = 1.0f;

private:
    using Transition = AnimatorController::Transition;
    using Hook = decltype(AnimatorContext::ScriptCall::hook);

    struct Visit {
        int state = 0;
        double phase = 0.0;
        float fadeSecs = 0.0f;
        float fadedSecs = 0.0f;
        bool anyState = false;
    };
    struct Departure {
        const Transition* transition = nullptr;
        float inSecs = 0.0f;
        bool anyState = false;
    };

    const AnimatorController::State& StateOf(const Visit& visit) const { return Definition().states[visit.state]; }
    std::span<const AnimatorController::WeightedClip> ClipsOf(const Visit& visit) const;
    float LengthOf(const Visit& visit) const;
    /// With the clips that ClipsOf gives for the visit.
    float LengthOf(const Visit& visit, std::span<const AnimatorController::WeightedClip> clips) const;
    AnimatorStateInfo InfoOf(const Visit& visit) const;
    float ShareOf(size_t visit) const;
    /// Calls `use(clip, phase, weight)` for each clip that the layer mixes.
    template <class Use>
    void ForEachClip(Use use) const;

    bool Allows(const Transition& transition) const;
    float SecsUntil(float exitTime) const;
    Departure NextDeparture(float withinSecs, bool offerAny) const;
    void Take(const Departure& departure);
    void Play(float secs);
    void PlayVisit(size_t visit, float secs);
    void DropFadedOut();
    void Notify(const Visit& visit, Hook hook);

    AnimatorContext& context;
    int index;
    size_t firstState = 0;  ///< in the context's `weighed`
    PoseMixer::Mask mask;
    std::vector<Visit> visits;  ///< never empty; each fades in over those before it
    std::vector<std::vector<std::unique_ptr<StateScript>>> scripts;  ///< for each state
};

}  // namespace qh
