#pragma once

// Registration of the distance and ray workloads, shared by Quarn's timings
// and its peers': every library answers the same cases (MeshCases.h for
// distances, RayCases.h for rays) and reports a checksum of its answers, so
// the tables can show that they agree.

#include "benchmarks/Collision/MeshCases.h"
#include "benchmarks/Collision/RayCases.h"
#include "benchmarks/Rounds.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <string>

namespace Quarn::Benchmarks
{
    /// Times one library's distance over every pose of a case: run(pose)
    /// answers the distance of the meshes at that pose (0 when they touch).
    using DistanceRun = std::function<double(std::size_t pose)>;
    /// Makes a library's run for a case.
    using DistanceSetup = std::function<DistanceRun(const MeshCase&)>;

    /// Adds "MeshDistance/<case>/<library>" for every mesh case.
    void RegisterDistanceBenchmarks(const std::string& library, const DistanceSetup& setup);

    /// Times one library's first hits of every ray of a case: run(ray)
    /// answers the distance along it to the first hit, or -1 for a miss.
    using RayRun = std::function<float(std::size_t ray)>;
    using RaySetup = std::function<RayRun(const RayCase&)>;
    /// Casts every ray of a case in one call into hit distances (-1 for a
    /// miss).
    using RayBatch = std::function<void(float* distances)>;
    using RayBatchSetup = std::function<RayBatch(const RayCase&)>;

    /// Adds "RayFirst/<case>/<library>" for every ray case.
    void RegisterRayBenchmarks(const std::string& library, const RaySetup& setup);
    /// Adds "RayBatch/<case>/<library>" for every ray case.
    void RegisterRayBatchBenchmarks(const std::string& library, const RayBatchSetup& setup);
}
