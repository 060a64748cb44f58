/*
 * Builds animation clips from recipes, turning a few pose keys into a table with an entry for each
 * frame and track, beside root motion and events. Load builds a recipe written in place anew, but
 * keeps named ones, where a leading ~ asks for the mirrored clip. Build mirrors the keys before it
 * bakes them, so the curves run through poses that are already mirrored. Baking gathers the tracks
 * from all keys together, then samples three splines per track in frame order.
 */
#include <algorithm>

#include "engine/animation/animation_clip.h"
#include "engine/animation/pose_recipe.h"

namespace qh {
namespace {

constexpr float kFramesPerSec = 60.0f;
// Reached at 20 seconds; a longer clip gets fewer frames per second, such as 40 at 30 seconds.
constexpr int kMaxFrames = 1200;

enum class Easing { Smooth, Linear };

struct PoseKey {
    float time = 0.0f;
    PoseRecipe pose;
};

/// One channel of one track, through its keys, sampled at times that never go back: the search for the keys around a
/// time goes on from where the last one stopped, and each key's slope is worked out once.
class Spline {
public:
    Spline(const AnimationClip& clip, Easing easing)
        : index(clip.loop ? -1 : 0), length(clip.length), loop(clip.loop), easing(easing) {}

    // Keys must come in order of time, and all before the first call of Next, which may fix the
    // slopes.
    void Add(float time, Vec3 value) { points.push_back({time, value}); }

    Vec3 Next(float time) {
        // In a loop of 1 second with keys at 0.2 and 0.8, time 0 lies between the last key, moved
        // back to -0.2, and the first, so t is 0.5.
        const int last = int(points.size()) - 1;
        while (index < last && PointAt(index + 1).time < time) ++index;
        const Point from = PointAt(index);
        const Point to = PointAt(index + 1);
        const float t = InverseLerp(from.time, to.time, time);
        if (easing == Easing::Linear) return Lerp(from.value, to.value, t);
        if (slopes.empty()) WorkOutSlopes();
        // SmoothStep alone would come to rest at every key; this adds the slopes, which makes the
        // whole a cubic Hermite curve. It is 0 where t is 0 or 1, so the keys themselves are met
        // exactly. The factor of the time between the keys turns slopes per second into slopes per
        // span.
        const Vec3 bulge = ((1.0f - t) * SlopeAt(index) - t * SlopeAt(index + 1)) * t * (1.0f - t);
        return Lerp(from.value, to.value, SmoothStep(0.0f, 1.0f, t)) + bulge * (to.time - from.time);
    }

private:
    struct Point {
        float time;
        Vec3 value;
    };

    // The search starts before the first key of a loop, whose last key comes round again there.
    int First() const { return loop ? -1 : 0; }

    void WorkOutSlopes() {
        // Goes one past the last key, whose slope Next needs once the search stands on the last.
        // The cast keeps the comparison signed, as -1 would otherwise count as a huge number.
        for (int at = First(); at <= int(points.size()); ++at) slopes.push_back(SlopeAround(at));
    }

    // A loop's keys repeat in both directions; any other clip's hold their ends.
    Point PointAt(int at) const {
        const int count = int(points.size());
        if (!loop) return points[Clamp(at, 0, count - 1)];
        // Rounded down, not towards 0: with three keys, -1 is lap -1 and gives key 2 one length
        // earlier, and 3 gives key 0 one length later.
        const int lap = FloorToInt(float(at) / float(count));
        const Point& point = points[at - lap * count];
        return {point.time + float(lap) * length, point.value};
    }

    Vec3 SlopeAfter(int at) const {
        const Point from = PointAt(at);
        const Point to = PointAt(at + 1);
        // Two keys may share a time, for a jump. Beyond the ends of a clip that does not loop both
        // points are the same key, so its first and last slopes are flat.
        return to.time > from.time ? (to.value - from.value) / (to.time - from.time) : kZero;
    }

    // The harmonic mean is flat at a turning point and never overshoots a key.
    Vec3 SlopeAround(int at) const {
        const Vec3 in = SlopeAfter(at - 1);
        const Vec3 out = SlopeAfter(at);
        Vec3 slope = kZero;
        for (int axis = 0; axis < 3; ++axis) {
            // Slopes of 1 and 3 give 1.5. The test also keeps the sum below the line from being 0.
            if (in[axis] * out[axis] > 0.0f) slope[axis] = 2.0f * in[axis] * out[axis] / (in[axis] + out[axis]);
        }
        return slope;
    }

    Vec3 SlopeAt(int at) const { return slopes[size_t(at - First())]; }

