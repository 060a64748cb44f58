#pragma once

#include <cstdint>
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
    /// Which bound objects a layer may move, as made by MaskBelow. Mask 0 allows all.
    using Mask = int;

    /// Finds the clip's objects below `model`; a track without one is left out. The clip must outlive its use here.
    void Bind(Object& model, const AnimationClip& clip);
    /// Has these channels of the object written by every Apply, also when no clip moves them.
    int Bind(Object& object, PoseChannels channels);
    /// Allows the objects bound so far that bear one of the names, or lie below one that does; no names allow all.
    Mask MaskBelow(Object& model, std::span<const std::string> names);
    /// Lists now the clip's tracks that the mask lets through, which its first mix would otherwise list, so that a
    /// running mixer asks for no memory. The list lasts until the clip is bound again.
    void List(const AnimationClip& clip, Mask mask) { MovesOf(clip, mask); }

    /// Before the layers are mixed, from the top down: the clips of a layer that replaces what lies below it, with
    /// the weights that it will add them with. An object that the layer's clips weigh at 1 or more is then left alone
    /// by the layers below it, as their share of it would be multiplied by nothing.
    void Cover(const AnimationClip& clip, float weight, Mask mask);
    void FinishCover(int layer);
    /// Lets each of that many layers above the first keep what it mixed, to set again in a step whose calls of Add
    /// are the same (the same clips, frames and weights) as long as the layer still replaces all that it moves, and
    /// what it covered, for a step whose calls of Cover are the same. A layer may bring up to `calls` clips.
    void KeepLayers(int layers, size_t calls);
    /// The layer whose clips the next calls of Add bring, counted from the bottom.
    void StartLayer(int layer, bool additive = false);
    /// Adds a bound clip to the layer in the making, on the objects that the mask allows. Its clips' weights sum to 1
    /// at most; the layers below fill the rest. The clips of one layer share its mask.
    void Add(const AnimationClip& clip, double phase, float weight, Mask mask = 0);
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
        // The pose that Apply last worked out, and the offset that it came of: a bone that its layers hold still, or
        // that none moves, gets the same again.
        PoseOffset posedFrom;
        PoseOffset posed;
        bool hasPosed = false;
    };

    /// A track of a clip that a mask lets through, with the object that it poses.
    struct Move {
        uint32_t track;
        int target;
    };
    /// The objects of a clip's tracks, and for each mask in use the tracks that it lets through, in their order.
    struct BoundClip {
        std::vector<int> targets;  ///< for each track; -1 for a missing object
        std::vector<std::vector<Move>> moves;
        std::vector<uint8_t> listed;  ///< whether `moves` holds the list of each mask
    };

    /// One call of Add, as far as it reached before the clip's tracks.
    struct Sample {
        bool operator==(const Sample& other) const;

        const AnimationClip* clip;
        int frame;
        float nextWeight;
        float weight;
    };
    /// One call of Cover.
    struct Covering {
        bool operator==(const Covering& other) const;

        const AnimationClip* clip;
        float weight;
        Mask mask;
    };
    /// What a layer mixed in an earlier step, and the calls that it was mixed from; what it covered, and the calls
    /// that it covered it with.
    struct Kept {
        std::vector<Sample> samples;
        std::vector<std::pair<int, PoseOffset>> mixed;
        bool valid = false;
        std::vector<Covering> coverings;
        std::vector<int> covered;  ///< the targets that the coverings weigh at 1 or more
        bool coverValid = false;
    };

    /// The tracks of the clip that the mask lets through to a bound object. The list lasts until the clip is bound
    /// again.
    std::span<const Move> MovesOf(const AnimationClip& clip, Mask mask);
    void Mix(const Sample& sample, Mask mask);
    void FinishMixing(bool additive);
    bool SetKept(const Kept& kept);

    std::vector<Target> targets;
    std::vector<int> weighted;  ///< the targets of the layer in the making, each once
    std::vector<int> covering;  ///< the targets of the layer being covered, each once
    int mixing = 0;
    std::vector<Kept> kept;       ///< for each layer
    Kept* keeping = nullptr;      ///< of the layer in the making, whose calls of Add wait in `samples`
    std::vector<Sample> samples;  ///< the calls of the layer in the making
    Mask samplesMask = 0;
    std::vector<Covering> coverings;          ///< the calls of Cover of the layer being covered
    int skipped = 0;                          ///< tracks of the layer in the making that a layer above replaces
    std::vector<std::vector<uint8_t>> masks;  ///< for each bound object, whether the mask allows it; mask 0 is empty
    std::unordered_map<const AnimationClip*, BoundClip> clips;
};

}  // namespace qh
