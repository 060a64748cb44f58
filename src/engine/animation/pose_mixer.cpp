#include "engine/animation/pose_mixer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace qh {
namespace {

constexpr PoseOffset kNothing{kZero, Quat(0.0f, 0.0f, 0.0f, 0.0f), kZero};

static_assert(sizeof(PoseOffset) == 10 * sizeof(float), "offsets are compared as their bytes");

inline bool SameBits(const PoseOffset& a, const PoseOffset& b) {
    uint64_t x[5];
    uint64_t y[5];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3]) | (x[4] ^ y[4])) == 0;
}

// A rotation and its negative are the same, so each joins the sum on the side that does not cancel it.
inline void Accumulate(PoseOffset& sum, const PoseOffset& term, float weight) {
    sum.position += term.position * weight;
    sum.rotation += term.rotation * std::copysign(weight, Dot(sum.rotation, term.rotation));
    sum.scale += term.scale * weight;
}

}  // namespace

void PoseMixer::Bind(Object& model, const AnimationClip& clip) {
    BoundClip& bound = clips[&clip];
    bound.targets.clear();
    // A clip bound again (a controller swapped, a clip played anew) lists its tracks again in the room it had.
    for (std::vector<Move>& moves : bound.moves) moves.clear();
    std::ranges::fill(bound.listed, uint8_t(0));
    for (const AnimationClip::Track& track : clip.tracks) {
        const Ref<Object> object = track.target == "." ? Ref<Object>(model) : model.FindDescendant(track.target);
        bound.targets.push_back(object ? Bind(*object, track.channels) : -1);
    }
    for (Kept& layer : kept) layer.coverValid = false;
}

int PoseMixer::Bind(Object& object, PoseChannels channels) {
    const auto index = std::ranges::find(targets, Ref<Object>(object), &Target::object) - targets.begin();
    if (index == std::ssize(targets)) {
        targets.push_back({object, {}, {object.LocalPosition(), object.LocalRotation(), object.LocalScale()}});
        weighted.reserve(targets.capacity());
        covering.reserve(targets.capacity());
    }
    targets[index].channels.Add(channels);
    return int(index);
}

// Each layer of each controller asks for its mask, and a swap of the controller asks again: alike masks are one.
PoseMixer::Mask PoseMixer::MaskBelow(Object& model, std::span<const std::string> names) {
    if (names.empty()) return 0;
    std::vector<uint8_t> allowed(targets.size());
    for (const std::string& name : names) {
        const Ref<Object> top = model.FindDescendant(name);
        for (size_t i = 0; top && i < targets.size(); ++i) {
            if (targets[i].object && targets[i].object->IsWithin(*top)) allowed[i] = 1;
        }
    }
    if (masks.empty()) masks.emplace_back();
    const auto found = std::ranges::find(masks, allowed);
    if (found != masks.end()) return Mask(found - masks.begin());
    masks.push_back(std::move(allowed));
    return Mask(masks.size() - 1);
}

std::span<const PoseMixer::Move> PoseMixer::MovesOf(const AnimationClip& clip, Mask mask) {
    BoundClip& bound = clips.at(&clip);
    if (size_t(mask) < bound.listed.size() && bound.listed[size_t(mask)]) [[likely]] {
        return bound.moves[size_t(mask)];
    }
    const size_t count = std::max(size_t(mask) + 1, masks.size());
    bound.moves.resize(count);
    bound.listed.resize(count);
    std::vector<Move>& moves = bound.moves[size_t(mask)];
    const std::span<const uint8_t> allowed = mask == 0 ? std::span<const uint8_t>() : masks.at(size_t(mask));
    const auto lets = [&](int index) {
        return index >= 0 && (mask == 0 || (size_t(index) < allowed.size() && allowed[size_t(index)]));
    };
    moves.reserve(size_t(std::ranges::count_if(bound.targets, lets)));
    for (size_t track = 0; track < bound.targets.size(); ++track) {
        if (lets(bound.targets[track])) moves.push_back({uint32_t(track), bound.targets[track]});
    }
    bound.listed[size_t(mask)] = 1;
    return moves;
}

