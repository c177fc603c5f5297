#pragma once

// The inputs of the broad-phase workload, shared by the timings of Quarn and
// of its peers so that every library does the same job on the same data:
// boxes moving at the demo's density.

#include "benchmarks/Rounds.h"

#include "Quarn/Math/Vector3.h"

#include "tests/Support/AllocationCounter.h"
#include "tests/Support/SeededVectors.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace Quarn::Benchmarks
{
    /// Cubes of the demo's sizes and speeds at its density (100 solids in a
    /// box of edge 260), bouncing off the walls, moved one 60 Hz frame per
    /// Step.
    class MovingBoxes
    {
    public:
        explicit MovingBoxes(const std::size_t count)
            : halfEdge(130.0f * std::cbrt(static_cast<float>(count) / 100.0f))
        {
            std::mt19937 engine(1234u);
            std::uniform_real_distribution<float> position(-halfEdge, halfEdge);
            std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
            std::uniform_real_distribution<float> speedOf(10.0f, 20.0f);
            std::uniform_real_distribution<float> halfSizeOf(5.0f, 15.0f);
            for (std::size_t i = 0; i < count; ++i)
            {
                centers.push_back(Testing::DrawVector3(engine, position));
                const Vector3 direction = Testing::DrawVector3(engine, unit).normVector();
                const float speed = speedOf(engine);
                halfSizes.push_back(halfSizeOf(engine));
                velocities.push_back(direction * speed);
            }
        }

        void Step()
        {
            const float dt = 1.0f / 60.0f;
            for (std::size_t i = 0; i < centers.size(); ++i)
            {
                centers[i] = centers[i] + velocities[i] * dt;
                for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
                {
                    if (std::abs(centers[i][axis]) > halfEdge)
                    {
                        velocities[i][axis] = -velocities[i][axis];
                    }
                }
            }
        }

        /// Whether the cubes of boxes i and j overlap (touching counts).
        [[nodiscard]] bool Overlap(const std::size_t i, const std::size_t j) const
        {
            const float reach = halfSizes[i] + halfSizes[j];
            return std::abs(centers[i].x - centers[j].x) <= reach && std::abs(centers[i].y - centers[j].y) <= reach &&
                   std::abs(centers[i].z - centers[j].z) <= reach;
        }

        /// Half the edge of the cube inside which the centres stay (to
        /// within one frame's motion).
        [[nodiscard]] float HalfEdge() const
        {
            return halfEdge;
        }

        [[nodiscard]] std::size_t Count() const
        {
            return centers.size();
        }

        std::vector<Vector3> centers;
        std::vector<float> halfSizes;

    private:
        float halfEdge;
        std::vector<Vector3> velocities;
    };

    constexpr std::array<std::size_t, 3> BROAD_PHASE_COUNTS = {100, 1000, 10000};

    /// The frames before timing whose pairs are counted, so that the
    /// libraries' counts can be compared.
    constexpr std::size_t COUNTED_FRAMES = 10;

    /// Adds one timing per box count to the rounds, under
    /// "BroadPhase/<count>/<library>". makeFrame(boxes) sets a library up on
    /// the boxes and returns its frame: a callable that takes the boxes' new
    /// positions, finds the overlapping pairs and returns how many it found.
    /// The allocations counted are calls of the global operator new;
    /// Bullet's own allocator bypasses it.
    template <typename MakeFrame>
    void RegisterBroadPhaseBenchmarks(const std::string& library, const MakeFrame& makeFrame)
    {
        for (const std::size_t count : BROAD_PHASE_COUNTS)
        {
            AddToRounds(
                "BroadPhase", std::to_string(count), library,
                [count, makeFrame](benchmark::State& state) {
                    MovingBoxes boxes(count);
                    auto frame = makeFrame(boxes);
                    std::size_t pairs = 0;
                    for (std::size_t i = 0; i < COUNTED_FRAMES; ++i)
                    {
                        boxes.Step();
                        pairs += frame();
                    }
                    const std::size_t allocationsBefore = Testing::AllocationCount();
                    for (auto _ : state)
                    {
                        boxes.Step();
                        benchmark::DoNotOptimize(frame());
                    }
                    const std::size_t allocations = Testing::AllocationCount() - allocationsBefore;
                    state.counters["pairs"] = static_cast<double>(pairs);
                    state.counters["allocations/frame"] =
                        static_cast<double>(allocations) / static_cast<double>(state.iterations());
                },
                [](benchmark::internal::Benchmark& settings) { settings.Unit(benchmark::kMicrosecond); });
        }
    }
}
