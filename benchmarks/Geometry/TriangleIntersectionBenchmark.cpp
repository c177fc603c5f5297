// The boolean triangle-triangle test on fixed, seeded sets of pairs in four
// classes and a mix. Each iteration tests one pair, so the reported time is
// the time per test. Peer libraries, when installed, are timed on the same
// pairs by the other sources of this program.

#include "TrianglePairs.h"

#include <benchmark/benchmark.h>

namespace
{
    using namespace Quarn::Benchmarks;

    const bool registered = [] {
        RegisterTriangleBenchmarks<TrianglePair>(
            "Quarn", [](const TrianglePair& pair) { return pair; },
            [](const TrianglePair& pair) { return pair.first.TriangleIntersection(pair.second); });
        return true;
    }();
}

BENCHMARK_MAIN();
