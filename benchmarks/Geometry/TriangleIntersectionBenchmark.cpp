// The boolean triangle-triangle test on fixed, seeded sets of pairs in four
// classes. Each iteration tests one pair, so the reported time is the time
// per test.

#include "Quarn/Geometry/Triangle.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
    using Quarn::Triangle;
    using Quarn::TrianglePlaneRelation;
    using Quarn::Vector3;
    using Triangle3 = Triangle<Vector3>;

    enum class PairClass
    {
        PlaneSeparated,
        StraddlingButMissing,
        Intersecting,
        Coplanar
    };

    constexpr std::size_t PAIRS_PER_CLASS = 1024;

    struct TrianglePair
    {
        Triangle3 first;
        Triangle3 second;
    };

    // Draws random pairs until one of the wanted class comes up. The class
    // is decided by where each triangle lies relative to the other's plane
    // and by the test itself.
    std::vector<TrianglePair> MakePairs(const PairClass wanted, const unsigned seed)
    {
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
        std::uniform_real_distribution<float> offset(-1.5f, 1.5f);
        // Drawn into locals first: the order in which a constructor's
        // arguments are evaluated is unspecified.
        const auto randomVertex = [&] {
            const float x = coordinate(engine);
            const float y = coordinate(engine);
            const float z = coordinate(engine);
            return Vector3(x, y, z);
        };
        std::vector<TrianglePair> pairs;
        pairs.reserve(PAIRS_PER_CLASS);
        while (pairs.size() < PAIRS_PER_CLASS)
        {
            const Triangle3 first(randomVertex(), randomVertex(), randomVertex());
            const float shiftX = offset(engine);
            const float shiftY = offset(engine);
            const float shiftZ = offset(engine);
            const Vector3 shift(shiftX, shiftY, shiftZ);
            if (wanted == PairClass::Coplanar)
            {
                // A second triangle in the first one's plane: its vertices are
                // affine combinations of the first one's (weights summing to 1).
                const auto inPlane = [&] {
                    const float u = 1.5f * coordinate(engine);
                    const float v = 1.5f * coordinate(engine);
                    return first[0] + u * (first[1] - first[0]) + v * (first[2] - first[0]);
                };
                const Triangle3 second(inPlane(), inPlane(), inPlane());
                if (first.Normal().norm() > 0.1f &&
                    first.GetPlane().triangleIntersectionTest(second) == TrianglePlaneRelation::Coplanar)
                {
                    pairs.push_back({first, second});
                }
                continue;
            }
            const Triangle3 second(randomVertex() + shift, randomVertex() + shift, randomVertex() + shift);
            const TrianglePlaneRelation secondSide = first.GetPlane().triangleIntersectionTest(second);
            const TrianglePlaneRelation firstSide = second.GetPlane().triangleIntersectionTest(first);
            const bool straddling =
                secondSide == TrianglePlaneRelation::Straddles && firstSide == TrianglePlaneRelation::Straddles;
            const bool separated = secondSide == TrianglePlaneRelation::PositiveSide ||
                                   secondSide == TrianglePlaneRelation::NegativeSide;
            bool keep = false;
            switch (wanted)
            {
            case PairClass::PlaneSeparated:
                keep = separated;
                break;
            case PairClass::StraddlingButMissing:
                keep = straddling && !first.TriangleIntersection(second);
                break;
            case PairClass::Intersecting:
                keep = straddling && first.TriangleIntersection(second);
                break;
            case PairClass::Coplanar:
                break;
            }
            if (keep)
            {
                pairs.push_back({first, second});
            }
        }
        return pairs;
    }

    void TriangleIntersection(benchmark::State& state, const PairClass pairClass)
    {
        const std::vector<TrianglePair> pairs = MakePairs(pairClass, 1000u + static_cast<unsigned>(pairClass));
        std::size_t index = 0;
        std::size_t intersecting = 0;
        for (auto _ : state)
        {
            const TrianglePair& pair = pairs[index];
            const bool result = pair.first.TriangleIntersection(pair.second);
            benchmark::DoNotOptimize(result);
            intersecting += result ? 1 : 0;
            index = (index + 1) % pairs.size();
        }
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
        state.counters["intersecting"] =
            benchmark::Counter(static_cast<double>(intersecting), benchmark::Counter::kAvgIterations);
    }

    BENCHMARK_CAPTURE(TriangleIntersection, PlaneSeparated, PairClass::PlaneSeparated);
    BENCHMARK_CAPTURE(TriangleIntersection, StraddlingButMissing, PairClass::StraddlingButMissing);
    BENCHMARK_CAPTURE(TriangleIntersection, Intersecting, PairClass::Intersecting);
    BENCHMARK_CAPTURE(TriangleIntersection, Coplanar, PairClass::Coplanar);
}

BENCHMARK_MAIN();
