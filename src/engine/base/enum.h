#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace qh {

/// The values among which an enumeration's names are looked for. Specialise it for one that lies elsewhere.
template <class E>
struct EnumRange {
    static constexpr int kFirst = -2;
    static constexpr int kLast = 129;
};

struct EnumMember {
    std::string_view name;
    int value = 0;
};

namespace detail {

// The compiler spells each argument that has a name by that name, and the others as numbers.
template <auto... Values>
const char* Spelling() {
    return __PRETTY_FUNCTION__;
}

template <class E, int... Offsets>
const char* SpellRange(std::integer_sequence<int, Offsets...>) {
    return Spelling<static_cast<E>(EnumRange<E>::kFirst + Offsets)...>();
}

std::vector<EnumMember> ParseEnumSpelling(std::string_view spelling, int first, bool isSigned);

}  // namespace detail

/// The members of an `enum class` in rising order. Of two names for one value, the first declared is known.
template <class E>
std::span<const EnumMember> EnumMembers() {
    using Range = EnumRange<E>;
    static const std::vector<EnumMember> members = detail::ParseEnumSpelling(
        detail::SpellRange<E>(std::make_integer_sequence<int, Range::kLast - Range::kFirst + 1>{}), Range::kFirst,
        std::is_signed_v<std::underlying_type_t<E>>);
    return members;
}

/// Whether the value is one of the members; check this before indexing with a value from outside.
template <class E>
bool IsEnumMember(E value) {
    for (const EnumMember& member : EnumMembers<E>()) {
        if (member.value == static_cast<int>(value)) return true;
    }
    return false;
}

/// The member's name, which lives as long as the program, or nothing when it has none.
template <class E>
std::string_view EnumMemberName(E value) {
    for (const EnumMember& member : EnumMembers<E>()) {
        if (member.value == static_cast<int>(value)) return member.name;
    }
    return {};
}

/// The member's name, or the number when it has none.
template <class E>
std::string EnumName(E value) {
    const std::string_view name = EnumMemberName(value);
    return name.empty() ? std::to_string(static_cast<int>(value)) : std::string(name);
}

template <class E>
std::optional<E> ParseEnum(std::string_view name) {
    for (const EnumMember& member : EnumMembers<E>()) {
        if (member.name == name) return static_cast<E>(member.value);
    }
    return std::nullopt;
}

}  // namespace qh
