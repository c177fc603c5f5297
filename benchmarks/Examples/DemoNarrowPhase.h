#pragma once

// The demo's narrow phase on the mesh cases (the demo's shapes near contact
// and the real meshes), beside a peer asked for one contact on the same
// poses: "DemoNarrowPhase/<case>/<library>".

#include "benchmarks/Collision/MeshCases.h"
#include "benchmarks/Rounds.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace Quarn::Benchmarks
{
    /// timing(state, meshCase) runs the benchmark loop of one case through
    /// TimeMeshPoses with the Boolean query: one query per pose, counting the
    /// poses found touching.
    using NarrowPhaseTiming = std::function<void(benchmark::State&, const MeshCase&)>;

    inline void RegisterDemoNarrowPhase(const std::string& library, const NarrowPhaseTiming& timing)
    {
        for (const std::string& name : MeshCaseNames())
        {
            AddToRounds(
                "DemoNarrowPhase", name, library,
                [name, timing](benchmark::State& state) {
                    const MeshCase& meshCase = CachedMeshCase(name);
                    if (!meshCase.missing.empty())
                    {
                        state.SkipWithError(meshCase.missing.c_str());
                        return;
                    }
                    timing(state, meshCase);
                },
                [](benchmark::internal::Benchmark& settings) { settings.Unit(benchmark::kMicrosecond); });
        }
    }
}
