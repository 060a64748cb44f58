#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qh::server {

/// An SQLite file. Every failure is a std::runtime_error.
class Database {
public:
    using Argument = std::variant<int64_t, std::string_view>;
    using Row = std::vector<int64_t>;

    /// With no file it lives in memory. A damaged file is refused, and left as it is.
    explicit Database(const std::filesystem::path& file);

    /// Runs one statement, all of whose columns are integers. What it wrote outlasts the process once it returns.
    /// Each text is prepared once and kept, so that running it again only binds and steps.
    std::vector<Row> Run(std::string_view sql, std::initializer_list<Argument> arguments = {});

private:
    using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

    void Open(const std::filesystem::path& file);
    sqlite3_stmt* Prepared(std::string_view sql);
    void Check(int result) const;

    // Declared first, so that the statements are finalised before the connection closes.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> handle;
    std::map<std::string, Statement, std::less<>> statements;
};

}  // namespace qh::server
