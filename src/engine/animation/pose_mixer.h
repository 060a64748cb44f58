#pragma once

#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/animation/animation_clip.h"

namespace qh {

/// Blends clips, layer on layer, onto the objects of one model. An object's rest pose is the one it had when first
/// bound.
class PoseMixer {
public:
    /// Which bound objects a layer may move. An empty mask allows all.
    using Mask = std::vector<bool>;

    /// Finds the clip's objects below `model`; a track without one is left out. The clip must outlive its use here.
    void Bind(Object& model, const AnimationClip& clip);
    /// Has these channels of the object written by every Apply, also when no clip moves them.
    int Bind(Object& object, PoseChannels channels);
    /// Allows the bound objects that bear one of the names, or lie below one that does.
    Mask MaskBelow(Object& model, std::span<const std::string> names) const;

    /// Before the layers are mixed, from the top down: the clips of a layer that replaces what lies below it, with
    /// the weights that it will add them with. An object that the layer's clips weigh at 1 or more is then left alone
    /// by the layers below it, as their share of it would be multiplied by nothing.
    void Cover(const AnimationClip& clip, float weight, const Mask& mask);
    void FinishCover(int layer);
    /// Lets each of that many layers above the first keep what it mixed, to set again in a step whose calls of Add
    /// are the same (the same clips, frames and weights) as long as the layer still replaces all that it moves. A
    /// layer may bring up to `calls` clips.
    void KeepLayers(int layers, size_t calls);
    /// The layer whose clips the next calls of Add bring, counted from the bottom.
    void StartLayer(int layer, bool additive = false);
    /// Adds a bound clip to the layer in the making, on the objects that the mask allows. Its clips' weights sum to 1
    /// at most; the layers below fill the rest. The clips of one layer share its mask.
    void Add(const AnimationClip& clip, double phase, float weight, const Mask& mask = {});
    void FinishLayer(bool additive = false);
    /// Poses the objects, and starts afresh.
    void Apply();

private:
    struct Target {
        Ref<Object> object;
        PoseChannels channels;
        PoseOffset rest;
        PoseOffset mixed;  ///< the finished layers
        PoseOffset sum;    ///< the weighted clips of this layer, valid while `weight` is above 0
        float weight = 0.0f;
        float cover = 0.0f;  ///< the weight of the layer being covered
        int coveredBy = -1;  ///< the highest layer that replaces it whole, until the next Apply
    };

    /// One call of Add, as far as it reached before the clip's tracks.
    struct Sample {
        bool operator==(const Sample& other) const;

        const AnimationClip* clip;
        int frame;
        float nextWeight;
        float weight;
    };
    /// What a layer mixed in an earlier step, and the calls that it was mixed from.
    struct Kept {
        std::vector<Sample> samples;
        std::vector<std::pair<int, PoseOffset>> mixed;
        bool valid = false;
    };

    void Mix(const Sample& sample, const Mask& mask);
    void FinishMixing(bool additive);
    bool SetKept(const Kept& kept);

    std::vector<Target> targets;
    std::vector<int> weighted;  ///< the targets of the layer in the making, each once
    std::vector<int> covering;  ///< the targets of the layer being covered, each once
    int mixing = 0;
    std::vector<Kept> kept;       ///< for each layer
    Kept* keeping = nullptr;      ///< of the layer in the making, whose calls of Add wait in `samples`
    std::vector<Sample> samples;  ///< the calls of the layer in the making
    const Mask* samplesMask = nullptr;
    int skipped = 0;  ///< tracks of the layer in the making that a layer above replaces
    std::unordered_map<const AnimationClip*, std::vector<int>> targetsOfTracks;  ///< -1 for a missing object
};

}  // namespace qh
