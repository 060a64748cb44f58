#pragma once

#include <string>
#include <string_view>

/// Defines that every shader is built with besides its own, for what only some scenes have. Each set of them has its
/// own programs, built on first use, so that a shader has no code for what is absent: a software rasteriser pays for
/// every line of a fragment shader at every pixel, even for a loop that takes no step or a branch that is not taken.
namespace qh::GlobalDefines {

void Set(std::string_view name, bool on);
bool IsSet(std::string_view name);
/// A `#define` line for each that is set, in the order of their names.
const std::string& Text();

}  // namespace qh::GlobalDefines
