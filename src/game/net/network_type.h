#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <span>
#include <typeindex>

#include "engine/base/value.h"

namespace qh {

static_assert(std::endian::native == std::endian::little);

/// Writes numbers high byte first.
struct NetworkWriter {
    template <class Number>
    void Write(Number value) {
        const auto raw = std::bit_cast<std::array<uint8_t, sizeof(Number)>>(value);
        bytes.insert(bytes.end(), raw.rbegin(), raw.rend());
    }

    Bytes bytes;
};

/// Reads numbers high byte first, and zeros past the end.
struct NetworkReader {
    template <class Number>
    Number Read() {
        std::array<uint8_t, sizeof(Number)> raw{};
        offset += raw.size();
        if (!IsPastEnd()) std::ranges::copy(bytes.subspan(offset - raw.size(), raw.size()), raw.rbegin());
        if constexpr (std::is_same_v<Number, bool>) {
            return raw[0] != 0;
        } else {
            return std::bit_cast<Number>(raw);
        }
    }
    bool IsPastEnd() const { return offset > bytes.size(); }

    std::span<const uint8_t> bytes;
    size_t offset = 0;
};

/// A record that travels as one value: register it, and pass it as a `std::shared_ptr` to itself or to a base.
class INetworkType {
public:
    virtual ~INetworkType() = default;

    /// How much NetworkSerialize, which is called next, will write.
    virtual int16_t GetNetworkBytes() = 0;
    virtual void NetworkSerialize(NetworkWriter& out) = 0;
    virtual void NetworkDeserialize(NetworkReader& in) = 0;
};

/// Every client must register the same types under the same codes.
namespace NetworkTypes {

void Register(uint8_t code, std::string_view name, std::type_index type, std::shared_ptr<INetworkType> (*create)());

/// The name is for the log.
template <std::derived_from<INetworkType> T>
void RegisterNetworkType(uint8_t code, std::string_view name) {
    Register(code, name, typeid(T), []() -> std::shared_ptr<INetworkType> { return std::make_shared<T>(); });
}

/// A fault for a type that is not registered.
CustomValue SerializeNetworkType(INetworkType& record);
/// Null for an unknown code, and for a value that is shorter than its record.
std::shared_ptr<INetworkType> DeserializeNetworkType(const CustomValue& value);

}  // namespace NetworkTypes

template <std::derived_from<INetworkType> T>
struct ValueCodec<std::shared_ptr<T>> {
    static Value To(const std::shared_ptr<T>& record) {
        return record ? Value(NetworkTypes::SerializeNetworkType(*record)) : Value();
    }
    static std::optional<std::shared_ptr<T>> From(const Value& value) {
        const CustomValue* custom = value.If<CustomValue>();
        const auto record =
            custom ? std::dynamic_pointer_cast<T>(NetworkTypes::DeserializeNetworkType(*custom)) : nullptr;
        return record ? std::optional(record) : std::nullopt;
    }
};

}  // namespace qh
