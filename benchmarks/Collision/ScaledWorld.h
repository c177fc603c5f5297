#pragma once

// A headless world of N solids at the demo's density, built for the scaling
// workload from the library alone: a fifth of each of the demo's five
// shapes, scales 5 to 15, speeds 10 to 20 per second, spins of 1 to 3
// radians per second, in a box of half edge 130 x (N / 100)^(1/3), so that
// 100 solids fill it as the demo's fill its box of half edge 130. A step is
// the demo's: turn at the walls, move, sweep and prune, then for each pair
// out of its cool-down the first touching triangle pair and the impulse
// response, and a 0.5 s cool-down for the pair.

#include "benchmarks/Collision/RecordedSolids.h"

#include "Quarn/Collision/Collidable.h"
#include "Quarn/Collision/CollisionManager.h"
#include "Quarn/Collision/CollisionResponse.h"
#include "Quarn/Collision/MeshQuery.h"
#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Collision/Solid.h"
#include "Quarn/Math/Moveable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quarn::Benchmarks
{
    class ScaledWorld
    {
    public:
        static constexpr double FRAME_TIME = 1.0 / 60.0;
        /// 0.5 s of 60 Hz frames.
        static constexpr std::uint64_t COOL_DOWN_FRAMES = 30;

        /// The world of count solids drawn from seed.
        ScaledWorld(std::size_t count, std::uint32_t seed);
        ScaledWorld(const ScaledWorld&) = delete;
        ScaledWorld& operator=(const ScaledWorld&) = delete;
        ~ScaledWorld();

        /// One 60 Hz frame: motion, broad phase, narrow phase and response.
        void Step();

        /// The solids' poses after each of frames steps of a fresh world of
        /// count solids drawn from seed.
        [[nodiscard]] static RecordedSolids Record(std::size_t count, std::uint32_t seed, std::size_t frames);

        /// Pairs that have responded so far.
        [[nodiscard]] std::uint64_t Responses() const;
        /// The translation of every solid.
        [[nodiscard]] std::vector<Vector3> Translations() const;

    private:
        class Solid;

        void MoveSolids();

        std::vector<std::vector<Triangle<Vector3>>> shapeTriangles;
        std::vector<std::shared_ptr<const MeshShape>> shapes;
        std::vector<std::pair<Vector3, float>> spheres;
        std::vector<std::unique_ptr<Solid>> solids;
        CollisionManager manager;
        MeshQueryContext context;
        float halfEdge;
        std::uint64_t frame = 0;
        std::uint64_t responses = 0;
    };

    /// A size of the scaling workload and the frames each timing runs:
    /// fewer for the larger worlds, whose frames take longer.
    struct ScalingRun
    {
        std::size_t solids;
        std::size_t frames;
    };

    constexpr std::array<ScalingRun, 4> SCALING_RUNS = {{{100, 600}, {1000, 200}, {10000, 60}, {100000, 10}}};
    constexpr std::uint32_t SCALING_SEED = 2026;

    /// The recording of the run's world, made on first use and kept for
    /// every library and round.
    [[nodiscard]] const RecordedSolids& CachedScalingRecording(const ScalingRun& run);

    /// Adds the library's detection on every run's recording to the rounds,
    /// under "Scaling/<solids>/<library>".
    void RegisterScalingDetection(const std::string& library, const DetectionTiming& timing);
}
