#pragma once

// Fixed, seeded sets of triangle pairs in four classes, and a mix as the
// generator draws them, shared by the timings of Quarn's triangle test and
// of its peers so that every library sees exactly the same pairs.

#include "Quarn/Geometry/Triangle.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace Quarn::Benchmarks
{
    using Triangle3 = Triangle<Vector3>;

    enum class PairClass
    {
        PlaneSeparated,
        StraddlingButMissing,
        Intersecting,
        Coplanar,
        /// Pairs as the generator draws them, of every class, in the
        /// proportions it yields.
        Mix
    };

    constexpr std::array<PairClass, 5> ALL_PAIR_CLASSES = {PairClass::PlaneSeparated,
                                                           PairClass::StraddlingButMissing, PairClass::Intersecting,
                                                           PairClass::Coplanar, PairClass::Mix};

    constexpr std::size_t PAIRS_PER_CLASS = 1024;

    struct TrianglePair
    {
        Triangle3 first;
        Triangle3 second;
    };

    inline std::string PairClassName(const PairClass pairClass)
    {
        switch (pairClass)
        {
        case PairClass::PlaneSeparated:
            return "PlaneSeparated";
        case PairClass::StraddlingButMissing:
            return "StraddlingButMissing";
        case PairClass::Intersecting:
            return "Intersecting";
        case PairClass::Coplanar:
            return "Coplanar";
        case PairClass::Mix:
            return "Mix";
        }
        return "";
    }

    /// Draws random pairs until PAIRS_PER_CLASS of the wanted class have come
    /// up. The class is decided by where each triangle lies relative to the
    /// other's plane and by Quarn's test itself. The mix keeps every drawn
    /// pair and adds one coplanar pair in twenty, since coplanar pairs do
    /// occur between the faces of resting solids.
    inline std::vector<TrianglePair> MakePairs(const PairClass wanted)
    {
        std::mt19937 engine(1000u + static_cast<unsigned>(wanted));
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
            const bool coplanarTurn = wanted == PairClass::Mix && pairs.size() % 20 == 19;
            if (wanted == PairClass::Coplanar || coplanarTurn)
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
            case PairClass::Mix:
                keep = true;
                break;
            }
            if (keep)
            {
                pairs.push_back({first, second});
            }
        }
        return pairs;
    }

    /// Times test(pair) on the class's pairs in turn, one pair per
    /// iteration. Reports the share of the pairs that the test finds
    /// intersecting (counted once over all pairs, untimed) so that the
    /// libraries' answers can be compared.
    template <typename Pair, typename Test>
    void TimeTriangleTest(benchmark::State& state, const std::vector<Pair>& pairs, const Test& test)
    {
        std::size_t intersecting = 0;
        for (const Pair& pair : pairs)
        {
            intersecting += test(pair) ? 1 : 0;
        }
        std::size_t index = 0;
        for (auto _ : state)
        {
            const bool result = test(pairs[index]);
            benchmark::DoNotOptimize(result);
            index = index + 1 == pairs.size() ? 0 : index + 1;
        }
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
        state.counters["intersecting"] = static_cast<double>(intersecting) / static_cast<double>(pairs.size());
    }

    /// Registers one timing per pair class under "TriangleTriangle/<class>/<library>".
    template <typename Pair, typename Convert, typename Test>
    void RegisterTriangleBenchmarks(const std::string& library, const Convert& convert, const Test& test)
    {
        for (const PairClass pairClass : ALL_PAIR_CLASSES)
        {
            const std::string name = "TriangleTriangle/" + PairClassName(pairClass) + "/" + library;
            benchmark::RegisterBenchmark(name.c_str(), [pairClass, convert, test](benchmark::State& state) {
                std::vector<Pair> pairs;
                for (const TrianglePair& pair : MakePairs(pairClass))
                {
                    pairs.push_back(convert(pair));
                }
                TimeTriangleTest(state, pairs, test);
            });
        }
    }
}
