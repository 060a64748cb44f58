#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "server/online/database.h"
#include "support/allocations.h"

namespace qh::server {
namespace {

/// The statement that every round's end runs for each player: one score, written again and again into a file as the
/// server keeps it. Once the statement and the page cache are warm, a write should ask for no memory.
void ScoreWrittenAtARoundsEnd(benchmark::State& state) {
    std::string folder = std::filesystem::temp_directory_path() / "quillhaven-store-XXXXXX";
    if (!mkdtemp(folder.data())) return state.SkipWithError("no data folder");
    {
        Database database(std::filesystem::path(folder) / "online.db");
        database.Run("CREATE TABLE scores (board TEXT, user INTEGER, score INTEGER, PRIMARY KEY (board, user))");
        int64_t score = 0;
        const auto write = [&] {
            database.Run("INSERT INTO scores VALUES (?1, ?2, ?3) ON CONFLICT DO UPDATE SET score = max(score, ?3)",
                         {std::string_view("zqv_deathmatch_kills"), int64_t(7), ++score});
        };
        for (int warming = 0; warming < 20; ++warming) write();
        const AllocationCounter counter(state);
        for (auto _ : state) write();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(ScoreWrittenAtARoundsEnd)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qh::server
