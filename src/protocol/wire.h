#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "engine/base/value.h"

namespace qh::protocol {

/// Bytes that belong to someone else. In a decoded message they point into the packet.
using ByteView = std::span<const uint8_t>;

/// A record travels as its fields, in order: `auto Fields() { return std::tie(a, b); }`. An empty one takes no bytes.
template <class T>
concept Record = requires(T& record) { record.Fields(); };

/// Appends values to a buffer. Integers take as few bytes as they need, and a variant starts with its index.
class Encoder {
public:
    explicit Encoder(Bytes& buffer) : buffer(buffer) {}

    template <std::integral T>
    void Put(T number) {
        if constexpr (std::is_signed_v<T>) {
            PutVarint((uint64_t(number) << 1) ^ uint64_t(int64_t(number) >> 63));
        } else {
            PutVarint(number);
        }
    }
    template <class T>
        requires std::is_enum_v<T>
    void Put(T value) {
        Put(std::underlying_type_t<T>(value));
    }
    template <std::floating_point T>
    void Put(T number) {
        Put(std::bit_cast<std::array<uint8_t, sizeof(T)>>(number));
    }
    void Put(const Vec2& v) { PutAll(v.x, v.y); }
    void Put(const Vec3& v) { PutAll(v.x, v.y, v.z); }
    void Put(const Quat& q) { PutAll(q.x, q.y, q.z, q.w); }
    void Put(const std::string& text) { Put(std::string_view(text)); }
    void Put(std::string_view text);
    void Put(const Bytes& bytes) { Put(ByteView(bytes)); }
    void Put(ByteView bytes);
    void Put(const CustomValue& custom);
    template <std::same_as<Value> T>  // as a template, so that nothing converts to a Value on its way here
    void Put(const T& value) {
        PutValue(value);
    }

    template <size_t N>
    void Put(const std::array<uint8_t, N>& bytes) {
        buffer.insert(buffer.end(), bytes.begin(), bytes.end());
    }
    template <class T>
    void Put(const std::vector<T>& list) {
        Put(list.size());
        for (const T& item : list) Put(item);
    }
    template <class Key, class T, class Less>
    void Put(const std::map<Key, T, Less>& table) {
        Put(table.size());
        for (const auto& [key, item] : table) PutAll(key, item);
    }
    template <class T>
    void Put(const std::optional<T>& item) {
        Put(item.has_value());
        if (item) Put(*item);
    }
    template <class... T>
    void Put(const std::variant<T...>& choice) {
        Put(choice.index());
        std::visit([&](const auto& item) { Put(item); }, choice);
    }
    template <Record T>
    void Put(const T& record) {
        std::apply([&](const auto&... fields) { PutAll(fields...); }, const_cast<T&>(record).Fields());
    }
    template <class T>
        requires std::is_empty_v<T>
    void Put(const T&) {}

    void PutAll(const auto&... items) { (Put(items), ...); }

private:
    void PutVarint(uint64_t number);
    void PutValue(const Value& value);

    Bytes& buffer;
};

/// Reads what an Encoder wrote, and is safe on any input: after the first error it reads zeros and stays failed.
/// An enumeration may come out with a value that it does not name.
class Decoder {
public:
    explicit Decoder(ByteView bytes) : rest(bytes) {}

    bool Ok() const { return ok; }
    bool AtEnd() const { return rest.empty(); }
    ByteView Rest() const { return rest; }

    /// The next item, or nothing if it is malformed.
    template <class T>
    std::optional<T> Next() {
        std::optional<T> item = T{};
        Get(*item);
        if (!ok) item.reset();
        return item;
    }

    template <std::integral T>
    void Get(T& number) {
        const uint64_t raw = GetVarint();
        if constexpr (std::is_signed_v<T>) {
            if (raw > std::numeric_limits<std::make_unsigned_t<T>>::max()) Fail();
            number = T((raw >> 1) ^ (0 - (raw & 1)));
        } else {
            if (raw > std::numeric_limits<T>::max()) Fail();
            number = T(raw);
        }
    }
    template <class T>
        requires std::is_enum_v<T>
    void Get(T& value) {
        std::underlying_type_t<T> number;
        Get(number);
        value = T(number);
    }
    template <std::floating_point T>
    void Get(T& number) {
        std::array<uint8_t, sizeof(T)> bytes{};
        Get(bytes);
        number = std::bit_cast<T>(bytes);
    }
    void Get(Vec2& v) { GetAll(v.x, v.y); }
    void Get(Vec3& v) { GetAll(v.x, v.y, v.z); }
    void Get(Quat& q) { GetAll(q.x, q.y, q.z, q.w); }
    void Get(std::string& text);
    /// Points into the bytes being read, as a ByteView does.
    void Get(std::string_view& text);
    void Get(Bytes& bytes);
    void Get(ByteView& bytes) { bytes = Take(GetVarint()); }
    void Get(CustomValue& custom);
    void Get(Value& value);

    template <size_t N>
    void Get(std::array<uint8_t, N>& bytes) {
        std::ranges::copy(Take(N), bytes.begin());
    }
    template <class T>
    void Get(std::vector<T>& list) {
        list.clear();
        for (size_t left = GetCount(); left > 0 && ok; --left) Get(list.emplace_back());
    }
    template <class Key, class T, class Less>
    void Get(std::map<Key, T, Less>& table) {
        table.clear();
        for (size_t left = GetCount(); left > 0 && ok; --left) {
            Key key;
            Get(key);
            Get(table[key]);
        }
    }
    template <class T>
    void Get(std::optional<T>& item) {
        bool present;
        Get(present);
        item.reset();
        if (present) Get(item.emplace());
    }
    template <class... T>
    void Get(std::variant<T...>& choice) {
        const uint64_t index = GetVarint();
        uint64_t candidate = 0;
        const bool known = ((index == candidate++ && (Get(choice.template emplace<T>()), true)) || ...);
        if (!known) Fail();
    }
    template <Record T>
    void Get(T& record) {
        std::apply([&](auto&... fields) { GetAll(fields...); }, record.Fields());
    }
    template <class T>
        requires std::is_empty_v<T>
    void Get(T&) {}

    void GetAll(auto&... items) { (Get(items), ...); }

private:
    uint64_t GetVarint();
    size_t GetCount();
    ByteView Take(uint64_t size);
    void Fail();

    ByteView rest;
    bool ok = true;
    int depth = 0;  ///< of lists inside a Value
};

Bytes Encode(const auto&... items) {
    Bytes bytes;
    Encoder(bytes).PutAll(items...);
    return bytes;
}

/// The one item that these bytes hold, or nothing if they hold anything else.
template <class T>
std::optional<T> Decode(ByteView bytes) {
    Decoder decoder(bytes);
    std::optional<T> item = decoder.Next<T>();
    if (!decoder.AtEnd()) item.reset();
    return item;
}

}  // namespace qh::protocol
