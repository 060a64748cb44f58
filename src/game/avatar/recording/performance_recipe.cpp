/*
 * Expands a short recipe into a full recording and returns it as JSON. Keys are read in order,
 * each starting from the one before, then FrameAt samples them once per frame, and events add
 * their bits to the finished frames. Bad input ends in Reader's Fail, at the entry concerned.
 */
#include "game/avatar/recording/performance_recipe.h"

#include "engine/scene/types/reader.h"
#include "game/avatar/avatar_recorder.h"

namespace qh {
namespace {

using AvatarFrame = AvatarRecorder::AvatarFrame;
using FrameBits = AvatarRecorder::FrameBits;

/// A pose of head and hands at a moment; Euler angles in degrees.
struct Key {
    float at = 0.0f;
    Vec3 campos = kZero, camrot = kZero, lhp = kZero, lhr = kZero, rhp = kZero, rhr = kZero;
    HandPose lhpose = HandPose::Open, rhpose = HandPose::Open;
};

constexpr std::array<std::pair<std::string_view, FrameBits>, 10> kBitNames{{
    {"LeftShotFired", FrameBits::LeftShotFired},
    {"RightShotFired", FrameBits::RightShotFired},
    {"LeftGunGrabbed", FrameBits::LeftGunGrabbed},
    {"RightGunGrabbed", FrameBits::RightGunGrabbed},
    {"LeftGunReloaded", FrameBits::LeftGunReloaded},
    {"RightGunReloaded", FrameBits::RightGunReloaded},
    {"LeftGunHolstered", FrameBits::LeftGunHolstered},
    {"RightGunHolstered", FrameBits::RightGunHolstered},
    {"ReloadTrimmed", FrameBits::ReloadTrimmed},
    {"DeltaFrame", FrameBits::DeltaFrame},
}};

// No value is returned after the loop, so this relies on Fail not returning.
FrameBits BitOf(const Reader& reader) {
    for (const auto& [name, bit] : kBitNames) {
        if (name == reader.Text()) return bit;
    }
    reader.Fail("no frame bit is called '" + reader.Text() + "'");
}

// Only "at" is required. The other members fall back to `before`, which for the first key is a
// default Key with zeros and open hands.
Key ReadKey(const Reader& reader, const Key& before) {
    reader.AllowOnly({"at", "campos", "camrot", "lhp", "lhr", "rhp", "rhr", "lhpose", "rhpose"});
    Key key = before;
    key.at = reader["at"].As<float>();
    key.campos = reader.Get("campos", key.campos);
    key.camrot = reader.Get("camrot", key.camrot);
    key.lhp = reader.Get("lhp", key.lhp);
    key.lhr = reader.Get("lhr", key.lhr);
    key.rhp = reader.Get("rhp", key.rhp);
    key.rhr = reader.Get("rhr", key.rhr);
    key.lhpose = reader.Get("lhpose", key.lhpose);
    key.rhpose = reader.Get("rhpose", key.rhpose);
    return key;
}

// Keys must be in ascending time, since the scan stops at the first one later than `secs`. With
// keys at 0 and 1 and `secs` 0.25, `next` is 1 and t is 0.25, so an x going from 0 to 0.4 gives
// 0.1. Before the first key or after the last, a and b are the same key and its pose holds.
AvatarFrame FrameAt(const std::vector<Key>& keys, float secs) {
    size_t next = 0;
    while (next < keys.size() && keys[next].at <= secs) ++next;
    const Key& a = keys[next == 0 ? 0 : next - 1];
    const Key& b = keys[std::min(next, keys.size() - 1)];
    // The test avoids dividing by zero when both are the same key.
    const float t = b.at > a.at ? InverseLerp(a.at, b.at, secs) : 0.0f;
    AvatarFrame frame;
    frame.ftime = secs;
    frame.lhpose = a.lhpose;
    frame.rhpose = a.rhpose;
    frame.campos = Lerp(a.campos, b.campos, t);
    // Angles are blended as plain numbers before becoming a rotation, so going from 350 to 10
    // degrees turns back through 180 and not across 0.
    frame.camrot = Euler(Lerp(a.camrot, b.camrot, t));
    frame.lhp = Lerp(a.lhp, b.lhp, t);
    frame.lhr = Euler(Lerp(a.lhr, b.lhr, t));
    frame.rhp = Lerp(a.rhp, b.rhp, t);
    frame.rhr = Euler(Lerp(a.rhr, b.rhr, t));
    return frame;
}

}  // namespace

std::string MakePerformance(const Reader& recipe) {
    recipe.AllowOnly({"recipe", "name", "animPoseHint", "frameRate", "seconds", "keys", "events"});
    AvatarRecorder::AvatarRecording recording;
    recording.name = recipe.Get<std::string>("name", "");
    recording.animPoseHint = recipe.Get("animPoseHint", AnimPose::Undefined);
    recording.frameRate = recipe.Get("frameRate", AvatarRecorder::FrameRate::Fps30);
    const float seconds = recipe["seconds"].As<float>();
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(seconds > 0.0f && seconds <= 60.0f)) recipe["seconds"].Fail("a performance lasts up to a minute");

    std::vector<Key> keys;
    for (const Reader& key : recipe["keys"].Items()) keys.push_back(ReadKey(key, keys.empty() ? Key{} : keys.back()));
    // FrameAt indexes the first and last key, so the list must not be empty.
    if (keys.empty()) recipe["keys"].Fail("a performance needs a key");

    // Two seconds at 30 a second give 60 frames, at times 0 to 59/30; the end itself is not
    // sampled. A very short clip still gets one frame.
    const int count = std::max(1, RoundToInt(seconds * float(int(recording.frameRate))));
    for (int i = 0; i < count; ++i) {
        recording.frameData.push_back(FrameAt(keys, float(i) / float(int(recording.frameRate))));
    }
    if (const std::optional<Reader> events = recipe.Find("events")) {
        for (const Reader& event : events->Items()) {
            event.AllowOnly({"at", "fbits"});
            // An event at the very end, 2 seconds into that clip, rounds to frame 60 and is held
            // to 59, the last one.
            const int frame =
                Clamp(RoundToInt(event["at"].As<float>() * float(int(recording.frameRate))), 0, count - 1);
            for (const Reader& bit : event["fbits"].Items()) recording.frameData[size_t(frame)].Set(BitOf(bit));
        }
    }
    return recording.ToJson();
}

}  // namespace qh
