#pragma once

#include <string>
#include <string_view>

/// The build number keeps players of different builds apart.
namespace qh::GameVersions {

constexpr std::string_view FullBuild = "8396";
constexpr std::string_view FullBuildDate = "2020.06.09 - 23:00PM";

inline std::string GetBuildNumber() {
    return std::string(FullBuild);
}
int GetBuildQueryNumber();
std::string GetVersionInfo();
std::string GetVersion();

}  // namespace qh::GameVersions
