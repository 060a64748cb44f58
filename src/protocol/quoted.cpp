/*
 * Escapes text byte by byte; the limit of 128 counts input bytes, so the result can be longer.
 */
#include "protocol/quoted.h"

#include <fmt/format.h>

namespace qh::protocol {

std::string Quoted(std::string_view text) {
    constexpr size_t kLongest = 128;
    std::string quoted = "\"";
    for (const char letter : text.substr(0, kLongest)) {
        const bool plain = letter >= ' ' && letter <= '~' && letter != '"' && letter != '\\';
        // A newline becomes \x0a, four characters for one.
        quoted += plain ? std::string(1, letter) : fmt::format("\\x{:02x}", uint8_t(letter));
    }
    return quoted + (text.size() > kLongest ? "\"..." : "\"");
}

}  // namespace qh::protocol
