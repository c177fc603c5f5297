#pragma once

// The cases of the mesh-against-mesh workloads, shared by the timings of
// Quarn and of its peers so that every library answers the same queries on
// the same meshes at the same poses: each demo shape against itself near
// contact at 64 seeded poses, rob against env at 64 seeded random rigid
// poses, and the pair of gears at their recorded frames.

#include "benchmarks/Collision/RigidPlacement.h"
#include "benchmarks/Rounds.h"

#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Transformation.h"

#include "tests/Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quarn::Benchmarks
{
    using TriangleList = std::vector<Triangle<Vector3>>;

    /// Both meshes' placements at one pose: Quarn's model-to-world
    /// transformations and the same as rigid placements for the peers.
    struct PosedPair
    {
        Transformation placement;
        Transformation otherPlacement;
        RigidPlacement rigid;
        RigidPlacement otherRigid;
    };

    struct MeshCase
    {
        std::string name;
        /// Model space.
        TriangleList triangles;
        TriangleList otherTriangles;
        std::vector<PosedPair> poses;
        /// Why the case cannot run (its meshes were not found); empty when
        /// it can.
        std::string missing;
    };

    /// What a mesh query answers.
    enum class MeshQuery
    {
        /// Whether the meshes touch: workload "MeshMesh".
        Boolean,
        /// Every touching triangle pair and where it touches: workload
        /// "MeshContacts".
        AllContacts
    };

    /// The names of the cases, in table order.
    [[nodiscard]] std::vector<std::string> MeshCaseNames();

    /// The case of that name, made on first use and kept: finding the poses
    /// near contact takes longer than the timings, and every library and
    /// round reuses them.
    [[nodiscard]] const MeshCase& CachedMeshCase(const std::string& name);

    /// Times one library on a case: the benchmark loop answers every pose of
    /// the case once per iteration by run(pose), which runs one query and
    /// returns something of its result. Before the timing, count(pose) runs
    /// the same query once per pose and returns its answer, so that the
    /// libraries' answers can be compared: 1 or 0 for Boolean, the number of
    /// touching triangle pairs for AllContacts. Also reports the calls of
    /// the global operator new per query in the timed loop (Bullet's own
    /// allocator bypasses it).
    template <typename Run, typename Count>
    void TimeMeshPoses(benchmark::State& state, const MeshCase& meshCase, const MeshQuery query, const Run& run,
                       const Count& count)
    {
        std::size_t total = 0;
        for (std::size_t pose = 0; pose < meshCase.poses.size(); ++pose)
        {
            total += count(pose);
        }
        const std::size_t allocationsBefore = Testing::AllocationCount();
        for (auto _ : state)
        {
            for (std::size_t pose = 0; pose < meshCase.poses.size(); ++pose)
            {
                benchmark::DoNotOptimize(run(pose));
            }
        }
        const std::size_t allocations = Testing::AllocationCount() - allocationsBefore;
        const auto poses = static_cast<double>(meshCase.poses.size());
        state.counters[query == MeshQuery::Boolean ? "touching" : "contacts"] = static_cast<double>(total);
        state.counters["poses"] = poses;
        state.counters["allocations/query"] =
            static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * poses);
    }

    /// timing(state, meshCase, query) runs the benchmark loop of one case,
    /// usually through TimeMeshPoses.
    using MeshTiming = std::function<void(benchmark::State&, const MeshCase&, MeshQuery)>;

    /// Adds the library's timings of every case to the rounds, under
    /// "MeshMesh/<case>/<library>" for the Boolean query and
    /// "MeshContacts/<case>/<library>" for AllContacts. A case whose meshes
    /// are missing is skipped with the reason.
    void RegisterMeshBenchmarks(const std::string& library, const MeshTiming& timing);
}
