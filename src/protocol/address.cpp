/*
 * Converts between "HOST:PORT" text and an Address, refusing text without a host or a valid port.
 */
#include "protocol/address.h"

#include <fmt/format.h>

#include <charconv>

namespace qh::protocol {

std::optional<Address> Address::Parse(std::string_view text) {
    const size_t colon = text.rfind(':');
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;

    Address address{std::string(text.substr(0, colon))};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + colon + 1, end, address.port);
    // The number must reach the end of the text and fit 16 bits: "a:80x" and "a:70000" both fail.
    if (error != std::errc() || stop != end) return std::nullopt;
    return address;
}

std::string Address::ToString() const {
    return fmt::format("{}:{}", host, port);
}

}  // namespace qh::protocol
