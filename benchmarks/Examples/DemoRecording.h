#pragma once

// The demo's world as a workload shared with the peer libraries: the seeded
// 100-solid world, and the same world at the sizes of the scaling workload,
// runs a fixed number of 60 Hz frames once, and the placement of every
// solid after each frame's motion is recorded, so that every library can do
// the same detection on exactly the poses at which the demo looked for
// contacts. Quarn's whole step runs the real steps of a fresh world with the
// same seed and clock.

#include "Examples/CollisionWorld.h"

#include "benchmarks/Collision/DetectionQuarn.h"
#include "benchmarks/Collision/RecordedSolids.h"
#include "benchmarks/Collision/ScaledWorld.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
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

    /// The demo's world of solids solids at the demo's density: in a box of
    /// half size 130 x (solids / 100)^(1/3), so that 100 solids fill it as
    /// the demo's fill theirs.
    [[nodiscard]] inline float DemoDensityBoxHalfSize(const std::size_t solids)
    {
        return Examples::CollisionWorld::BOX_HALF_SIZE * std::cbrt(static_cast<float>(solids) / 100.0f);
    }

    /// The solids of a demo world from seed, their model transformations
    /// after each of frames steps and the same as rigid placements. The
    /// world runs exactly as the demo's, with the clock advancing by frames.
    inline RecordedSolids RecordDemoWorld(const std::uint32_t seed, const std::size_t solids,
                                          const float boxHalfSize, const std::size_t frames)
    {
        RecordedSolids recording;
        Examples::CollidableMesh::TimePoint now{std::chrono::seconds(1'000'000)};
        Examples::CollisionWorld world(seed, [&now] { return now; }, solids, boxHalfSize);
        for (const Examples::CollidableMesh& solid : world.GetSolids())
        {
            recording.shapeOf.push_back(ShapeIndex(recording.shapes, ModelSpaceTriangles(solid)));
            recording.scaleOf.push_back(solid.CurrentScale().x);
        }
        // The solids' centres stay within the walls up to one frame's
        // motion; their surfaces reach at most 15 times the largest shape's
        // bounding radius, which is under 1.
        recording.reach = boxHalfSize + 20.0f;
        recording.placements.reserve(frames);
        recording.rigid.reserve(frames);
        for (std::size_t step = 0; step < frames; ++step)
        {
            now += DEMO_FRAME_DURATION;
            world.Step(DEMO_FRAME_TIME);
            std::vector<Transformation>& placements = recording.placements.emplace_back();
            std::vector<RigidPlacement>& rigid = recording.rigid.emplace_back();
            placements.reserve(solids);
            rigid.reserve(solids);
            for (const Examples::CollidableMesh& solid : world.GetSolids())
            {
                placements.push_back(solid.CurrentModelTransformation());
                rigid.push_back(ToRigid(solid));
            }
        }
        CheckPlacements(recording);
        return recording;
    }

    /// The demo's 100 solids over DEMO_STEPS frames, as SimulatedWorld runs.
    inline RecordedSolids RecordDemo()
    {
        return RecordDemoWorld(DEMO_SEED, Examples::CollisionWorld::NUMBER_OF_SOLIDS,
                               Examples::CollisionWorld::BOX_HALF_SIZE, DEMO_STEPS);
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

    /// The demo world of the scaling run's size at the demo's density, from
    /// SCALING_SEED, over the run's frames: made on first use and kept for
    /// every library and round.
    inline const RecordedSolids& CachedDemoWorldRecording(const ScalingRun& run)
    {
        static std::map<std::size_t, RecordedSolids> recordings;
        auto found = recordings.find(run.solids);
        if (found == recordings.end())
        {
            found = recordings
                        .emplace(run.solids, RecordDemoWorld(SCALING_SEED, run.solids,
                                                             DemoDensityBoxHalfSize(run.solids), run.frames))
                        .first;
        }
        return found->second;
    }

    /// Why a library's answers on a recording do not count as Quarn's, or
    /// empty when they do: the pairs in contact in every frame, against
    /// Quarn's, may differ by at most 1% of Quarn's pairs over all frames in
    /// all (a pair that only just touches may be decided either way). Made
    /// once per library and recording, untimed.
    template <typename Detection>
    const std::string& DisagreementWithQuarn(const std::string& library, const RecordedSolids& recording,
                                             Detection& detection)
    {
        static std::map<const RecordedSolids*, std::vector<std::size_t>> quarnAnswers;
        static std::map<std::pair<std::string, const RecordedSolids*>, std::string> verdicts;
        const auto key = std::make_pair(library, &recording);
        auto verdict = verdicts.find(key);
        if (verdict != verdicts.end())
        {
            return verdict->second;
        }
        auto quarn = quarnAnswers.find(&recording);
        if (quarn == quarnAnswers.end())
        {
            QuarnDetection quarnDetection(recording);
            quarn = quarnAnswers.emplace(&recording, ContactsPerFrame(recording, quarnDetection)).first;
        }
        const std::vector<std::size_t> answers = ContactsPerFrame(recording, detection);
        std::size_t quarnContacts = 0;
        std::size_t differing = 0;
        for (std::size_t frame = 0; frame < answers.size(); ++frame)
        {
            const std::size_t expected = quarn->second[frame];
            quarnContacts += expected;
            differing += answers[frame] > expected ? answers[frame] - expected : expected - answers[frame];
        }
        std::string problem;
        if (100 * differing > quarnContacts)
        {
            problem = "its contacts per frame differ from Quarn's by " + std::to_string(differing) + " of " +
                      std::to_string(quarnContacts);
        }
        return verdicts.emplace(key, problem).first->second;
    }

    /// Adds "Scaling/<solids>/Demo-world-<library>" for every scaling run:
    /// the library's detection on the demo world's recorded poses, one frame
    /// per iteration, once its answers are found to agree with Quarn's.
    /// makeDetection(recording) sets the library's detection up and gives
    /// it, owned, with Frame(frame) giving a frame's pairs in contact.
    template <typename MakeDetection>
    void RegisterDemoWorldScaling(const std::string& library, MakeDetection makeDetection)
    {
        for (const ScalingRun& run : SCALING_RUNS)
        {
            AddDetectionTiming(
                "Scaling", std::to_string(run.solids), "Demo-world-" + library, run.frames,
                [run]() -> const RecordedSolids& { return CachedDemoWorldRecording(run); },
                [library, makeDetection](benchmark::State& state, const RecordedSolids& recording) {
                    const auto detection = makeDetection(recording);
                    const std::string& problem = DisagreementWithQuarn(library, recording, *detection);
                    if (!problem.empty())
                    {
                        state.SkipWithError(problem.c_str());
                        return;
                    }
                    TimeFrames(state, recording, *detection);
                });
        }
    }
}
