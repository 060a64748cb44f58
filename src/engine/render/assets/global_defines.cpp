/*
 * Keeps a sorted set of names and the shader text made from it, which is rebuilt only when Set
 * really changes the set.
 */
#include "engine/render/assets/global_defines.h"

#include <set>

namespace qh::GlobalDefines {
namespace {

std::set<std::string, std::less<>> defines;
std::string text;

}  // namespace

void Set(std::string_view name, bool on) {
    if (on == IsSet(name)) return;
    if (on) {
        defines.emplace(name);
    } else {
        // The early return above ensures that the name is present, as erase must not be given the
        // end iterator.
        defines.erase(defines.find(name));
    }
    text.clear();
    for (const std::string& define : defines) text += "#define " + define + "\n";
}

bool IsSet(std::string_view name) {
    return defines.contains(name);
}

const std::string& Text() {
    return text;
}

}  // namespace qh::GlobalDefines