void PoseMixer::Cover(const AnimationClip& clip, float weight, Mask mask) {
    if (weight > 0.0f) coverings.push_back({&clip, weight, mask});
}

// The weights are summed as Add sums them, so that an object counts as covered exactly where its layer's own weight
// will reach 1. The same calls as in the step before cover the same objects.
void PoseMixer::FinishCover(int layer) {
    Kept* const keeper = layer > 0 && size_t(layer) < kept.size() ? &kept[size_t(layer)] : nullptr;
    if (!keeper || !keeper->coverValid || !std::ranges::equal(keeper->coverings, coverings)) {
        Target* const all = targets.data();
        for (const Covering& call : coverings) {
            for (const Move& move : MovesOf(*call.clip, call.mask)) {
                Target& target = all[move.target];
                if (target.cover == 0.0f) covering.push_back(move.target);
                target.cover += call.weight;
            }
        }
        if (keeper) {
            keeper->coverings.assign(coverings.begin(), coverings.end());
            keeper->covered.clear();
        }
        for (const int index : covering) {
            if (!(std::exchange(all[index].cover, 0.0f) >= 1.0f)) continue;
            if (keeper) keeper->covered.push_back(index);
            if (all[index].coveredBy < 0) all[index].coveredBy = layer;
        }
        if (keeper) keeper->coverValid = true;
        covering.clear();
        coverings.clear();
        return;
    }
    for (const int index : keeper->covered) {
        if (targets[size_t(index)].coveredBy < 0) targets[size_t(index)].coveredBy = layer;
    }
    coverings.clear();
}

bool PoseMixer::Covering::operator==(const Covering& other) const {
    return clip == other.clip && std::bit_cast<uint32_t>(weight) == std::bit_cast<uint32_t>(other.weight) &&
           mask == other.mask;
}

bool PoseMixer::Sample::operator==(const Sample& other) const {
    return clip == other.clip && frame == other.frame &&
           std::bit_cast<uint32_t>(nextWeight) == std::bit_cast<uint32_t>(other.nextWeight) &&
           std::bit_cast<uint32_t>(weight) == std::bit_cast<uint32_t>(other.weight);
}

void PoseMixer::KeepLayers(int layers, size_t calls) {
    kept.assign(size_t(std::max(layers, 0)), {});
    for (Kept& layer : kept) {
        layer.samples.reserve(calls);
        layer.mixed.reserve(targets.size());
        layer.coverings.reserve(calls);
        layer.covered.reserve(targets.size());
    }
    samples.reserve(calls);
    coverings.reserve(calls);
    covering.reserve(targets.size());
}

// Only a whole layer above the first keeps what it mixed: below it no layer moves what it replaces, and those above
// it leave that to it, so that what it mixes comes of its own calls alone.
void PoseMixer::StartLayer(int layer, bool additive) {
    mixing = layer;
    keeping = layer > 0 && !additive && size_t(layer) < kept.size() ? &kept[size_t(layer)] : nullptr;
    samples.clear();
    skipped = 0;
}

void PoseMixer::Add(const AnimationClip& clip, double phase, float weight, Mask mask) {
    if (!(weight > 0.0f)) return;
    const float place = clip.Wrap(phase) * float(clip.frameCount - 1);
    const int frame = std::min(int(place), clip.frameCount - 2);
    const Sample sample{&clip, frame, weight * (place - float(frame)), weight};
    if (!keeping) return Mix(sample, mask);
    samples.push_back(sample);
    samplesMask = mask;
}

