#pragma once

#include <string>

namespace qh {

/// A new random identifier (version 4) in its hyphenated text form, as "3f2504e0-4f89-41d3-9a0c-0305e82c3301".
std::string NewGuidText();

}  // namespace qh
