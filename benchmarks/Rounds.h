#pragma once

// Benchmarks timed in rounds with the libraries interleaved, so that a
// comparison of two libraries is made of timings taken close together in
// time: on a shared machine the load changes from minute to minute, and a
// ratio of two times measured minutes apart says more about the load than
// about the libraries. Every benchmark added here runs once per round; a
// round visits every case of a workload and, for each case, every library
// in turn, starting with a different library each round. The benchmark is
// named "<workload>/<case>/<library>/round:<r>", so that a ratio can be
// taken per round and its median and spread over the rounds reported
// (scripts/bench-tables.py).
//
// A program that uses this links benchmarks/RoundsMain.cpp as its main,
// which takes --rounds=<n> (default 1) besides Google Benchmark's flags.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace Quarn::Benchmarks
{
    /// Sets the settings of one benchmark (its unit, a fixed iteration
    /// count) once it is registered.
    using BenchmarkSettings = std::function<void(benchmark::internal::Benchmark&)>;

    /// Adds "<workload>/<caseName>/<library>" to every round. Workloads,
    /// cases and libraries run in the order in which they were first added.
    /// Call before main runs, from a static initialiser.
    void AddToRounds(const std::string& workload, const std::string& caseName, const std::string& library,
                     std::function<void(benchmark::State&)> run, BenchmarkSettings settings = {});
}
