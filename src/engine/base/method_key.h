#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <typeinfo>

namespace qh {

/// A pointer to a member or a function with its type erased, so that any two can be compared.
class MethodKey {
public:
    MethodKey() = default;

    template <class Pointer>
    explicit MethodKey(Pointer pointer) : type(&typeid(Pointer)) {
        static_assert(sizeof pointer <= sizeof bytes);
        std::memcpy(bytes.data(), &pointer, sizeof pointer);
    }

    /// The pointer again; `Pointer` must be the type that went in.
    template <class Pointer>
    Pointer As() const {
        Pointer pointer;
        std::memcpy(&pointer, bytes.data(), sizeof pointer);
        return pointer;
    }

    bool operator==(const MethodKey& other) const { return bytes == other.bytes && *type == *other.type; }

private:
    const std::type_info* type = &typeid(void);
    std::array<std::byte, 2 * sizeof(void*)> bytes{};
};

}  // namespace qh
