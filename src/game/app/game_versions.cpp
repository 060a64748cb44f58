/*
 * Turns the build constants into a number and display texts.
 */
#include "game/app/game_versions.h"

#include "engine/base/text/format.h"

namespace qh::GameVersions {

int GetBuildQueryNumber() {
    // FullBuild must stay numeric: "8396" gives 8396, while unparsable text leaves no value to
    // take.
    return ParseInt(FullBuild).value();
}

std::string GetVersionInfo() {
    return fmt::format("Version: {}\nBuildDate: {}", FullBuild, FullBuildDate);
}

std::string GetVersion() {
    constexpr std::string_view kApplicationVersion = "1.0";
    return fmt::format("BUILD v{}", kApplicationVersion);
}

}  // namespace qh::GameVersions
