/*
 * Reads and writes avatar clips as JSON, gives kinds of performance their names, and moves frames
 * between spaces. Parse walks the text through small converters, which throw Unreadable when a
 * value has the wrong type; Parse catches that, logs it and returns null, so callers see no
 * exception of that kind. ToJson writes the keys that Parse and FrameOf look up, so a key renamed
 * on one side has to be renamed on the other.
 */
#include "engine/base/data.h"
#include "engine/base/system/fault.h"
#include "engine/base/text/format.h"
#include "engine/base/text/text.h"
#include "engine/scene/types/reader.h"
#include "game/avatar/avatar_recorder.h"

namespace qh {
namespace {

using AvatarFrame = AvatarRecorder::AvatarFrame;
using FrameBits = AvatarRecorder::FrameBits;

// AnimTypeName and ParseAnimType both search this table. A kind without an entry is written as its
// number and cannot be read back by name.
constexpr std::array<std::pair<AnimType, std::string_view>, 15> kAnimTypeNames{{
    {AnimType::Undefined, "Undefined"},
    {AnimType::Idle, "Idle"},
    {AnimType::Cover, "Cover"},
    {AnimType::Attack, "Attack"},
    {AnimType::Attack2, "Attack2"},
    {AnimType::Reload, "Reload"},
    {AnimType::Reload2, "Reload2"},
    {AnimType::Pickup, "Pickup"},
    {AnimType::NPC, "NPC"},
    {AnimType::Taunt, "Taunt"},
    {AnimType::SpawnLook, "SpawnLook"},
    {AnimType::RoamLook, "RoamLook"},
    {AnimType::Social, "Social"},
    {AnimType::Custom1, "Custom1"},
    {AnimType::Custom2, "Custom2"},
}};

/// A text that is no performance.
struct Unreadable {
    std::string what;
};

// Narrows the parsed number to float, so whole numbers beyond 2^24 may lose their last digits
// here. EnumOf reads data.number itself and avoids that.
float NumberOf(const Data& data) {
    if (data.kind != Data::Kind::Number) throw Unreadable{"'" + data.key + "' is no number"};
    return float(data.number);
}

/// A member's name, several joined by commas and ORed, or the plain integer.
template <class E>
E EnumOf(const Data& data) {
    if (data.kind == Data::Kind::Number) {
        // NaN fails the first test because it equals nothing, and the bound of 1e9 keeps the
        // conversion to int within range.
        if (data.number != std::floor(data.number) || std::abs(data.number) > 1e9) {
            throw Unreadable{"'" + data.key + "' is no integer"};
        }
        // A plain integer is not compared with the members of E. Where only a member will do, the
        // caller checks afterwards, as Parse does for frameRate.
        return static_cast<E>(int(data.number));
    }
    if (data.kind != Data::Kind::Text) throw Unreadable{"'" + data.key + "' is no name"};
    int value = 0;
    for (const std::string& part : Split(data.text, ',')) {
        const std::string name = Trim(part);
        const std::optional<E> member = ParseEnum<E>(name);
        if (!member) throw Unreadable{fmt::format("'{}' has no member '{}'", data.key, name)};
        // With members worth 1 and 4, a text naming both, "A, B", gives 5. Trim allows the space
        // after the comma.
        value |= int(*member);
    }
    return static_cast<E>(value);
}

// An axis left out stays 0, so {"y": 2} gives (0, 2, 0), but an axis that is present and no number
// throws.
Vec3 VectorOf(const Data& data) {
    if (data.kind != Data::Kind::Map) throw Unreadable{"'" + data.key + "' is no vector"};
    Vec3 v = kZero;
    for (int i = 0; i < 3; ++i) {
        if (const Data* axis = data.Find(std::string_view("xyz").substr(size_t(i), 1))) v[i] = NumberOf(*axis);
    }
    return v;
}

Quat QuaternionOf(const Data& data) {
    if (data.kind != Data::Kind::Map) throw Unreadable{"'" + data.key + "' is no quaternion"};
    const auto part = [&](std::string_view name, float fallback) {
        const Data* found = data.Find(name);
        return found ? NumberOf(*found) : fallback;
    };
    // Quat takes w first. The fallbacks make an empty object the identity rotation.
    return Quat(part("w", 1.0f), part("x", 0.0f), part("y", 0.0f), part("z", 0.0f));
}

// An absent key leaves the default already in `into`, which is what makes members optional. A key
// that is present with the wrong type still throws.
template <class T>
void ReadMember(const Data& map, std::string_view key, T& into, T (*read)(const Data&)) {
    if (const Data* member = map.Find(key)) into = read(*member);
}

AvatarFrame FrameOf(const Data& data) {
    if (data.kind != Data::Kind::Map) throw Unreadable{"a frame is no object"};
    AvatarFrame frame;
    ReadMember(data, "ftime", frame.ftime, &NumberOf);
    if (const Data* bits = data.Find("fbits")) {
        const float value = NumberOf(*bits);
        // A float holds each whole number up to 2^24 exactly, and this value has come through
        // NumberOf as a float, so larger bit sets are turned away.
        if (value != std::floor(value) || std::abs(value) > float(1 << 24)) throw Unreadable{"'fbits' is no integer"};
        frame.fbits = int(value);
    }
    ReadMember(data, "lhpose", frame.lhpose, &EnumOf<HandPose>);
    ReadMember(data, "rhpose", frame.rhpose, &EnumOf<HandPose>);
    ReadMember(data, "campos", frame.campos, &VectorOf);
    ReadMember(data, "camrot", frame.camrot, &QuaternionOf);
    ReadMember(data, "lhp", frame.lhp, &VectorOf);
    ReadMember(data, "lhr", frame.lhr, &QuaternionOf);
    ReadMember(data, "rhp", frame.rhp, &VectorOf);
    ReadMember(data, "rhr", frame.rhr, &QuaternionOf);
    return frame;
}

std::string Json(Vec3 v) {
    // The doubled braces are fmt's escapes for literal ones; the single pairs take the numbers.
    return fmt::format(R"({{"x": {}, "y": {}, "z": {}}})", v.x, v.y, v.z);
}

std::string Json(Quat q) {
    return fmt::format(R"({{"x": {}, "y": {}, "z": {}, "w": {}}})", q.x, q.y, q.z, q.w);
}

}  // namespace

std::string AnimTypeName(AnimType type) {
    for (const auto& [member, name] : kAnimTypeNames) {
        if (member == type) return std::string(name);
    }
    return std::to_string(int(type));
}

std::optional<AnimType> ParseAnimType(std::string_view name) {
    for (const auto& [member, memberName] : kAnimTypeNames) {
        if (memberName == name) return member;
    }
    return std::nullopt;
}

// Accepts names from the table only, not the number that AnimTypeName falls back to. The
// dereference after the check relies on Fail not returning.
void Codec<AnimType>::Read(const Reader& reader, AnimType& value) {
    const std::optional<AnimType> type = ParseAnimType(reader.Text());
    if (!type) reader.Fail("expected the name of a kind of performance");
    value = *type;
}

// The enum's integer value is the number of frames per second: 90 frames at a rate of 30 last 3
// seconds. A clip without frames has length 0.
float AvatarRecorder::AvatarRecording::GetLength() const {
    return float(frameData.size()) / float(int(frameRate));
}

// Changes the frames in place, so a second call would subtract the offset again. Rotations stay as
// they are.
void AvatarRecorder::AvatarRecording::ConvertToDeltas(Vec3 deltaOffset, AnimType animType) {
    if (frameData.empty()) return;
    AvatarFrame& first = frameData.front();
    // The first frame states which guns are held from the start: the right one alone for Attack2
    // and Reload2, none for Pickup, and both for the other kinds.
    if (animType == AnimType::Attack2 || animType == AnimType::Reload2) {
        first.Set(FrameBits::RightGunGrabbed);
    } else if (animType != AnimType::Pickup) {
        first.Set(FrameBits::LeftGunGrabbed);
        first.Set(FrameBits::RightGunGrabbed);
    }
    for (AvatarFrame& frame : frameData) {
        // Head and hands shift by the same offset, so the distances between them stay the same. A
        // head at height 1.7 with an offset of 1.5 ends at 0.2.
        frame.campos -= deltaOffset;
        frame.lhp -= deltaOffset;
        frame.rhp -= deltaOffset;
    }
}

// Returns null when the text is no recording. Missing members keep their defaults, so an object
// without "frameData" gives a recording with no frames.
std::shared_ptr<AvatarRecorder::AvatarRecording> AvatarRecorder::AvatarRecording::Parse(std::string_view text) {
    try {
        const Data root = ParseJson(text);
        if (root.kind != Data::Kind::Map) return nullptr;
        auto recording = std::make_shared<AvatarRecording>();
        // A name that is not text is passed over, while a wrong type in the members below rejects
        // the recording.
        if (const Data* name = root.Find("name"); name && name->kind == Data::Kind::Text) recording->name = name->text;
        ReadMember(root, "animPoseHint", recording->animPoseHint, &EnumOf<AnimPose>);
        ReadMember(root, "frameRate", recording->frameRate, &EnumOf<FrameRate>);
        // A rate of no member would divide the length by zero, or by what no clip was made at.
        if (!IsEnumMember(recording->frameRate)) return nullptr;
        if (const Data* frames = root.Find("frameData")) {
            if (frames->kind != Data::Kind::List) return nullptr;
            // One bad frame throws out of the loop and drops the whole recording, so no clip comes
            // back with a gap.
            for (const Data& frame : frames->items) recording->frameData.push_back(FrameOf(frame));
        }
        return recording;
    } catch (const Unreadable& unreadable) {
        Log::Warning("[AvatarRecorder] Not a recording: {}", unreadable.what);
    } catch (const Fault& fault) {
        Log::Warning("[AvatarRecorder] Not a recording: {}", fault.what());
    }
    return nullptr;
}

std::string AvatarRecorder::AvatarRecording::ToJson() const {
    std::string frames;
    for (const AvatarFrame& f : frameData) {
        if (!frames.empty()) frames += ",\n  ";
        frames +=
            fmt::format(R"({{"ftime": {}, "fbits": {}, "lhpose": "{}", "rhpose": "{}", "campos": {}, "camrot": {}, )"
                        R"("lhp": {}, "lhr": {}, "rhp": {}, "rhr": {}}})",
                        f.ftime, f.fbits, EnumName(f.lhpose), EnumName(f.rhpose), Json(f.campos), Json(f.camrot),
                        Json(f.lhp), Json(f.lhr), Json(f.rhp), Json(f.rhr));
    }
    // Backslashes are escaped before quotes. In the other order, the backslash put before a quote
    // would itself be doubled and the quote would end the string early.
    return fmt::format(R"({{"name": "{}", "animPoseHint": "{}", "frameRate": "{}", "frameData": [
  {}]}})",
                       ReplaceAll(ReplaceAll(name, "\\", "\\\\"), "\"", "\\\""), EnumName(animPoseHint),
                       EnumName(frameRate), frames);
}

// Fills this frame from `other`, taking its poses as local to `transform`. Each field depends only
// on its own counterpart, so a frame can also be transformed into itself.
void AvatarRecorder::AvatarFrame::TransformTo(const AvatarFrame& other, const Object& transform) {
    ftime = other.ftime;
    fbits = other.fbits;
    lhpose = other.lhpose;
    rhpose = other.rhpose;
    campos = transform.TransformPoint(other.campos);
    lhp = transform.TransformPoint(other.lhp);
    rhp = transform.TransformPoint(other.rhp);
    // The object's rotation stands on the left, so it applies after the frame's own. Swapping the
    // factors would turn about the wrong axes.
    camrot = transform.Rotation() * other.camrot;
    lhr = transform.Rotation() * other.lhr;
    rhr = transform.Rotation() * other.rhr;
}

}  // namespace qh
