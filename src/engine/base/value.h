#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/math/math.h"

namespace qh {

using Bytes = std::vector<uint8_t>;

/// A record of the game's own, known to everything else only by its type code.
struct CustomValue {
    bool operator==(const CustomValue&) const = default;

    uint8_t code = 0;
    Bytes bytes;
};

/// A value whose type is known only at run time: an argument of a call by name, or something that travels.
class Value {
public:
    using List = std::vector<Value>;
    using Variant = std::variant<std::monostate, bool, uint8_t, int16_t, int32_t, int64_t, float, double, std::string,
                                 Vec2, Vec3, Quat, Bytes, List, CustomValue>;

    Value();
    Value(bool value);
    Value(uint8_t value);
    Value(int16_t value);
    Value(int32_t value);
    Value(int64_t value);
    Value(float value);
    Value(double value);
    Value(std::string value);
    Value(std::string_view value);
    Value(const char* value);
    Value(Vec2 value);
    Value(Vec3 value);
    Value(Quat value);
    Value(Bytes value);
    Value(List value);
    Value(CustomValue value);
    Value(const void*) = delete;

    // Out of line, because a variant this wide is slow to compile.
    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();
    bool operator==(const Value& other) const;

    bool IsNull() const { return variant.index() == 0; }

    /// The content when it is exactly a T, else null.
    template <class T>
    const T* If() const {
        return std::get_if<T>(&variant);
    }

    Variant variant;
};

/// How a T becomes a Value and back. Specialise it for a type of the game's own.
template <class T>
struct ValueCodec {
    static Value To(const T& value) { return value; }
    static std::optional<T> From(const Value& value) {
        const T* content = value.If<T>();
        return content ? std::optional<T>(*content) : std::nullopt;
    }
};

template <class T>
Value ToValue(const T& value) {
    return ValueCodec<std::decay_t<const T>>::To(value);
}

/// Empty when the value has another type: numbers are not converted.
template <class T>
std::optional<T> FromValue(const Value& value) {
    return ValueCodec<T>::From(value);
}

template <>
struct ValueCodec<Value> {
    static Value To(const Value& value) { return value; }
    static std::optional<Value> From(const Value& value) { return value; }
};

/// An enumeration travels as a 32-bit number, and may come back as none of its members.
template <class E>
    requires std::is_enum_v<E>
struct ValueCodec<E> {
    static Value To(E value) { return static_cast<int32_t>(value); }
    static std::optional<E> From(const Value& value) {
        const int32_t* number = value.If<int32_t>();
        return number ? std::optional<E>(static_cast<E>(*number)) : std::nullopt;
    }
};

template <class T>
    requires(!std::is_same_v<T, uint8_t>)
struct ValueCodec<std::vector<T>> {
    static Value To(const std::vector<T>& items) {
        Value::List list;
        list.reserve(items.size());
        for (const auto& item : items) list.push_back(ToValue<T>(item));
        return list;
    }
    static std::optional<std::vector<T>> From(const Value& value) {
        const Value::List* list = value.If<Value::List>();
        if (!list) return std::nullopt;
        std::vector<T> items;
        for (const Value& entry : *list) {
            std::optional<T> item = FromValue<T>(entry);
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
        }
        return items;
    }
};

}  // namespace qh
