// One frame of the demo's 100-solid world at 60 frames per second, seeded,
// with the cool-down reading a clock that advances with the frames: the
// whole step, and the time and allocations of each of its stages; and the
// detection alone on the frames' recorded poses, which the peer libraries,
// when installed, do in the other sources of this program. Also the demo's
// world at the sizes of the scaling workload: the median of its whole
// steps in steady state, after a warm-up, with the heap it holds per solid;
// and the detection alone on its recorded poses from the start, beside the
// peers.

#include "DemoRecording.h"

#include "benchmarks/Collision/DetectionQuarn.h"
#include "benchmarks/Collision/ScaledWorld.h"

#include "Quarn/Collision/CollisionResponse.h"
#include "Quarn/Geometry/Sphere.h"
#include "tests/Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;
    using Examples::CollidableMesh;
    using Examples::CollisionWorld;

    std::uint64_t TotalResponses(const CollisionWorld& world)
    {
        std::uint64_t participations = 0;
        for (const CollidableMesh& solid : world.GetSolids())
        {
            participations += solid.GetResponseCount();
        }
        return participations / 2;
    }

    void SimulationStep(benchmark::State& state)
    {
        SimulatedWorld simulated;
        for (auto _ : state)
        {
            simulated.Step();
        }
        state.counters["responses/step"] = benchmark::Counter(static_cast<double>(TotalResponses(simulated.world)),
                                                              benchmark::Counter::kAvgIterations);
    }
    BENCHMARK(SimulationStep)->Unit(benchmark::kMicrosecond);

    // Detection only on the recorded frames, beside the peers.
    const bool detectionRegistered = [] {
        RegisterDemoDetection("Quarn", [](benchmark::State& state, const RecordedSolids& recording) {
            TimeQuarnDetection(state, recording);
        });
        return true;
    }();

    // The demo's real step over the recorded frames: motion, detection of
    // the pairs out of their cool-down, response. Not the peers' work; its
    // answer is the pairs that responded per frame.
    void DemoStep(benchmark::State& state, const RecordedSolids& recording)
    {
        SimulatedWorld simulated;
        for (auto _ : state)
        {
            simulated.Step();
        }
        const std::vector<CollidableMesh>& solids = simulated.world.GetSolids();
        for (std::size_t i = 0; i < solids.size(); ++i)
        {
            if (!solids[i].CurrentTranslation().PreciselyEqualTo(recording.rigid.back()[i].translation))
            {
                state.SkipWithError("the world did not repeat the recorded frames");
                return;
            }
        }
        state.counters["responses/step"] = static_cast<double>(TotalResponses(simulated.world)) /
                                           static_cast<double>(DEMO_STEPS);
    }

    const bool demoStepRegistered = [] {
        RegisterDemoDetection("Quarn-whole-step", DemoStep);
        return true;
    }();

    // The heap in use: malloc's chunks, their overhead included, and its
    // separately mapped blocks. Unlike the resident size it does not depend
    // on what earlier benchmarks freed and left to be reused.
    std::size_t HeapInUse()
    {
        const struct mallinfo2 heap = mallinfo2();
        return heap.uordblks + heap.hblkhd;
    }

    // Steady state, not the seeded start: solids drawn independently
    // overlap at the start, many of them as pairs that respond, and such
    // pairs separate within the first second or so. A step of the demo's
    // world is timed only after this many untimed ones (2 s at 60 Hz).
    constexpr std::size_t DEMO_WORLD_WARM_UP_STEPS = 120;

    // Steps timed after the warm-up at each size of the scaling workload:
    // fewer for the larger worlds, whose steps take longer.
    std::size_t DemoWorldTimedSteps(const std::size_t solids)
    {
        return solids >= 100'000 ? 30 : solids >= 10'000 ? 60 : solids >= 1'000 ? 200 : 600;
    }

    double Microseconds(const clockid_t clock)
    {
        timespec time{};
        clock_gettime(clock, &time);
        return static_cast<double>(time.tv_sec) * 1e6 + static_cast<double>(time.tv_nsec) * 1e-3;
    }

    double Median(std::vector<double> values)
    {
        const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        return *middle;
    }

    // The demo's own world at each size of the scaling workload, at the
    // demo's density (a box of half size 130 x (N / 100)^(1/3)), seeded,
    // from the start whose poses the detection below is timed on: its whole
    // step in steady state, DEMO_WORLD_WARM_UP_STEPS untimed steps and then
    // one iteration per timed step. The row's time is the median step: the
    // calling thread's CPU time on one thread; on two, the real time (its
    // CPU time is both threads', and on a shared machine would show what the
    // other core had to spare), with the process's CPU time per step beside
    // it. Its answer is the pairs that responded per timed step; beside it,
    // the heap the world holds per solid once built.
    const bool demoWorldScalingRegistered = [] {
        for (const ScalingRun& run : SCALING_RUNS)
        {
            for (const std::size_t threads : {1, 2})
            {
                AddToRounds(
                    "Scaling", std::to_string(run.solids),
                    threads == 1 ? "Demo-world-whole-step" : "Demo-world-whole-step-2-threads",
                    [run, threads](benchmark::State& state) {
                        CollidableMesh::TimePoint now{std::chrono::seconds(1'000'000)};
                        const std::size_t heapBefore = HeapInUse();
                        CollisionWorld world(SCALING_SEED, [&now] { return now; }, run.solids,
                                             DemoDensityBoxHalfSize(run.solids));
                        world.SetThreadCount(threads);
                        const std::size_t heapBuilt = HeapInUse();
                        for (std::size_t step = 0; step < DEMO_WORLD_WARM_UP_STEPS; ++step)
                        {
                            now += DEMO_FRAME_DURATION;
                            world.Step(DEMO_FRAME_TIME);
                        }
                        const std::uint64_t responsesBefore = TotalResponses(world);
                        const clockid_t cpuClock = threads == 1 ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID;
                        std::vector<double> realTimes;
                        std::vector<double> cpuTimes;
                        realTimes.reserve(DemoWorldTimedSteps(run.solids));
                        cpuTimes.reserve(DemoWorldTimedSteps(run.solids));
                        for (auto _ : state)
                        {
                            now += DEMO_FRAME_DURATION;
                            const double realStart = Microseconds(CLOCK_MONOTONIC);
                            const double cpuStart = Microseconds(cpuClock);
                            world.Step(DEMO_FRAME_TIME);
                            cpuTimes.push_back(Microseconds(cpuClock) - cpuStart);
                            realTimes.push_back(Microseconds(CLOCK_MONOTONIC) - realStart);
                        }
                        const auto timedSteps = static_cast<double>(realTimes.size());
                        state.counters["step_median_us"] = Median(threads == 1 ? cpuTimes : realTimes);
                        state.counters["step_median_cpu_us"] = Median(cpuTimes);
                        state.counters["step_median_real_us"] = Median(realTimes);
                        state.counters["warm_up_steps"] = static_cast<double>(DEMO_WORLD_WARM_UP_STEPS);
                        state.counters["responses/step"] =
                            static_cast<double>(TotalResponses(world) - responsesBefore) / timedSteps;
                        state.counters["heap bytes/solid"] =
                            static_cast<double>(heapBuilt - heapBefore) / static_cast<double>(run.solids);
                    },
                    [run, threads](benchmark::internal::Benchmark& settings) {
                        settings.Iterations(static_cast<benchmark::IterationCount>(DemoWorldTimedSteps(run.solids)))
                            ->Unit(benchmark::kMicrosecond);
                        if (threads > 1)
                        {
                            settings.UseRealTime()->MeasureProcessCPUTime();
                        }
                    });
            }
        }
        return true;
    }();

    // Detection alone on the demo world's recorded poses at every size,
    // beside the peers.
    const bool demoWorldDetectionRegistered = [] {
        RegisterDemoWorldScaling("Quarn", [](const RecordedSolids& recording) {
            return std::make_unique<QuarnDetection>(recording);
        });
        return true;
    }();

    // Every stage timed on its own within whole steps, so that the world
    // evolves exactly as in the demo; on one thread and on two.
    void SimulationStepStages(benchmark::State& state)
    {
        using Clock = std::chrono::steady_clock;
        SimulatedWorld simulated;
        simulated.world.SetThreadCount(static_cast<std::size_t>(state.range(0)));
        double motionSeconds = 0.0;
        double broadSeconds = 0.0;
        double narrowAndResponseSeconds = 0.0;
        std::size_t motionAllocations = 0;
        std::size_t broadAllocations = 0;
        std::size_t narrowAndResponseAllocations = 0;
        for (auto _ : state)
        {
            simulated.now += DEMO_FRAME_DURATION;
            const auto start = Clock::now();
            motionAllocations += Testing::AllocationsOf([&] { simulated.world.MoveSolids(DEMO_FRAME_TIME); });
            const auto moved = Clock::now();
            broadAllocations += Testing::AllocationsOf([&] { simulated.world.FindCollisions(); });
            const auto found = Clock::now();
            narrowAndResponseAllocations += Testing::AllocationsOf([&] { simulated.world.ResolveCollisions(); });
            const auto resolved = Clock::now();
            motionSeconds += std::chrono::duration<double>(moved - start).count();
            broadSeconds += std::chrono::duration<double>(found - moved).count();
            narrowAndResponseSeconds += std::chrono::duration<double>(resolved - found).count();
        }
        const double total = motionSeconds + broadSeconds + narrowAndResponseSeconds;
        state.counters["motion%"] = 100.0 * motionSeconds / total;
        state.counters["broad%"] = 100.0 * broadSeconds / total;
        state.counters["narrow+response%"] = 100.0 * narrowAndResponseSeconds / total;
        const auto perStep = benchmark::Counter::kAvgIterations;
        state.counters["motion allocs/step"] = benchmark::Counter(static_cast<double>(motionAllocations), perStep);
        state.counters["broad allocs/step"] = benchmark::Counter(static_cast<double>(broadAllocations), perStep);
        state.counters["narrow allocs/step"] =
            benchmark::Counter(static_cast<double>(narrowAndResponseAllocations), perStep);
    }
    BENCHMARK(SimulationStepStages)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

    // The impulse response alone, to split it off the narrow phase above.
    void ImpulseResponse(benchmark::State& state)
    {
        const Sphere first(Vector3(0.0f, 0.0f, 0.0f), 8.0f);
        const Sphere second(Vector3(14.0f, 0.0f, 0.0f), 7.0f);
        const Vector3 contactPoint(7.5f, 0.5f, -0.25f);
        const Vector3 contactNormal = Vector3(1.0f, 0.1f, 0.0f).normVector();
        for (auto _ : state)
        {
            MotionProperties motion1{Vector3(1.0f, 0.0f, 0.0f), 15.0f, Vector3(0.3f, 0.9f, 0.1f), 2.0f};
            MotionProperties motion2{Vector3(-1.0f, 0.0f, 0.0f), 12.0f, Vector3(0.5f, -0.5f, 0.7f), 1.5f};
            ResolveCollision(1.0f, first, second, contactPoint, contactNormal, motion1, motion2);
            benchmark::DoNotOptimize(motion1);
            benchmark::DoNotOptimize(motion2);
        }
    }
    BENCHMARK(ImpulseResponse);
}

