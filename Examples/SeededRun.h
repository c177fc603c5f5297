#pragma once

#include "Examples/CollisionWorld.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace Quarn::Examples
{
    /// A world whose cool-down reads a clock that advances only with the
    /// frames, so that a run depends on nothing but the seed and the sizes:
    /// the same run with every compiler, standard library and platform.
    struct SimulatedRun
    {
        /// One frame at 60 frames a second.
        static constexpr double FRAME_TIME = 1.0 / 60.0;
        static constexpr std::chrono::nanoseconds FRAME_DURATION{16'666'667};

        CollidableMesh::TimePoint now{std::chrono::seconds(1'000'000)};
        CollisionWorld world;

        explicit SimulatedRun(std::uint32_t seed, std::size_t numberOfSolids = CollisionWorld::NUMBER_OF_SOLIDS,
                              float boxHalfSize = CollisionWorld::BOX_HALF_SIZE);
        SimulatedRun(const SimulatedRun&) = delete;
        SimulatedRun& operator=(const SimulatedRun&) = delete;

        /// Advances the clock by one frame and steps the world.
        void Step();
    };

    /// FNV-1a over the exact bits of every solid's placement and motion.
    [[nodiscard]] std::uint64_t HashOf(const CollisionWorld& world);
    /// The responses so far, each counted once, though both solids of a
    /// pair take part in it.
    [[nodiscard]] std::uint64_t TotalResponses(const CollisionWorld& world);
}
