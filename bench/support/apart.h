#pragma once

#include <benchmark/benchmark.h>

#include <functional>

#include "figures.h"

namespace qh {

/// Runs `work` in a process of its own, since a process holds one world, and gives the figures that it returned as
/// the benchmark's counters. The work reports a failure by throwing; the benchmark is then skipped with its message.
void RunApart(benchmark::State& state, const std::function<Figures()>& work);

}  // namespace qh
