#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/types/codec.h"

/// The index of the game's files. A file is named by its path below a root, such as "scenes/saloon.json".
/// A name is only ever looked up here, never opened as a path, so it may come from anywhere.
namespace qh::Content {

/// Indexes every file below the folder; one of the same name as an earlier one takes its place.
void AddRoot(const std::filesystem::path& folder);

/// Adds or replaces a file that lives in memory.
void AddText(std::string file, std::string text);

bool Exists(std::string_view file);

/// The names below `folder` that end in `extension`, without either, sorted: List("scenes", ".json") gives "saloon".
std::vector<std::string> List(std::string_view folder, std::string_view extension);

/// A file's bytes; a ContentError when it is missing.
std::string ReadFile(std::string_view file);

/// A JSON file, parsed once and kept; a ContentError when it is missing or broken.
Reader Open(std::string_view file);

}  // namespace qh::Content
