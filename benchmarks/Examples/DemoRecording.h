#pragma once

// The demo's world as a workload shared with the peer libraries: the seeded
// 100-solid world runs a fixed number of 60 Hz frames once, and the
// placement of every solid after each frame's motion is recorded, so that
// every library can do the same detection on exactly the poses at which the
// demo looked for contacts. Quarn's whole step runs the real steps of a
// fresh world with the same seed and clock.

#include "Examples/CollisionWorld.h"

#include "benchmarks/Collision/RecordedSolids.h"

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
    /// each of them exactly once per round, so all time the same frames.
    constexpr std::size_t DEMO_STEPS = 600;

    /// The demo's world with a clock that the caller advances by frames.
    struct SimulatedWorld
    {
        Examples::CollidableMesh::TimePoint now{std::chrono::seconds(1'000'000)};
        Examples::CollisionWorld world{DEMO_SEED, [this] { return now; }};

        /// On one thread, as the CPU times of the tables assume.
        SimulatedWorld() { world.SetThreadCount(1); }

        void Step()
        {
            now += DEMO_FRAME_DURATION;
            world.Step(DEMO_FRAME_TIME);
        }
    };

    inline std::vector<Triangle<Vector3>> ModelSpaceTriangles(const Examples::CollidableMesh& solid)
    {
        std::vector<Triangle<Vector3>> triangles;
        triangles.reserve(solid.faces.size());
        for (unsigned long face = 0; face < solid.faces.size(); ++face)
        {
            triangles.emplace_back(solid.GetVertex(face, 0).position, solid.GetVertex(face, 1).position,
                                   solid.GetVertex(face, 2).position);
        }
        return triangles;
    }

    /// The demo's solids, their model transformations after each step and
    /// the same as rigid placements.
    inline RecordedSolids RecordDemo()
    {
        RecordedSolids recording;
        SimulatedWorld simulated;
        for (const Examples::CollidableMesh& solid : simulated.world.GetSolids())
        {
            recording.shapeOf.push_back(ShapeIndex(recording.shapes, ModelSpaceTriangles(solid)));
            recording.scaleOf.push_back(solid.CurrentScale().x);
        }
        // The solids' centres stay within the walls (130) up to one frame's
        // motion; their surfaces reach at most 15 times the largest shape's
        // bounding radius, which is under 1.
        recording.reach = 150.0f;
        recording.placements.reserve(DEMO_STEPS);
        recording.rigid.reserve(DEMO_STEPS);
        for (std::size_t step = 0; step < DEMO_STEPS; ++step)
        {
            simulated.Step();
            std::vector<Transformation>& placements = recording.placements.emplace_back();
            std::vector<RigidPlacement>& rigid = recording.rigid.emplace_back();
            for (const Examples::CollidableMesh& solid : simulated.world.GetSolids())
            {
                placements.push_back(solid.CurrentModelTransformation());
                rigid.push_back(ToRigid(solid));
            }
        }
        CheckPlacements(recording);
        return recording;
    }

    /// Made on first use and kept for every library and round.
    inline const RecordedSolids& RecordedDemo()
    {
        static const RecordedSolids recording = RecordDemo();
        return recording;
    }

    /// Adds "DemoDetection/100-solids/<library>" to the rounds: DEMO_STEPS
    /// iterations, one recorded frame each.
    inline void RegisterDemoDetection(const std::string& library, DetectionTiming timing)
    {
        AddDetectionTiming("DemoDetection", "100-solids", library, DEMO_STEPS, RecordedDemo, std::move(timing));
    }
}