void PoseMixer::Mix(const Sample& sample, Mask mask) {
    const AnimationClip& clip = *sample.clip;
    const float weight = sample.weight;
    const float nextWeight = sample.nextWeight;
    // Held in locals, since the compiler cannot tell that the writes below leave the list be.
    const std::span<const Move> moves = MovesOf(clip, mask);
    const int layer = mixing;
    Target* const all = targets.data();
    const size_t tracks = clip.tracks.size();
    const PoseOffset* before = clip.frames.data() + size_t(sample.frame) * tracks;
    const PoseOffset* after = before + tracks;
    for (const Move& move : moves) {
        Target& target = all[move.target];
        if (target.coveredBy > layer) {
            ++skipped;
            continue;
        }
        if (target.weight == 0.0f) weighted.push_back(move.target);
        PoseOffset sum = target.weight > 0.0f ? target.sum : kNothing;
        Accumulate(sum, before[move.track], weight - nextWeight);
        Accumulate(sum, after[move.track], nextWeight);
        target.sum = sum;
        target.weight += weight;
    }
}

// What was kept holds while each object that it moved is still replaced whole by this layer and by none above.
bool PoseMixer::SetKept(const Kept& layer) {
    if (!layer.valid || !std::ranges::equal(layer.samples, samples)) return false;
    for (const auto& [index, offset] : layer.mixed) {
        if (targets[size_t(index)].coveredBy != mixing) return false;
    }
    for (const auto& [index, offset] : layer.mixed) targets[size_t(index)].mixed = offset;
    return true;
}

void PoseMixer::FinishLayer(bool additive) {
    Kept* const layer = std::exchange(keeping, nullptr);
    if (!layer) return FinishMixing(additive);
    if (SetKept(*layer)) return;
    for (const Sample& sample : samples) Mix(sample, samplesMask);
    // Kept only where the layers below left alone all that this one moves, so that it mixed over nothing.
    layer->valid = skipped == 0 &&
                   std::ranges::all_of(weighted, [&](int index) { return targets[size_t(index)].coveredBy == mixing; });
    layer->samples.assign(samples.begin(), samples.end());
    layer->mixed.clear();
    for (const int index : weighted) {
        if (layer->valid) layer->mixed.emplace_back(index, PoseOffset{});
    }
    FinishMixing(additive);
    for (auto& [index, offset] : layer->mixed) offset = targets[size_t(index)].mixed;
}

// Only the targets that the layer's clips moved: the rest keep what the layers below mixed.
//
// A layer whose clips weigh an object at 1 or more takes none of what lies below it. Its share would be multiplied by
// +0, which adds a zero to each part of the sum; and a sum begun at +0 is never -0 (adding to +0 gives -0 only when
// both are -0), so adding a zero leaves it as it is, bit for bit, for any finite pose below.
void PoseMixer::FinishMixing(bool additive) {
    Target* const all = targets.data();
    for (const int index : std::span<const int>(weighted)) {
        Target& target = all[index];
        const float weight = std::exchange(target.weight, 0.0f);
        PoseOffset layer = target.sum;
        PoseOffset& mixed = target.mixed;
        if (weight < 1.0f) Accumulate(layer, additive ? PoseOffset{} : mixed, 1.0f - weight);
        layer.rotation = glm::normalize(layer.rotation);
        if (additive) {
            layer = {mixed.position + layer.position, mixed.rotation * layer.rotation, mixed.scale * layer.scale};
        }
        mixed = layer;
    }
    weighted.clear();
}

void PoseMixer::Apply() {
    mixing = 0;
    for (Target& target : targets) {
        target.coveredBy = -1;
        const PoseOffset offset = std::exchange(target.mixed, {});
        Object* object = target.object.Get();
        if (!object) continue;
        if (!target.hasPosed || !SameBits(offset, target.posedFrom)) {
            target.posedFrom = offset;
            target.posed = {target.rest.position + offset.position, target.rest.rotation * offset.rotation,
                            target.rest.scale * offset.scale};
            target.hasPosed = true;
        }
        const PoseChannels channels = target.channels;
        const Vec3 held = object->LocalPosition();
        const Quat turned = object->LocalRotation();
        const Vec3 position = channels.position ? target.posed.position : held;
        const Quat rotation = channels.rotation ? target.posed.rotation : turned;
        // As setting the pose held does nothing, a bone that no solver bent since is left alone without a call.
        if (!(position == held && rotation == turned)) object->SetLocalPose(position, rotation);
        if (channels.scale) object->SetLocalScale(target.posed.scale);
    }
}

}  // namespace qh
