/*
 * Remembers each place by file and line, so reaching one again neither logs nor counts.
 */
#include "engine/base/unbuilt.h"

#include <set>
#include <string_view>

#include "engine/base/log.h"

namespace qh {
namespace {

std::set<std::pair<std::string_view, unsigned>> reached;

}  // namespace

void Unbuilt(std::source_location place) {
    const std::string_view path = place.file_name();
    if (!reached.insert({path, place.line()}).second) return;
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, which keeps the whole path.
    Log::Info("[Unbuilt] {}:{} {}", path.substr(path.rfind('/') + 1), place.line(), place.function_name());
}

int UnbuiltCount() {
    return static_cast<int>(reached.size());
}

}  // namespace qh
