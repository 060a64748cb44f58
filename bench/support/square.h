#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <string_view>

namespace qh {

/// The game on the courthouse square, offline, with a data folder of its own that goes when this does. `settings`
/// are the lines of its settings file.
class CourthouseSquare {
public:
    explicit CourthouseSquare(std::string_view settings = {});
    ~CourthouseSquare();
    CourthouseSquare(const CourthouseSquare&) = delete;
    CourthouseSquare& operator=(const CourthouseSquare&) = delete;

    /// False when no data folder could be made; nothing else was done then.
    bool Entered() const { return !folder.empty(); }
    /// One frame without drawing.
    static void Step();

private:
    std::string folder;
};

/// One frame for each iteration, each timed alone, with `between` run untimed after each; reports "median_ms" and
/// "p99_ms".
void TimeFrames(benchmark::State& state, const std::function<void()>& between = {});

}  // namespace qh
