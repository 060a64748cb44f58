#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

/// Whole-file operations. None throws: each says whether it worked, and one that fails to change a file logs why.
namespace qh::Files {

using Path = std::filesystem::path;

/// The home of this client's settings, save and identity; by default "quillhaven" under $XDG_DATA_HOME.
Path DataDir();
void SetDataDir(const Path& folder);
/// The folder of the running program.
Path ExecutableDir();

bool Exists(const Path& path);
/// The bytes of a regular file.
std::optional<std::string> Read(const Path& path);

enum class Access { Everyone, OwnerOnly };

/// Makes missing folders. After a failure or a crash the file holds all of its old bytes, never part of the new ones.
bool Write(const Path& path, std::string_view bytes, Access access = Access::Everyone);
/// Replaces `to`, as safely as Write.
bool Copy(const Path& from, const Path& to);
/// Replaces `to`.
bool Move(const Path& from, const Path& to);
/// True also if there was no such file.
bool Delete(const Path& path);

/// True while some thread is in Write, Copy or Move: a process ended then would lose what it was keeping.
bool IsWriting();

}  // namespace qh::Files
