// FCL's boolean triangle-triangle test (double precision, as FCL ships it)
// on the same pairs as Quarn's.

#include "TrianglePairs.h"

#include <fcl/narrowphase/detail/traversal/collision/intersect.h>

#include <array>

namespace
{
    using namespace Quarn::Benchmarks;
    using FclTriangle = std::array<fcl::Vector3d, 3>;
    using FclPair = std::array<FclTriangle, 2>;

    // Copies the three vertices starting at index first (0 for the first triangle, 3 for the
    // second) into FCL's double-precision vectors; each float coordinate widens to double exactly.
    FclTriangle ToFcl(const PairVertices& vertices, const std::size_t first)
    {
        FclTriangle converted;
        for (std::size_t corner = 0; corner < 3; ++corner)
        {
            const Quarn::Vector3& vertex = vertices[first + corner];
            converted[corner] = fcl::Vector3d(vertex.x, vertex.y, vertex.z);
        }
        return converted;
    }

    const bool registered = [] {
        RegisterTriangleBenchmarks<FclPair>(
            "FCL", [](const PairVertices& vertices) { return FclPair{ToFcl(vertices, 0), ToFcl(vertices, 3)}; },
            [](const FclPair& pair) {
                // FCL takes the six vertices directly, so nothing is derived before the timer;
                // whatever planes or normals it needs are computed inside this call and timed.
                return fcl::detail::Intersect<double>::intersect_Triangle(pair[0][0], pair[0][1], pair[0][2],
                                                                          pair[1][0], pair[1][1], pair[1][2]);
            });
        return true;
    }();
}
