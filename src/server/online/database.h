#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace qh::server {

/// An SQLite file. Every failure is a std::runtime_error.
class Database {
public:
    using Argument = std::variant<int64_t, std::string_view>;
    using Row = std::vector<int64_t>;

    /// With no file it lives in memory. A damaged file is refused, and left as it is.
    explicit Database(const std::filesystem::path& file);

    /// Runs one statement, all of whose columns are integers. What it wrote outlasts the process once it returns.
    std::vector<Row> Run(const char* sql, std::initializer_list<Argument> arguments = {});

private:
    void Open(const std::filesystem::path& file);
    void Check(int result) const;

    std::unique_ptr<sqlite3, int (*)(sqlite3*)> handle;
};

}  // namespace qh::server
