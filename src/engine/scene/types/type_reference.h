#pragma once

#include <string>

namespace qh {

/// Markdown that lists every type which content can name, with its fields and the methods that can be called by name.
std::string TypeReference();

}  // namespace qh
