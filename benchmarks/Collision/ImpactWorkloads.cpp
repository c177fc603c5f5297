/*
 * Registers the time-of-impact benchmark for every mesh case and one library, and counts a case's
 * motions between consecutive poses. Each registered benchmark fetches the cached case and skips
 * with the case's message if it is missing. Otherwise it builds the library's run once. It answers
 * every motion once, untimed, to record how many touch and the sum of their contact times. Then
 * each timed iteration answers all motions again.
 */
#include "benchmarks/Collision/ImpactWorkloads.h"

#include "benchmarks/Rounds.h"

#include <benchmark/benchmark.h>

namespace Quarn::Benchmarks
{
    std::size_t MotionCount(const MeshCase& meshCase)
    {
        // Zero poses give zero motions rather than wrapping the unsigned subtraction; a single
        // pose also gives zero.
        return meshCase.poses.empty() ? 0 : meshCase.poses.size() - 1;
    }

    void RegisterImpactBenchmarks(const std::string& library, const ImpactSetup& setup)
    {
        for (const std::string& name : MeshCaseNames())
        {
            AddToRounds(
                "TimeOfImpact", name, library,
                [name, setup](benchmark::State& state) {
                    const MeshCase& meshCase = CachedMeshCase(name);
                    if (!meshCase.missing.empty())
                    {
                        state.SkipWithError(meshCase.missing.c_str());
                        return;
                    }
                    const ImpactRun run = setup(meshCase);
                    const std::size_t motions = MotionCount(meshCase);
                    // This untimed pass yields counters that can be compared across libraries on
                    // the same case, since every run answers the same motions.
                    double timeSum = 0.0;
                    std::size_t contacts = 0;
                    for (std::size_t motion = 0; motion < motions; ++motion)
                    {
                        const double time = run(motion);
                        if (time >= 0.0)
                        {
                            timeSum += time;
                            ++contacts;
                        }
                    }
                    for (auto _ : state)
                    {
                        for (std::size_t motion = 0; motion < motions; ++motion)
                        {
                            // DoNotOptimize keeps each answer alive, so the call cannot be dropped
                            // even though its result is unused inside the timed loop.
                            benchmark::DoNotOptimize(run(motion));
                        }
                    }
                    state.counters["motions"] = static_cast<double>(motions);
                    state.counters["contacts"] = static_cast<double>(contacts);
                    state.counters["time sum"] = timeSum;
                },
                [](benchmark::internal::Benchmark& settings) { settings.Unit(benchmark::kMicrosecond); });
        }
    }
}
