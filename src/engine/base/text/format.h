#pragma once

// Formats that come from data, and numbers as text. Nothing here depends on the locale.

#include <fmt/core.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/enum.h"
#include "engine/base/value.h"

namespace qh {

/// A sign and surrounding white space are allowed. Empty for anything else, out of range, or not finite.
std::optional<int> ParseInt(std::string_view text);
std::optional<uint64_t> ParseUInt64(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
/// "true" or "false", in any case.
std::optional<bool> ParseBool(std::string_view text);

/// The plain form: "True", "480", "0.25".
std::string ToText(const Value& value);

/// One value in a number format: "F2", "n0", "D3", "00", "0.00", "0.##". Empty when the format does not fit it.
std::optional<std::string> FormatValue(const Value& value, std::string_view numberFormat);

/// Fills in "{0}" and "{1:n0}"; "{{" and "}}" are braces. Empty for a bad format or a missing argument.
std::optional<std::string> FormatValues(std::string_view format, std::span<const Value> arguments);
/// The same into `text`, whose storage is kept: a text that is formatted again and again asks for no memory once it
/// has held its longest. False for a bad format or a missing argument, and `text` is then cut short.
bool FormatValuesInto(std::string& text, std::string_view format, std::span<const Value> arguments);

/// The same for plain arguments. An enumeration gives its name.
template <class... Args>
std::optional<std::string> TryFormat(std::string_view format, const Args&... arguments) {
    [[maybe_unused]] const auto toValue = []<class T>(const T& argument) -> Value {
        if constexpr (std::is_enum_v<T>) {
            return EnumName(argument);
        } else {
            return argument;
        }
    };
    return FormatValues(format, std::array<Value, sizeof...(Args)>{toValue(arguments)...});
}

}  // namespace qh
