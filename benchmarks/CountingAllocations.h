#pragma once

// Runs a benchmark's work and reports, beside the time, the heap allocations
// it makes per iteration (counted by the replaced global operator new of
// tests/Support/AllocationCounter, which the program must link).

#include "tests/Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace Quarn::Benchmarks
{
    /// Calls work once per iteration of state and sets the counter
    /// "allocations_per_iteration".
    template <typename Work>
    void RunCountingAllocations(benchmark::State& state, Work&& work)
    {
        const std::size_t before = Testing::AllocationCount();
        for (auto _ : state)
        {
            work();
        }
        const std::size_t allocations = Testing::AllocationCount() - before;
        state.counters["allocations_per_iteration"] =
            benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    }
}
