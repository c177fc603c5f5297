// The main of the benchmark programs timed in rounds (see Rounds.h): reads
// --rounds=<n>, registers every added benchmark once per round in the
// interleaved order, then runs Google Benchmark as BENCHMARK_MAIN would.

#include "benchmarks/Rounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace Quarn::Benchmarks
{
    namespace
    {
        // One library's benchmark for one case: the library name used in the benchmark name, the
        // function that times it, and optional settings applied once it is registered.
        struct Added
        {
            std::string library;
            std::function<void(benchmark::State&)> run;
            BenchmarkSettings settings;
        };

        // The libraries are kept in the order they were added; RegisterRounds rotates through this
        // vector by index.
        struct Case
        {
            std::string name;
            std::vector<Added> libraries;
        };

        // A workload's cases, kept in the order in which each case name was first added.
        struct Workload
        {
            std::string name;
            std::vector<Case> cases;
        };

        // Made on first use: the static initialisers of the programs'
        // sources add to it in an unspecified order.
        std::vector<Workload>& Workloads()
        {
            static std::vector<Workload> workloads;
            return workloads;
        }

        // Returns the item named name, appending a default-constructed one with that name when
        // none exists, so repeated names share one entry and first-seen order is kept.
        template <typename Items>
        auto& FindOrAdd(Items& items, const std::string& name)
        {
            const auto found =
                std::find_if(items.begin(), items.end(), [&name](const auto& item) { return item.name == name; });
            if (found != items.end())
            {
                return *found;
            }
            items.emplace_back();
            items.back().name = name;
            return items.back();
        }

        void RegisterRounds(const std::size_t rounds)
        {
            // Rounds are numbered from 1, matching the "round:<r>" suffix.
            for (std::size_t round = 1; round <= rounds; ++round)
            {
                for (const Workload& workload : Workloads())
                {
                    for (const Case& timedCase : workload.cases)
                    {
                        // count is never 0: a case only comes into being in AddToRounds, which
                        // pushes a library into it straight away, so the modulo below is defined.
                        const std::size_t count = timedCase.libraries.size();
                        // Example with libraries A, B, C: index (turn + round - 1) % 3 gives A B C
                        // in round 1, B C A in round 2 and C A B in round 3.
                        for (std::size_t turn = 0; turn < count; ++turn)
                        {
                            // Each round starts one library further on, so
                            // that none is always timed first or last.
                            const Added& added = timedCase.libraries[(turn + round - 1) % count];
                            const std::string name = workload.name + "/" + timedCase.name + "/" + added.library +
                                                     "/round:" + std::to_string(round);
                            benchmark::internal::Benchmark* const registered =
                                benchmark::RegisterBenchmark(name.c_str(), added.run);
                            // Settings are applied to every round's registration, so each copy of
                            // a benchmark gets the same unit or iteration count.
                            if (added.settings)
                            {
                                added.settings(*registered);
                            }
                        }
                    }
                }
            }
        }

        // Takes --rounds=<n> out of the arguments; 0 when it is malformed.
        std::size_t TakeRounds(int& argc, char** argv)
        {
            const std::string flag = "--rounds=";
            std::size_t rounds = 1;
            int kept = 0;
            for (int i = 0; i < argc; ++i)
            {
                const std::string argument = argv[i];
                // rfind(flag, 0) == 0 tests that the argument starts with the flag; a later
                // --rounds overrides an earlier one, and every one is dropped from argv.
                if (argument.rfind(flag, 0) == 0)
                {
                    char* end = nullptr;
                    const unsigned long value = std::strtoul(argument.c_str() + flag.size(), &end, 10);
                    // strtoul must consume everything after the flag: "--rounds=3x" stops at 'x'
                    // and "--rounds=" converts to 0, and both yield 0.
                    rounds = *end == '\0' ? static_cast<std::size_t>(value) : 0;
                    continue;
                }
                // Kept arguments are compacted toward the front in their order, the program name
                // at index 0 included.
                argv[kept++] = argv[i];
            }
            argc = kept;
            return rounds;
        }
    }

    void AddToRounds(const std::string& workload, const std::string& caseName, const std::string& library,
                     std::function<void(benchmark::State&)> run, BenchmarkSettings settings)
    {
        // Finds or creates the workload, then the case within it, so a workload or case first seen
        // in one source keeps its position when other sources add libraries to it.
        Case& timedCase = FindOrAdd(FindOrAdd(Workloads(), workload).cases, caseName);
        timedCase.libraries.push_back({library, std::move(run), std::move(settings)});
    }
}

int main(int argc, char** argv)
{
    // --rounds is removed before Google Benchmark parses the arguments, so it is not reported as
    // unrecognised; a bad value exits with 2, unknown flags with 1.
    const std::size_t rounds = Quarn::Benchmarks::TakeRounds(argc, argv);
    if (rounds == 0)
    {
        std::cerr << "--rounds needs a whole number of at least 1\n";
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    // By now every static initialiser has run its AddToRounds, so all workloads are known before
    // the rounds are laid out.
    Quarn::Benchmarks::RegisterRounds(rounds);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
