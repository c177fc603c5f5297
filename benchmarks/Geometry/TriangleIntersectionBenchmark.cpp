// The boolean triangle-triangle test on fixed, seeded sets of pairs in five
// classes and a mix. Each iteration tests one pair, so the reported time is
// the time per test. Peer libraries, when installed, are timed on the same
// pairs by the other sources of this program.

#include "TrianglePairs.h"

namespace
{
    using namespace Quarn::Benchmarks;

    struct PrebuiltPair
    {
        Triangle3 first;
        Triangle3 second;
    };

    const bool registered = [] {
        // From the six vertices, as the peers get them: building a Triangle
        // computes its normal, which the test needs, so it is timed.
        RegisterTriangleBenchmarks<PairVertices>(
            "Quarn", [](const PairVertices& vertices) { return vertices; },
            [](const PairVertices& vertices) { return FirstOf(vertices).TriangleIntersection(SecondOf(vertices)); });
        // Triangles built before the timer, normals included: not the peers'
        // work, shown only beside it.
        RegisterTriangleBenchmarks<PrebuiltPair>(
            "Quarn-prebuilt",
            [](const PairVertices& vertices) {
                return PrebuiltPair{FirstOf(vertices), SecondOf(vertices)};
            },
            [](const PrebuiltPair& pair) { return pair.first.TriangleIntersection(pair.second); });
        return true;
    }();
}
