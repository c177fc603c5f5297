/*
 * Registers one benchmark per case and library for each workload. The lambda fetches the case only
 * when the benchmark runs, so building a case is never paid at registration. It skips the
 * benchmark with the case's reason when a mesh is missing. It calls the library's setup outside
 * the timing, so building shapes and hierarchies is not timed. The distance and single-ray
 * workloads compute their checksums in an untimed pass before the loop. The batch workload reports
 * the distances its last timed call wrote.
 */
#include "benchmarks/Collision/QueryWorkloads.h"

#include <vector>

namespace Quarn::Benchmarks
{
    namespace
    {
        // Every workload reports its times in microseconds.
        void Settings(benchmark::internal::Benchmark& settings)
        {
            settings.Unit(benchmark::kMicrosecond);
        }

        // The answers' checksums: the sum of the distances, and how many
        // rays hit or poses touch.
        void ReportRays(benchmark::State& state, const std::vector<float>& distances)
        {
            // Only non-negative distances count, because -1 marks a miss. For example, distances
            // {2.5, -1, 1.0} give 2 hits, a sum of 3.5 and 3 rays.
            double sum = 0.0;
            std::size_t hits = 0;
            for (const float distance : distances)
            {
                if (distance >= 0.0f)
                {
                    sum += distance;
                    ++hits;
                }
            }
            state.counters["hits"] = static_cast<double>(hits);
            state.counters["distance sum"] = sum;
            state.counters["rays"] = static_cast<double>(distances.size());
        }
    }

    void RegisterDistanceBenchmarks(const std::string& library, const DistanceSetup& setup)
    {
        for (const std::string& name : MeshCaseNames())
        {
            AddToRounds(
                "MeshDistance", name, library,
                [name, setup](benchmark::State& state) {
                    const MeshCase& meshCase = CachedMeshCase(name);
                    if (!meshCase.missing.empty())
                    {
                        state.SkipWithError(meshCase.missing.c_str());
                        return;
                    }
                    const DistanceRun run = setup(meshCase);
                    double sum = 0.0;
                    std::size_t touching = 0;
                    // One untimed pass over the poses gives the checksums. A distance of zero or
                    // less counts as touching, which matches the runs that clamp penetration to 0.
                    for (std::size_t pose = 0; pose < meshCase.poses.size(); ++pose)
                    {
                        const double distance = run(pose);
                        sum += distance;
                        touching += distance <= 0.0 ? 1 : 0;
                    }
                    for (auto _ : state)
                    {
                        for (std::size_t pose = 0; pose < meshCase.poses.size(); ++pose)
                        {
                            // DoNotOptimize keeps each answer alive, so the query cannot be
                            // dropped as unused.
                            benchmark::DoNotOptimize(run(pose));
                        }
                    }
                    state.counters["poses"] = static_cast<double>(meshCase.poses.size());
                    state.counters["touching"] = static_cast<double>(touching);
                    state.counters["distance sum"] = sum;
                },
                Settings);
        }
    }

    void RegisterRayBenchmarks(const std::string& library, const RaySetup& setup)
    {
        for (const std::string& name : RayCaseNames())
        {
            AddToRounds(
                "RayFirst", name, library,
                [name, setup](benchmark::State& state) {
                    const RayCase& rayCase = CachedRayCase(name);
                    if (!rayCase.missing.empty())
                    {
                        state.SkipWithError(rayCase.missing.c_str());
                        return;
                    }
                    const RayRun run = setup(rayCase);
                    std::vector<float> distances(rayCase.origins.size());
                    // The answers are gathered before the timing, so the loop below measures only
                    // the casts.
                    for (std::size_t ray = 0; ray < distances.size(); ++ray)
                    {
                        distances[ray] = run(ray);
                    }
                    for (auto _ : state)
                    {
                        for (std::size_t ray = 0; ray < distances.size(); ++ray)
                        {
                            benchmark::DoNotOptimize(run(ray));
                        }
                    }
                    ReportRays(state, distances);
                },
                Settings);
        }
    }

    void RegisterRayBatchBenchmarks(const std::string& library, const RayBatchSetup& setup)
    {
        for (const std::string& name : RayCaseNames())
        {
            AddToRounds(
                "RayBatch", name, library,
                [name, setup](benchmark::State& state) {
                    const RayCase& rayCase = CachedRayCase(name);
                    if (!rayCase.missing.empty())
                    {
                        state.SkipWithError(rayCase.missing.c_str());
                        return;
                    }
                    const RayBatch batch = setup(rayCase);
                    std::vector<float> distances(rayCase.origins.size());
                    for (auto _ : state)
                    {
                        // The timed calls fill the same buffer, and the checksum below is taken
                        // from whatever the last call left in it.
                        batch(distances.data());
                        benchmark::DoNotOptimize(distances.data());
                    }
                    ReportRays(state, distances);
                },
                Settings);
        }
    }
}
