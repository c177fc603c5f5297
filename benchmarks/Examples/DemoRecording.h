#pragma once

// The demo's whole step as a workload shared with the peer libraries: the
// seeded 100-solid world runs a fixed number of 60 Hz frames once, and the
// placement of every solid after each frame is recorded, so that a peer can
// replay exactly the poses at which the demo looked for contacts. Quarn
// itself runs the real steps of a fresh world with the same seed and clock.

#include "Examples/CollisionWorld.h"

#include "benchmarks/Collision/CollisionWorkloads.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quarn::Benchmarks
{
    constexpr double DEMO_FRAME_TIME = 1.0 / 60.0;
    constexpr std::chrono::nanoseconds DEMO_FRAME_DURATION{16'666'667};
    constexpr std::uint32_t DEMO_SEED = 2026;
    /// Frames per timed run: ten seconds of the demo. Every library runs
    /// each of them exactly once per repetition, so all time the same frames.
    constexpr std::size_t DEMO_STEPS = 600;

    /// The demo's world with a clock that the caller advances by frames.
    struct SimulatedWorld
    {
        Examples::CollidableMesh::TimePoint now{std::chrono::seconds(1'000'000)};
        Examples::CollisionWorld world{DEMO_SEED, [this] { return now; }};

        void Step()
        {
            now += DEMO_FRAME_DURATION;
            world.Step(DEMO_FRAME_TIME);
        }
    };

    /// A solid as a rigid-body library takes it: its model-space triangles,
    /// to be scaled once by the (uniform, constant) scale of its placements.
    struct DemoSolid
    {
        TriangleList triangles;
        float scale;
    };

    struct DemoRecording
    {
        std::vector<DemoSolid> solids;
        /// placements[step][solid], after that step's motion.
        std::vector<std::vector<RigidPlacement>> placements;
        /// Pairs of solids whose surfaces touch after each step, by Quarn's
        /// narrow phase, over all steps.
        std::size_t contacts = 0;
    };

    inline TriangleList ModelSpaceTriangles(const Examples::CollidableMesh& solid)
    {
        TriangleList triangles;
        triangles.reserve(solid.faces.size());
        for (unsigned long face = 0; face < solid.faces.size(); ++face)
        {
            triangles.emplace_back(solid.GetVertex(face, 0).position, solid.GetVertex(face, 1).position,
                                   solid.GetVertex(face, 2).position);
        }
        return triangles;
    }

    /// Pairs whose surfaces touch, every pair tested, as the demo's narrow
    /// phase answers them (the hierarchy query's root test rejects the
    /// distant ones).
    inline std::size_t CountContacts(Examples::CollisionWorld& world)
    {
        std::vector<Examples::CollidableMesh>& solids = world.GetSolids();
        std::size_t contacts = 0;
        Triangle<Vector3> mine;
        Triangle<Vector3> theirs;
        for (std::size_t i = 0; i < solids.size(); ++i)
        {
            for (std::size_t j = i + 1; j < solids.size(); ++j)
            {
                contacts += solids[i].GetCollidableMeshIntersection(solids[j], mine, theirs) ? 1 : 0;
            }
        }
        return contacts;
    }

    inline DemoRecording RecordDemo()
    {
        DemoRecording recording;
        SimulatedWorld simulated;
        for (const Examples::CollidableMesh& solid : simulated.world.GetSolids())
        {
            recording.solids.push_back({ModelSpaceTriangles(solid), solid.CurrentScale().x});
        }
        recording.placements.reserve(DEMO_STEPS);
        for (std::size_t step = 0; step < DEMO_STEPS; ++step)
        {
            simulated.Step();
            std::vector<RigidPlacement>& placements = recording.placements.emplace_back();
            for (const Examples::CollidableMesh& solid : simulated.world.GetSolids())
            {
                placements.push_back(ToRigid(solid));
            }
            recording.contacts += CountContacts(simulated.world);
        }
        return recording;
    }

    /// Made on first use and kept for every library and repetition.
    inline const DemoRecording& RecordedDemo()
    {
        static const DemoRecording recording = RecordDemo();
        return recording;
    }

    /// Whether every recorded placement puts the solid's vertices where the
    /// demo's own placement of the first step does: the peers see Quarn's
    /// poses only if the split into scale, rotation and translation is exact.
    inline bool RecordingMatchesTheDemo(const DemoRecording& recording)
    {
        SimulatedWorld simulated;
        simulated.Step();
        const std::vector<Examples::CollidableMesh>& solids = simulated.world.GetSolids();
        for (std::size_t i = 0; i < solids.size(); ++i)
        {
            if (!SamePlacement(recording.solids[i].triangles, solids[i], recording.placements[0][i]))
            {
                return false;
            }
        }
        return true;
    }

    /// Registers "DemoStep/100-solids/<library>", DEMO_STEPS iterations, one
    /// frame each. The benchmark reports "contacts/step".
    template <typename Timing>
    void RegisterDemoStepBenchmark(const std::string& library, const Timing& timing)
    {
        const std::string name = "DemoStep/100-solids/" + library;
        benchmark::RegisterBenchmark(name.c_str(), timing)
            ->Iterations(static_cast<benchmark::IterationCount>(DEMO_STEPS))
            ->Unit(benchmark::kMicrosecond);
    }

    inline void ReportContacts(benchmark::State& state, const std::size_t contacts)
    {
        state.counters["contacts/step"] = static_cast<double>(contacts) / static_cast<double>(DEMO_STEPS);
    }
}
