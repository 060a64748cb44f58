#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace qh {

/// How many times this process has asked for heap memory, its libraries included.
int64_t Allocations();

/// Make one just before a benchmark's loop: it reports "allocations", the average for one iteration.
class AllocationCounter {
public:
    explicit AllocationCounter(benchmark::State& state) : state(state) {}
    ~AllocationCounter() {
        const auto count = static_cast<double>(Allocations() - start);
        state.counters["allocations"] = benchmark::Counter(count, benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& state;
    int64_t start = Allocations();
};

}  // namespace qh
