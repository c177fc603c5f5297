// The collision manager alone, at sizes well past the demo's: one frame is
// every box recomputing its extent and being updated, then UpdateCollisions
// and TransmitCollisions, the boxes' resolvers only counting the pairs. The
// boxes (half sizes 5 to 15) move at the demo's speeds and density, so that
// the sorted lists change a little from frame to frame as the demo's do.

#include "benchmarks/Collision/CollisionWorkloads.h"
#include "benchmarks/Rounds.h"

#include "Quarn/Collision/CollisionManager.h"

#include "tests/Collision/TestBox.h"
#include "tests/Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;

    constexpr std::array<std::size_t, 3> MANAGER_COUNTS = {1000, 10000, 100000};

    // Frames run before the timing, so that every list the manager keeps
    // has grown to its steady size; their pairs are counted.
    constexpr std::size_t WARM_UP_FRAMES = 5;

    void ManagerFrames(benchmark::State& state, const std::size_t count)
    {
        MovingBoxes motion(count);
        std::size_t pairs = 0;
        std::vector<Testing::TestBox> boxes;
        // The manager keeps the boxes' addresses: no reallocation after this.
        boxes.reserve(count);
        CollisionManager manager;
        manager.StartAddRemoveBatch();
        for (std::size_t i = 0; i < count; ++i)
        {
            Testing::TestBox& box = boxes.emplace_back(motion.centers[i], motion.halfSizes[i]);
            box.onCollision = [&pairs](Testing::TestBox&, Collidable&) { ++pairs; };
            manager.Add(&box);
        }
        manager.FinishAddRemoveBatch();
        const auto frame = [&] {
            for (std::size_t i = 0; i < count; ++i)
            {
                boxes[i].MoveTo(motion.centers[i]);
                manager.Update(&boxes[i]);
            }
            manager.UpdateCollisions();
            manager.TransmitCollisions();
        };
        for (std::size_t i = 0; i < WARM_UP_FRAMES; ++i)
        {
            motion.Step();
            frame();
        }
        // The same frames for every build: an answer to compare.
        const std::size_t warmUpPairs = pairs;
        const std::size_t allocationsBefore = Testing::AllocationCount();
        for (auto _ : state)
        {
            state.PauseTiming();
            motion.Step();
            state.ResumeTiming();
            frame();
        }
        const std::size_t allocations = Testing::AllocationCount() - allocationsBefore;
        const auto frames = static_cast<double>(state.iterations());
        state.counters["warm-up pairs"] = static_cast<double>(warmUpPairs);
        state.counters["allocations/frame"] = static_cast<double>(allocations) / frames;
    }

    const bool managerRegistered = [] {
        for (const std::size_t count : MANAGER_COUNTS)
        {
            AddToRounds(
                "Manager", std::to_string(count), "Quarn",
                [count](benchmark::State& state) { ManagerFrames(state, count); },
                [](benchmark::internal::Benchmark& settings) { settings.Unit(benchmark::kMicrosecond); });
        }
        return true;
    }();
}
