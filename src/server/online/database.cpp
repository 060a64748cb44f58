#include "server/online/database.h"

#include <fmt/format.h>
#include <sqlite3.h>

namespace qh::server {
namespace {

constexpr int kBusyTimeoutMs = 1000;  // two games may share a data folder, each with its own server

}  // namespace

Database::Database(const std::filesystem::path& file) : handle(nullptr, sqlite3_close) {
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
