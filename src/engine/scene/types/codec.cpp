/*
 * Reads the basic field types, and holds the number and enum checks that Codec shares. Each
 * function takes a Reader for one value and fills the target or calls Fail. Fail does not return,
 * and the code after it relies on that. Compound types are built from simpler reads, so a colour,
 * curve or gradient ends in lists of numbers or text.
 */
#include "engine/scene/types/codec.h"

#include "engine/base/math/color.h"
#include "engine/base/math/curve.h"
#include "engine/base/math/geometry.h"
#include "engine/base/text/log.h"
#include "engine/scene/loading/content.h"

namespace qh::detail {
namespace {

constexpr std::string_view kPaletteFile = "palette.json";

// Both limits are allowed counts. Callers index the result without further checks, so the limits
// must cover what they use.
std::vector<float> ReadNumbers(const Reader& reader, size_t fewest, size_t most) {
    std::vector<float> numbers = reader.As<std::vector<float>>();
    if (numbers.size() >= fewest && numbers.size() <= most) return numbers;
    if (fewest == most) reader.Fail(fmt::format("expected {} numbers", most));
    reader.Fail(fmt::format("expected {} to {} numbers", fewest, most));
}

template <glm::length_t Count>
void ReadVector(const Reader& reader, glm::vec<Count, float>& value) {
    const std::vector<float> numbers = ReadNumbers(reader, Count, Count);
    for (int i = 0; i < Count; ++i) value[i] = numbers[i];
}

// A missing palette, an unknown name and an entry that does not parse all give nullopt, so the
// caller has one failure to report.
std::optional<Color> PaletteColor(std::string_view name) {
    if (!Content::Exists(kPaletteFile)) return std::nullopt;
    // The entry goes to ParseColor and not back to the palette, so one name cannot lead to
    // another.
    const std::optional<Reader> entry = Content::Open(kPaletteFile).Find(name);
    return entry ? ParseColor(entry->Text()) : std::nullopt;
}

}  // namespace

void Read(const Reader& reader, bool& value) {
    value = reader.Bool();
}

void Read(const Reader& reader, float& value) {
    // Checked before the cast, because a double such as 1e39 has no float to become.
    if (std::abs(reader.Number()) > std::numeric_limits<float>::max()) reader.Fail("the number is too large");
    value = static_cast<float>(reader.Number());
}

void Read(const Reader& reader, double& value) {
    value = reader.Number();
}

void Read(const Reader& reader, std::string& value) {
    value = reader.Text();
}

void Read(const Reader& reader, Vec2& value) {
    ReadVector(reader, value);
}

void Read(const Reader& reader, Vec3& value) {
    ReadVector(reader, value);
}

void Read(const Reader& reader, Vec4& value) {
    ReadVector(reader, value);
}

void Read(const Reader& reader, Quat& value) {
    // Content gives a rotation as three Euler angles, not as four components.
    value = Euler(reader.As<Vec3>());
}

void Read(const Reader& reader, Color& value) {
    if (!reader.IsText()) {
        const std::vector<float> numbers = ReadNumbers(reader, 3, 4);
        // Three numbers leave the colour opaque.
        value = {numbers[0], numbers[1], numbers[2], numbers.size() == 4 ? numbers[3] : 1.0f};
        return;
    }
    const std::string& text = reader.Text();
    const std::optional<Color> color = text.starts_with('#') ? ParseColor(text) : PaletteColor(text);
    if (!color) reader.Fail(fmt::format("\"{}\" is neither \"#rrggbb\" nor a colour of {}", text, kPaletteFile));
    value = *color;
}

void Read(const Reader& reader, Bounds& value) {
    reader.AllowOnly({"center", "size"});
    // A part that is not given defaults to the one the value has already.
    value = Bounds::FromSize(reader.Get("center", value.center), reader.Get("size", value.Size()));
}

void Read(const Reader& reader, Curve& value) {
    if (reader.IsNumber()) {
        value = Curve::Constant(0.0f, 1.0f, reader.As<float>());
        return;
    }
    const std::vector<Reader> items = reader.Items();
    std::vector<Curve::Key>& keys = value.keys;
    keys.clear();
    bool previousIsBare = false;
    for (const Reader& item : items) {
        const std::vector<float> numbers = ReadNumbers(item, 2, 4);
        const bool isBare = numbers.size() == 2;
        // Three numbers share the last as both tangents: [1, 2, 0.5] has 0.5 on either side, while
        // [1, 2, 0.5, 3] comes in with 0.5 and leaves with 3.
        Curve::Key key{numbers[0], numbers[1], isBare ? 0.0f : numbers[2], isBare ? 0.0f : numbers.back()};
        if (!keys.empty()) {
            // Rising times also keep the slope below from dividing by 0.
            if (key.time <= keys.back().time) item.Fail("the keys' times must rise");
            // A key without tangents joins its neighbours in straight lines.
            const float slope = (key.value - keys.back().value) / (key.time - keys.back().time);
            if (isBare) key.inTangent = slope;
            // The earlier key's outgoing side is known only now that its successor has been read.
            // For [0, 0] and [2, 4] the slope is 2 on both facing sides; the first key's in
            // tangent and the last key's out tangent stay 0 when bare.
            if (previousIsBare) keys.back().outTangent = slope;
        }
        keys.push_back(key);
        previousIsBare = isBare;
    }
}

void Read(const Reader& reader, Gradient& value) {
    value.colorKeys.clear();
    for (const Reader& item : reader.Items()) {
        const std::vector<Reader> pair = item.Items();
        if (pair.size() != 2) item.Fail("expected [time, colour]");
        const Gradient::Key key{pair[0].As<float>(), pair[1].As<Color>()};
        // Equal times pass here, unlike in a curve.
        if (!value.colorKeys.empty() && key.time < value.colorKeys.back().time) item.Fail("the keys' times must rise");
        value.colorKeys.push_back(key);
    }
}

// The form of the content picks the kind of value. A plain number becomes a float even when it is
// whole, so an integer is written {"int": 5}; a list has to be a Vec3.
void Read(const Reader& reader, Value& value) {
    if (reader.IsNull()) {
        value = Value();
    } else if (reader.IsBool()) {
        value = reader.Bool();
    } else if (reader.IsText()) {
        value = reader.Text();
    } else if (reader.IsList()) {
        value = reader.As<Vec3>();
    } else if (reader.IsMap()) {
        reader.AllowOnly({"int"});
        value = reader["int"].As<int32_t>();
    } else {
        value = reader.As<float>();
    }
}

int64_t ReadInteger(const Reader& reader, double min, double max) {
    // Doubles hold every whole number up to 2^53. Narrowing the bounds to that also keeps the cast
    // below in range: the largest int64_t rounds up to 2^63 as a double, which would not fit.
    constexpr double kLargestExact = 9007199254740992.0;
    min = std::max(min, -kLargestExact);
    max = std::min(max, kLargestExact);
    const double number = reader.Number();
    // NaN fails here, as it never equals itself; infinity passes and is caught by the range check.
    if (number != std::floor(number)) reader.Fail("expected a whole number");
    if (number < min || number > max) reader.Fail(fmt::format("expected a number from {} to {}", min, max));
    return static_cast<int64_t>(number);
}

int64_t ReadClampedInteger(const Reader& reader, double min, double max) {
    const double number = reader.Number();
    // Only the range is forgiven; a fraction still fails.
    if (number != std::floor(number)) reader.Fail("expected a whole number");
    const double clamped = std::clamp(number, min, max);
    // With bounds 1 to 8, a 12 is logged and becomes 8, while an 8 passes silently.
    if (clamped != number) {
        Log::Warning("{}: {} is beyond its bounds ({} to {}); it is {}", reader.Where(), number, min, max, clamped);
    }
    return static_cast<int64_t>(clamped);
}

int ReadEnum(const Reader& reader, std::span<const EnumMember> members) {
    for (const EnumMember& member : members) {
        // The kind is asked first, so content that is not text also gets the list of names as its
        // error.
        if (reader.IsText() && member.name == reader.Text()) return member.value;
    }
    reader.Fail("expected " + NameOfEnum(members));
}

std::string NameOfEnum(std::span<const EnumMember> members) {
    std::string text = "one of ";
    for (const EnumMember& member : members) text += fmt::format("{}, ", member.name);
    // Cuts the comma and space after the last name.
    return text.substr(0, text.size() - 2);
}

std::string NameOfField(const std::type_info& type) {
    if (type == typeid(std::string)) return "text";
    if (type == typeid(Vec2)) return "Vec2";
    if (type == typeid(Vec3)) return "Vec3";
    if (type == typeid(Vec4)) return "Vec4";
    if (type == typeid(Quat)) return "angles";
    return NameOfType(type);
}

}  // namespace qh::detail
