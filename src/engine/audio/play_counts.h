#pragma once

#include <map>
#include <string>

namespace qh::Sounds {

/// How often each named sound was asked to play in this process, whether or not an emitter was free.
const std::map<std::string, int, std::less<>>& PlayCounts();

}  // namespace qh::Sounds