    int index;  ///< where the last search stopped
    std::vector<Point> points;
    std::vector<Vec3> slopes;  ///< from the key where a search starts to the one after the last
    float length;
    bool loop;
    Easing easing;
};

float ReadTime(const Reader& reader, float earliest, float length) {
    const float time = reader.As<float>();
    if (time < earliest || time > length) reader.Fail("times must be in order, and within the clip's length");
    return time;
}

std::vector<PoseKey> ReadPoseKeys(const Reader& recipe, float length) {
    const PoseRecipe base = recipe.Get("pose", PoseRecipe{});
    std::vector<PoseKey> keys;
    if (const std::optional<Reader> list = recipe.Find("keys")) {
        for (const Reader& key : list->Items()) {
            key.AllowOnly({"time", "pose"});
            // Each key starts from the base pose, not from the key before, so a change meant to
            // last must be repeated.
            keys.push_back({ReadTime(key["time"], keys.empty() ? 0.0f : keys.back().time, length), base});
            keys.back().pose.Overlay(key.Get("pose", PoseRecipe{}));
        }
    }
    if (keys.empty()) keys.push_back({0.0f, base});
    return keys;
}

void BakeTrack(AnimationClip& clip, size_t index, std::vector<PoseKey>& keys, Easing easing) {
    Spline position(clip, easing), angles(clip, easing), scale(clip, easing);
    for (PoseKey& key : keys) {
        const PoseRecipe::Part& part = key.pose.parts[clip.tracks[index].target];
        position.Add(key.time, part.position.value_or(kZero));
        angles.Add(key.time, part.angles.value_or(kZero));
        scale.Add(key.time, part.scale.value_or(kOne));
    }
    for (int frame = 0; frame < clip.frameCount; ++frame) {
        // The last frame falls exactly on the clip's length. Bake makes at least two frames, so
        // the divisor is never 0.
        const float time = clip.length * float(frame) / float(clip.frameCount - 1);
        clip.frames[frame * clip.tracks.size() + index] = {position.Next(time), Euler(angles.Next(time)),
                                                           scale.Next(time)};
    }
}

void Bake(AnimationClip& clip, std::vector<PoseKey> keys, Easing easing) {
    PoseRecipe touched;
    for (const PoseKey& key : keys) touched.Overlay(key.pose);
    for (const auto& [name, part] : touched.parts) {
        clip.tracks.push_back({name, {bool(part.position), bool(part.angles), bool(part.scale)}});
    }
    // A single key needs just two equal frames. Otherwise 2 seconds give 121, and 0.05 seconds are
    // raised from 3 steps to 8, which gives 9.
    clip.frameCount = 1 + (keys.size() == 1 ? 1 : Clamp(RoundToInt(clip.length * kFramesPerSec), 8, kMaxFrames));
    clip.frames.resize(clip.frameCount * clip.tracks.size());
    for (size_t index = 0; index < clip.tracks.size(); ++index) BakeTrack(clip, index, keys, easing);
}

void ReadRoot(AnimationClip& clip, const Reader& root) {
    clip.rootKeys.emplace_back();
    float time = 0.0f;
    for (const Reader& key : root.IsList() ? root.Items() : std::vector{root}) {
        key.AllowOnly({"time", "move", "turn"});
        // A key without a time stands at the clip's end, so a lone move is spread over the whole
        // clip.
        time = key.Find("time") ? ReadTime(key["time"], time, clip.length) : clip.length;
        const RootMotion last = clip.rootKeys.back().sinceStart;
        clip.rootKeys.push_back({time / clip.length, {key.Get("move", last.move), key.Get("turn", last.turn)}});
    }
    if (time < clip.length) clip.rootKeys.push_back({1.0f, clip.rootKeys.back().sinceStart});
}

void ReadEvents(AnimationClip& clip, const Reader& list) {
    float time = 0.0f;
    for (const Reader& event : list.Items()) {
        time = ReadTime(event["time"], time, clip.length);
        clip.events.push_back(AnimationEvent::Read(event));
    }
}

std::shared_ptr<AnimationClip> Build(const Reader& recipe, bool mirrored) {
    recipe.AllowOnly({"name", "length", "loop", "easing", "pose", "keys", "root", "events"});
    auto clip = std::make_shared<AnimationClip>();
    clip->name = (mirrored ? "~" : "") + recipe.Get("name", recipe.Key());
    clip->length = recipe.Get("length", clip->length);
    // Written as a negation so that a NaN fails too. It comes before ReadRoot, which divides by
    // the length.
    if (!(clip->length > 0.0f)) recipe["length"].Fail("a clip's length must be above 0");
    clip->loop = recipe.Get("loop", clip->loop);
    if (const std::optional<Reader> root = recipe.Find("root")) ReadRoot(*clip, *root);
    if (const std::optional<Reader> events = recipe.Find("events")) ReadEvents(*clip, *events);

    std::vector<PoseKey> keys = ReadPoseKeys(recipe, clip->length);
    if (mirrored) {
        for (PoseKey& key : keys) key.pose = key.pose.Mirrored();
        for (AnimationClip::RootKey& key : clip->rootKeys) {
            key.sinceStart = {key.sinceStart.move * Vec3(-1.0f, 1.0f, 1.0f), -key.sinceStart.turn};
        }
    }
    Bake(*clip, std::move(keys), recipe.Get("easing", Easing::Smooth));
    return clip;
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::Load(const Reader& reader) {
    if (!reader.IsText()) return Build(reader, false);
    static std::map<std::tuple<std::string, std::string, bool>, std::shared_ptr<AnimationClip>> loaded;
    const bool mirrored = reader.Text().starts_with('~');
    const Reader recipe = FindAnimationRecipe(reader, "clips", reader.Text().substr(mirrored ? 1 : 0));
    std::shared_ptr<AnimationClip>& clip = loaded[{recipe.File(), recipe.Key(), mirrored}];
    // The entry is made before the clip, so one left empty by a failed build is tried again at the
    // next load.
    if (!clip) clip = Build(recipe, mirrored);
    return clip;
}

}  // namespace qh
