/*
 * Parses numbers out of text and lays values out as text. FormatValuesInto walks a format and
 * hands each item to FormatValue, which sends numbers with a format to FormatNumber and the rest
 * to ToText. For a number, ParseLayout turns the format into a Layout, and LayOut applies that to
 * the decimal digits. A step that cannot go on returns empty or false, which ends the whole
 * formatting. The parsers of numbers share ParseNumber, and the formats use ParseInt for their own
 * indices and digit counts.
 */
#include "engine/base/text/format.h"

#include <charconv>

#include <algorithm>
#include "engine/base/text/log.h"
#include "engine/base/text/text.h"

namespace qh {
namespace {

// Limits the count in letter formats such as "F2"; a picture such as "0.00" is as long as it is
// written.
constexpr int kMostDigits = 99;

template <class T>
std::optional<T> ParseNumber(std::string_view text) {
    const std::string trimmed = Trim(text);
    // from_chars takes a minus but no plus, so a plus is stepped over here. "+-5" keeps its plus
    // and is thereby refused.
    const bool hasPlus = trimmed.starts_with('+') && !trimmed.starts_with("+-");
    const char* end = trimmed.data() + trimmed.size();
    T value{};
    const auto [stop, error] = std::from_chars(trimmed.data() + hasPlus, end, value);
    // Requiring the parse to reach the end refuses trailing characters, as in "12x".
    return error == std::errc() && stop == end ? std::optional(value) : std::nullopt;
}

struct Layout {
    // The fewest digits before the point, filled up with zeros; a picture without a 0 there, such
    // as "#.##", makes it 0, so 0.5 gives ".5".
    int wholeDigits = 1;
    int decimals = 0;
    int optionalDecimals = 0;  ///< of those, how many are left out when they are 0
    bool grouped = false;
    // Set by the D formats, which FormatNumber refuses for floating-point numbers.
    bool wholeOnly = false;
};

// Reads either a picture or a letter with a digit count. "#,##0.0#" gives one whole digit, two
// decimals of which one is optional, and grouping; "n0" gives no decimals, and grouping.
std::optional<Layout> ParseLayout(std::string_view format) {
    if (format.find_first_not_of("0#.,") == std::string_view::npos) {
        const std::string_view whole = format.substr(0, format.find('.'));
        // Without a point the start would lie past the end, where substr throws; the min makes the
        // fraction empty instead.
        const std::string_view fraction = format.substr(std::min(whole.size() + 1, format.size()));
        if (fraction.find_first_of(".,") != std::string_view::npos) return std::nullopt;
        return Layout{static_cast<int>(std::ranges::count(whole, '0')), static_cast<int>(fraction.size()),
                      static_cast<int>(std::ranges::count(fraction, '#')), Contains(whole, ",")};
    }
    // An empty format has already been taken as a picture, so there is a first character.
    const char kind = ToLower(format.substr(0, 1)).front();
    // A missing count means 1 for D and 2 for the others; an unreadable one becomes -1 and is
    // refused below.
    const int digits = format.size() > 1 ? ParseInt(format.substr(1)).value_or(-1) : kind == 'd' ? 1 : 2;
    if (digits < 0 || digits > kMostDigits) return std::nullopt;
    if (kind == 'd') return Layout{.wholeDigits = std::max(digits, 1), .wholeOnly = true};
    if (kind == 'f' || kind == 'n') return Layout{.decimals = digits, .grouped = kind == 'n'};
    return std::nullopt;
}

/// Rounds the decimal digits themselves, halves away from zero, as a reader would: 2.675f gives 2.68.
std::string LayOut(std::string_view decimal, const Layout& layout) {
    const bool negative = decimal.starts_with('-');
    decimal.remove_prefix(negative);
    const size_t point = std::min(decimal.find('.'), decimal.size());
    std::string fraction(decimal.substr(std::min(point + 1, decimal.size())));
    // One digit more than is shown, padded with zeros if need be: it alone decides the rounding.
    fraction.resize(layout.decimals + 1, '0');

    // The extra 0 in front takes the last carry. For 9.99 with one decimal the digits "099" round
    // up to "100", which gives "10.0"; without it the loop below would run off the front.
    std::string digits = "0" + std::string(decimal.substr(0, point)) + fraction.substr(0, layout.decimals);
    if (fraction.back() >= '5') {
        auto digit = digits.rbegin();
        for (; *digit == '9'; ++digit) *digit = '0';
        ++*digit;
    }
    // Checked after rounding, so that -0.001 with two decimals gives "0.00" without a minus.
    const bool isZero = digits.find_first_not_of('0') == std::string::npos;

    std::string whole = digits.substr(0, digits.size() - layout.decimals);
    fraction = digits.substr(whole.size());
    whole.erase(0, whole.find_first_not_of('0'));
    // Padding comes before grouping, so the filled-in zeros get commas too: 12 in "0,000" gives
    // "0,012".
    if (std::ssize(whole) < layout.wholeDigits) whole.insert(0, layout.wholeDigits - whole.size(), '0');
    for (auto at = std::ssize(whole) - 3; layout.grouped && at > 0; at -= 3) whole.insert(at, ",");
    // Stops at the first digit that is not 0: in "0.##", 2.50 gives "2.5" and 2.00 gives "2".
    for (int i = 0; i < layout.optionalDecimals && fraction.ends_with('0'); ++i) fraction.pop_back();
    return (negative && !isZero ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

template <class T>
std::optional<std::string> FormatNumber(T number, std::string_view format) {
    const std::optional<Layout> layout = ParseLayout(format);
    if (!layout) return std::nullopt;
    if constexpr (std::is_integral_v<T>) {
        return LayOut(std::to_string(number), *layout);
    } else {
        if (layout->wholeOnly) return std::nullopt;
        if (!std::isfinite(number)) return ToText(number);
        std::array<char, 400> buffer;  // room for any double without an exponent
        // Without a precision, to_chars writes the shortest digits that read back as the same
        // number. A float 2.675 so arrives as "2.675", not as the slightly smaller binary value,
        // and LayOut rounds it up.
        const char* end = std::to_chars(buffer.begin(), buffer.end(), number, std::chars_format::fixed).ptr;
        return LayOut(std::string_view(buffer.data(), end), *layout);
    }
}

}  // namespace

std::optional<int> ParseInt(std::string_view text) {
    return ParseNumber<int>(text);
}

std::optional<uint64_t> ParseUInt64(std::string_view text) {
    return ParseNumber<uint64_t>(text);
}

std::optional<float> ParseFloat(std::string_view text) {
    const std::optional<float> value = ParseNumber<float>(text);
    // from_chars also accepts "inf" and "nan", which are turned away here.
    return value && IsFinite(*value) ? value : std::nullopt;
}

std::optional<bool> ParseBool(std::string_view text) {
    const std::string word = ToLower(Trim(text));
    return word == "true" || word == "false" ? std::optional(word == "true") : std::nullopt;
}

std::string ToText(const Value& value) {
    return std::visit(
        []<class T>(const T& content) -> std::string {
            if constexpr (std::is_same_v<T, std::monostate>) {
                return "";
            } else if constexpr (std::is_same_v<T, bool>) {
                return content ? "True" : "False";
            } else if constexpr (std::is_same_v<T, Bytes>) {
                return fmt::format("({} bytes)", content.size());
            } else if constexpr (std::is_same_v<T, CustomValue>) {
                return fmt::format("(record {})", content.code);
            } else if constexpr (std::is_same_v<T, Value::List>) {
                std::vector<std::string> items;
                items.reserve(content.size());
                for (const Value& item : content) items.push_back(ToText(item));
                return "[" + Join(items, ", ") + "]";
            } else {
                return fmt::format("{}", content);
            }
        },
        value.variant);
}

std::optional<std::string> FormatValue(const Value& value, std::string_view numberFormat) {
    return std::visit(
        [&]<class T>(const T& content) -> std::optional<std::string> {
            // bool is an arithmetic type in C++ and must be kept out. Values that are not numbers
            // ignore the format.
            if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
                if (!numberFormat.empty()) return FormatNumber(content, numberFormat);
            }
            return ToText(value);
        },
        value.variant);
}

std::optional<std::string> FormatValues(std::string_view format, std::span<const Value> arguments) {
    std::string text;
    if (!FormatValuesInto(text, format, arguments)) return std::nullopt;
    return text;
}

bool FormatValuesInto(std::string& text, std::string_view format, std::span<const Value> arguments) {
    // Cleared before the format is read, so neither the format nor the arguments may point into
    // this text.
    text.clear();
    while (!format.empty()) {
        const bool isEscape = format.starts_with("{{") || format.starts_with("}}");
        if (isEscape || (format[0] != '{' && format[0] != '}')) {
            text += format[0];
            format.remove_prefix(isEscape ? 2 : 1);
            continue;
        }
        const size_t close = format.find('}');
        // A closing brace with no opening one, or an opening one that is never closed.
        if (close == 0 || close == std::string_view::npos) return false;
        const std::string_view item = format.substr(1, close - 1);
        const size_t colon = std::min(item.find(':'), item.size());
        // An index that is missing or no number becomes -1 and fails the range check.
        const int index = ParseInt(item.substr(0, colon)).value_or(-1);
        if (index < 0 || index >= std::ssize(arguments)) return false;
        const auto filled = FormatValue(arguments[index], item.substr(std::min(colon + 1, item.size())));
        if (!filled) return false;
        text += *filled;
        format.remove_prefix(close + 1);
    }
    return true;
}

}  // namespace qh
