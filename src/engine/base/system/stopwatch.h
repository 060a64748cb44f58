#pragma once

#include <chrono>
#include <cstdint>

namespace qh {

/// Real time on the machine's steady clock, read afresh at every call: for measuring work within one frame, or on a
/// thread that has no frame.
class Stopwatch {
public:
    Stopwatch() : start(Clock::now()) {}

    void Restart() { start = Clock::now(); }
    double ElapsedSeconds() const { return std::chrono::duration<double>(Clock::now() - start).count(); }
    std::int64_t ElapsedMilliseconds() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
};

}  // namespace qh
