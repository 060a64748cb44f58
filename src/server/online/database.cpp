#include "server/online/database.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cstring>

#include "engine/base/recycler.h"

namespace qh::server {
namespace {

constexpr int kBusyTimeoutMs = 1000;  // two games may share a data folder, each with its own server

// SQLite's memory comes from the recycler, where a freed block waits for the next request of its size: the same
// statements run again, such as the score written at the end of every round, then ask the system for none. (This
// SQLite is built without its own lookaside memory.) Each block starts with its size, which SQLite asks for; the
// header keeps the block as aligned as malloc's.
constexpr size_t kSizeHeader = alignof(std::max_align_t);

void* Allocate(int size) {
    auto* block = static_cast<std::byte*>(Recycler::Take(size_t(size) + kSizeHeader));
    if (!block) return nullptr;
    *reinterpret_cast<size_t*>(block) = size_t(size);
    return block + kSizeHeader;
}

int SizeOf(void* memory) {
    return memory ? int(*reinterpret_cast<size_t*>(static_cast<std::byte*>(memory) - kSizeHeader)) : 0;
}

void Free(void* memory) {
    if (memory) Recycler::Give(static_cast<std::byte*>(memory) - kSizeHeader);
}

void* Reallocate(void* memory, int size) {
    void* grown = Allocate(size);
    if (!grown) return nullptr;
    if (memory) std::memcpy(grown, memory, size_t(std::min(SizeOf(memory), size)));
    Free(memory);
    return grown;
}

/// Before SQLite starts, which happens once in a process; if it has started, it keeps the system's memory.
void UseRecycledMemory() {
    static const sqlite3_mem_methods methods{
        .xMalloc = Allocate,
        .xFree = Free,
        .xRealloc = Reallocate,
        .xSize = SizeOf,
        .xRoundup = [](int size) { return (size + 7) & ~7; },
        .xInit = [](void*) { return SQLITE_OK; },
        .xShutdown = [](void*) {},
        .pAppData = nullptr,
    };
    [[maybe_unused]] static const int configured = sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
}

}  // namespace

Database::Database(const std::filesystem::path& file) : handle(nullptr, sqlite3_close) {
    UseRecycledMemory();
    try {
        Open(file);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(fmt::format("cannot use the database {}: {}", file.string(), error.what()));
    }
}

void Database::Open(const std::filesystem::path& file) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    sqlite3* opened = nullptr;
    const int result = sqlite3_open(file.empty() ? ":memory:" : std::filesystem::absolute(file).c_str(), &opened);
    handle.reset(opened);
    Check(result);
    sqlite3_busy_timeout(opened, kBusyTimeoutMs);

    // Closing would otherwise fold the journal of a crashed run into a file that has just proved damaged.
    sqlite3_db_config(opened, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (!Run("SELECT 1 FROM pragma_quick_check WHERE quick_check <> 'ok'").empty())
        throw std::runtime_error("it is damaged");
    sqlite3_db_config(opened, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    // A commit reaches the operating system at once, but does not hold up the relay until it has reached the disk.
    Run("PRAGMA journal_mode = WAL");
    Run("PRAGMA synchronous = NORMAL");
}

sqlite3_stmt* Database::Prepared(std::string_view sql) {
    if (const auto found = statements.find(sql); found != statements.end()) return found->second.get();
    sqlite3_stmt* statement = nullptr;
    Check(
        sqlite3_prepare_v3(handle.get(), sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
    Statement kept(statement, sqlite3_finalize);
    return statements.emplace(sql, std::move(kept)).first->second.get();
}

std::vector<Database::Row> Database::Run(std::string_view sql, std::initializer_list<Argument> arguments) {
    sqlite3_stmt* statement = Prepared(sql);
    // Whatever way this run ends, the statement is ready for the next, and holds on to none of these arguments.
    const auto rewind = [](sqlite3_stmt* used) {
        sqlite3_reset(used);
        sqlite3_clear_bindings(used);
        return 0;
    };
    const std::unique_ptr<sqlite3_stmt, decltype(rewind)> rewinder(statement, rewind);
    for (int index = 1; const Argument& argument : arguments) {
        if (const auto* text = std::get_if<std::string_view>(&argument)) {
            Check(sqlite3_bind_text(statement, index++, text->data(), int(text->size()), SQLITE_STATIC));
        } else {
            Check(sqlite3_bind_int64(statement, index++, std::get<int64_t>(argument)));
        }
    }

    std::vector<Row> rows;
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        Row& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(statement); ++i) row.push_back(sqlite3_column_int64(statement, i));
    }
    Check(result);
    return rows;
}

void Database::Check(int result) const {
    if (result == SQLITE_OK || result == SQLITE_DONE) return;
    const bool damaged = result == SQLITE_CORRUPT || result == SQLITE_NOTADB;
    throw std::runtime_error(fmt::format("{}{}", damaged ? "it is damaged: " : "", sqlite3_errmsg(handle.get())));
}

}  // namespace qh::server
