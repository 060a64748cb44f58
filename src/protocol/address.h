#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qh::protocol {

struct Address {
    /// Reads "HOST:PORT".
    static std::optional<Address> Parse(std::string_view text);
    std::string ToString() const;

    std::string host;  ///< a name or an IPv4 address
    uint16_t port = 0;
};

}  // namespace qh::protocol
