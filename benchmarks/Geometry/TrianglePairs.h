#pragma once

// Fixed, seeded sets of triangle pairs in five classes, and a mix as the
// generator draws them, shared by the timings of Quarn's triangle test and
// of its peers so that every library sees exactly the same pairs. Every
// library gets the six vertices of a pair and computes what it needs from
// them (planes, normals) inside the timed work.

#include "benchmarks/Rounds.h"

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
        /// In one plane of general direction: the vertices of the second
        /// triangle are affine combinations of the first one's, so they lie
        /// in its plane only up to rounding, and the libraries' tolerances
        /// decide differently.
        Coplanar,
        /// Exactly in the plane z = 0, apart or overlapping by a clear
        /// margin: every library should give the same answers.
        CoplanarExact,
        /// Pairs as the generator draws them, of every class, in the
        /// proportions it yields.
        Mix
    };

    constexpr std::array<PairClass, 6> ALL_PAIR_CLASSES = {
        PairClass::PlaneSeparated, PairClass::StraddlingButMissing, PairClass::Intersecting,
        PairClass::Coplanar,       PairClass::CoplanarExact,        PairClass::Mix};

    constexpr std::size_t PAIRS_PER_CLASS = 1024;

    /// The six vertices of a pair: the first triangle's, then the second's.
    using PairVertices = std::array<Vector3, 6>;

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
        case PairClass::CoplanarExact:
            return "CoplanarExact";
        case PairClass::Mix:
            return "Mix";
        }
        return "";
    }

    inline Triangle3 FirstOf(const PairVertices& pair)
    {
        return Triangle3(pair[0], pair[1], pair[2]);
    }

    inline Triangle3 SecondOf(const PairVertices& pair)
    {
        return Triangle3(pair[3], pair[4], pair[5]);
    }

    /// The triangle scaled by factor about its centroid.
    inline Triangle3 ScaledAboutCentroid(const Triangle3& triangle, const float factor)
    {
        const Vector3 centroid = (triangle[0] + triangle[1] + triangle[2]) * (1.0f / 3.0f);
        const auto scaled = [&](const std::size_t corner) { return centroid + (triangle[corner] - centroid) * factor; };
        return Triangle3(scaled(0), scaled(1), scaled(2));
    }

    /// Draws random pairs until PAIRS_PER_CLASS of the wanted class have come
    /// up. The class is decided by where each triangle lies relative to the
    /// other's plane and by Quarn's test itself. The mix keeps every drawn
    /// pair and adds one coplanar pair in twenty, since coplanar pairs do
    /// occur between the faces of resting solids.
    inline std::vector<PairVertices> MakePairs(const PairClass wanted)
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
        const auto flatVertex = [&](const Vector3& shift) {
            const float x = coordinate(engine);
            const float y = coordinate(engine);
            return Vector3(x + shift.x, y + shift.y, 0.0f);
        };
        std::vector<PairVertices> pairs;
        pairs.reserve(PAIRS_PER_CLASS);
        const auto keep = [&pairs](const Triangle3& first, const Triangle3& second) {
            pairs.push_back({first[0], first[1], first[2], second[0], second[1], second[2]});
        };
        while (pairs.size() < PAIRS_PER_CLASS)
        {
            const float shiftX = offset(engine);
            const float shiftY = offset(engine);
            const float shiftZ = offset(engine);
            const Vector3 shift(shiftX, shiftY, shiftZ);
            if (wanted == PairClass::CoplanarExact)
            {
                const Vector3 origin;
                const Triangle3 first(flatVertex(origin), flatVertex(origin), flatVertex(origin));
                const Triangle3 second(flatVertex(shift), flatVertex(shift), flatVertex(shift));
                // A clear answer: the same for the second triangle shrunk and
                // grown by a tenth about its centroid, so that no library's
                // tolerance at the boundary decides it.
                const bool answer = first.TriangleIntersection(second);
                const bool clear = first.TriangleIntersection(ScaledAboutCentroid(second, 0.9f)) == answer &&
                                   first.TriangleIntersection(ScaledAboutCentroid(second, 1.1f)) == answer;
                if (first.Normal().norm() > 0.1f && second.Normal().norm() > 0.1f && clear)
                {
                    keep(first, second);
                }
                continue;
            }
            const Triangle3 first(randomVertex(), randomVertex(), randomVertex());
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
                    keep(first, second);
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
            bool wantedClass = false;
            switch (wanted)
            {
            case PairClass::PlaneSeparated:
                wantedClass = separated;
                break;
            case PairClass::StraddlingButMissing:
                wantedClass = straddling && !first.TriangleIntersection(second);
                break;
            case PairClass::Intersecting:
                wantedClass = straddling && first.TriangleIntersection(second);
                break;
            case PairClass::Coplanar:
            case PairClass::CoplanarExact:
                break;
            case PairClass::Mix:
                wantedClass = true;
                break;
            }
            if (wantedClass)
            {
                keep(first, second);
            }
        }
        return pairs;
    }

    /// Times test(pair) on the class's pairs in turn, one pair per
    /// iteration. Reports, counted once over all pairs and untimed, the share
    /// of the pairs that the test finds intersecting and the number of pairs
    /// on which it differs from Quarn's answer (quarnAnswers), so that the
    /// libraries' answers can be compared pair by pair.
    template <typename Pair, typename Test>
    void TimeTriangleTest(benchmark::State& state, const std::vector<Pair>& pairs,
                          const std::vector<bool>& quarnAnswers, const Test& test)
    {
        std::size_t intersecting = 0;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < pairs.size(); ++i)
        {
            const bool answer = test(pairs[i]);
            intersecting += answer ? 1 : 0;
            differing += answer != quarnAnswers[i] ? 1 : 0;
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
        state.counters["differing"] = static_cast<double>(differing);
    }

    /// Adds one timing per pair class under "TriangleTriangle/<class>/<library>"
    /// to the rounds. convert(vertices) gives the library's own form of a
    /// pair, made before the timer: the representation (Quarn's float
    /// vectors, FCL's double vectors, Bullet's triangles of vertices), never
    /// anything derived from the vertices. test(converted) answers the pair.
    template <typename Pair, typename Convert, typename Test>
    void RegisterTriangleBenchmarks(const std::string& library, const Convert& convert, const Test& test)
    {
        for (const PairClass pairClass : ALL_PAIR_CLASSES)
        {
            AddToRounds("TriangleTriangle", PairClassName(pairClass), library,
                        [pairClass, convert, test](benchmark::State& state) {
                            std::vector<Pair> pairs;
                            std::vector<bool> quarnAnswers;
                            for (const PairVertices& vertices : MakePairs(pairClass))
                            {
                                pairs.push_back(convert(vertices));
                                quarnAnswers.push_back(FirstOf(vertices).TriangleIntersection(SecondOf(vertices)));
                            }
                            TimeTriangleTest(state, pairs, quarnAnswers, test);
                        });
        }
    }
}
