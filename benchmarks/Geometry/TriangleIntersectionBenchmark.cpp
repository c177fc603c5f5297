// The boolean triangle-triangle test on fixed, seeded sets of pairs in five
// classes and a mix. Each iteration tests one pair, so the reported time is
// the time per test. Peer libraries, when installed, are timed on the same
// pairs by the other sources of this program.

#include "TrianglePairs.h"

#include <array>

namespace
{
    using namespace Quarn::Benchmarks;

    struct PairCorners
    {
        std::array<Quarn::Vector3, 3> first;
        std::array<Quarn::Vector3, 3> second;
    };

    const bool registered = [] {
        // From the six vertices, as the peers get them.
        RegisterTriangleBenchmarks<PairCorners>(
            "Quarn",
            [](const PairVertices& vertices) {
                return PairCorners{{vertices[0], vertices[1], vertices[2]}, {vertices[3], vertices[4], vertices[5]}};
            },
            [](const PairCorners& pair) { return Quarn::TrianglesTouch(pair.first, pair.second); });
        // The same test through two Triangle objects built inside the timer,
        // whose construction computes normals the test does not read.
        RegisterTriangleBenchmarks<PairVertices>(
            "Quarn-Triangle", [](const PairVertices& vertices) { return vertices; },
            [](const PairVertices& vertices) { return FirstOf(vertices).TriangleIntersection(SecondOf(vertices)); });
        return true;
    }();
}
