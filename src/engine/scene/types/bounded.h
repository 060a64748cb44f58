#pragma once

#include "engine/scene/types/codec.h"

namespace qh {

/// A whole number that content must give from `Lowest` to `Highest`: any other fails the read, naming the file and
/// the field, before a wrong number can ask for more than the game has.
template <class T, T Lowest, T Highest>
    requires std::is_integral_v<T>
struct Bounded {
    constexpr Bounded() = default;
    constexpr Bounded(T value) : value(value) {}  // NOLINT: stands for the number
    constexpr operator T() const { return value; }

    static Bounded Read(const Reader& reader) {
        return Bounded(static_cast<T>(detail::ReadInteger(reader, double(Lowest), double(Highest))));
    }

    T value = Lowest;
};

/// A whole number that content is to give from `Lowest` to `Highest`, as a setting's bounds say: any other is taken at
/// the nearest bound, with a warning that names the file and the field.
template <class T, T Lowest, T Highest>
    requires std::is_integral_v<T>
struct Clamped {
    constexpr Clamped() = default;
    constexpr Clamped(T value) : value(value) {}  // NOLINT: stands for the number
    constexpr operator T() const { return value; }

    static Clamped Read(const Reader& reader) {
        return Clamped(static_cast<T>(detail::ReadClampedInteger(reader, double(Lowest), double(Highest))));
    }

    T value = Lowest;
};

}  // namespace qh
