#pragma once

#include <string>
#include <string_view>

namespace qh {

/// A name that another player chose, cut to what a list has room for and kept to one line. It may still hold markup.
std::string PeerName(std::string_view nickname);

}  // namespace qh
