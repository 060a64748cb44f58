/*
 * Replaces, reads, moves and deletes whole files, and settles where the data folder lies. Write
 * puts new bytes into a draft beside the target, syncs it, renames it over the target and syncs
 * the folder; Copy is a Read followed by Write. System failures travel as an error_code to
 * Succeeded, which logs them and gives the bool the caller sees.
 */
#include "engine/base/system/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "engine/base/text/log.h"

namespace qh::Files {
namespace {

namespace fs = std::filesystem;

// A variable that is set but empty counts as unset.
Path DefaultDataDir() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return Path(data) / "quillhaven";
    if (const char* home = std::getenv("HOME"); home && *home) return Path(home) / ".local/share/quillhaven";
    return ExecutableDir() / "data";
}

Path& ChosenDataDir() {
    // Made on first use, so it also works while other statics are being initialised.
    static Path folder = DefaultDataDir();
    return folder;
}

std::atomic<int> writing = 0;

/// Counts the writes under way for IsWriting.
class Writing {
public:
    Writing() { ++writing; }
    ~Writing() { --writing; }
    // A copy would count down without having counted up.
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;
};

std::error_code LastError() {
    return {errno, std::generic_category()};
}

bool Succeeded(std::error_code error, std::string_view action, const Path& path) {
    if (error) Log::Warning("Cannot {} {}: {}", action, path.string(), error.message());
    return !error;
}

std::error_code WriteAndSync(int file, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(file, bytes.data(), bytes.size());
        // An interrupted call is tried again; after a short write the loop goes on with the bytes
        // that are left.
        if (written < 0 && errno != EINTR) return LastError();
        if (written > 0) bytes.remove_prefix(written);
    }
    // The bytes must be on the disk before Write renames the draft, or a power cut could leave the
    // name on incomplete content.
    return ::fsync(file) == 0 ? std::error_code() : LastError();
}

std::error_code Create(const Path& path, std::string_view bytes, Access access) {
    const int file =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, access == Access::OwnerOnly ? 0600 : 0666);
    if (file < 0) return LastError();
    const std::error_code error = WriteAndSync(file, bytes);
    ::close(file);
    return error;
}

/// A rename survives a power cut only once its folder is on the disk too.
void SyncFolderOf(const Path& path) {
    const int folder = ::open(path.has_parent_path() ? path.parent_path().c_str() : ".", O_RDONLY | O_CLOEXEC);
    if (folder < 0) return;
    ::fsync(folder);
    ::close(folder);
}

}  // namespace

Path DataDir() {
    return ChosenDataDir();
}

void SetDataDir(const Path& folder) {
    ChosenDataDir() = folder;
}

Path ExecutableDir() {
    std::error_code ignored;
    // If the link cannot be read this is empty, and the fallback data folder becomes a relative
    // "data".
    return fs::read_symlink("/proc/self/exe", ignored).parent_path();
}

bool Exists(const Path& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

std::optional<std::string> Read(const Path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) return std::nullopt;
    std::string bytes(size, '\0');
    // A file that shrinks after its size was taken gives nothing; an empty file gives an empty
    // string.
    if (!std::ifstream(path, std::ios::binary).read(bytes.data(), std::ssize(bytes))) return std::nullopt;
    return bytes;
}

bool Write(const Path& path, std::string_view bytes, Access access) {
    const Writing under;
    static std::atomic<int> writes = 0;
    // The process id and the counter keep concurrent drafts apart, as in "save.4242-3.tmp".
    // Sharing the target's folder lets the rename replace it in one step.
    const Path draft = fmt::format("{}.{}-{}.tmp", path.string(), ::getpid(), ++writes);
    std::error_code error;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
    if (!error) error = Create(draft, bytes, access);
    if (!error) fs::rename(draft, path, error);
    if (!Succeeded(error, "write", path)) {
        ::unlink(draft.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

bool Copy(const Path& from, const Path& to) {
    if (const auto bytes = Read(from)) return Write(to, *bytes);
    Log::Warning("Cannot copy {}: it cannot be read", from.string());
    return false;
}

bool Move(const Path& from, const Path& to) {
    const Writing under;
    std::error_code error;
    // Unlike Write this makes no folders, and a rename between file systems fails.
    fs::rename(from, to, error);
    if (!error) SyncFolderOf(to);
    return Succeeded(error, "move", from);
}

bool Delete(const Path& path) {
    std::error_code error;
    // Removing a missing file sets no error, so the error alone decides.
    fs::remove(path, error);
    return Succeeded(error, "delete", path);
}

bool IsWriting() {
    return writing > 0;
}

}  // namespace qh::Files
