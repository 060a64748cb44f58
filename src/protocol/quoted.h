#pragma once

#include <string>
#include <string_view>

namespace qh::protocol {

/// Text from a peer, made fit for the log: in quotes, cut short, and with all but printable ASCII escaped.
/// (fmt's own "{:?}" aborts on some malformed UTF-8.)
std::string Quoted(std::string_view text);

}  // namespace qh::protocol
