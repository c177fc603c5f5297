#pragma once

// Registration of the time-of-impact workload, shared by Quarn's timing and
// FCL's: both meshes of a mesh case (MeshCases.h) move from one pose of the
// case to the next, their positions linearly and their rotations at a
// constant rate about their model origins, and every library answers when
// they first touch on the way.

#include "benchmarks/Collision/MeshCases.h"

#include <cstddef>
#include <functional>
#include <string>

namespace Quarn::Benchmarks
{
    /// Times one library's time of impact over the motions of a case:
    /// run(motion) answers the first time in [0, 1] at which the meshes
    /// touch while both move from pose motion to pose motion + 1, or -1
    /// when they do not touch.
    using ImpactRun = std::function<double(std::size_t motion)>;
    /// Makes a library's run for a case.
    using ImpactSetup = std::function<ImpactRun(const MeshCase&)>;

    /// The number of motions of a case: one between each two poses in turn.
    [[nodiscard]] std::size_t MotionCount(const MeshCase& meshCase);

    /// Adds "TimeOfImpact/<case>/<library>" for every mesh case.
    void RegisterImpactBenchmarks(const std::string& library, const ImpactSetup& setup);
}
