#pragma once

#include <span>
#include <unordered_map>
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
    };

    std::vector<Target> targets;
    std::vector<int> weighted;  ///< the targets of the layer in the making, each once
    std::unordered_map<const AnimationClip*, std::vector<int>> targetsOfTracks;  ///< -1 for a missing object
};

}  // namespace qh
