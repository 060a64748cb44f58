#pragma once

#include <string>
#include <string_view>

#include "engine/base/enum.h"

/// Hides a number from a glance at the save, as the Base64 of its decimal text. It protects nothing.
namespace qh::Crypto {

std::string GetBase64StringFromInteger(int value);
/// 0 for empty or unreadable text.
int GetIntegerFromBase64String(std::string_view text);

template <class E>
std::string GetBase64StringFromEnum(E value) {
    return GetBase64StringFromInteger(static_cast<int>(value));
}

/// The zero value for a number that is no member.
template <class E>
E GetEnumFromBase64String(std::string_view text) {
    const auto value = static_cast<E>(GetIntegerFromBase64String(text));
    return IsEnumMember(value) ? value : E{};
}

}  // namespace qh::Crypto
