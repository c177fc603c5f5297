#pragma once

// The poses of many moving solids recorded frame by frame, on which every
// library then does the same detection: set every solid's pose, find the
// pairs whose broad-phase boxes overlap, test each such pair's meshes and
// count the pairs in contact. Shared by the demo's detection (the recorded
// demo) and the scaling workload (a world of N solids).

#include "benchmarks/Collision/RigidPlacement.h"
#include "benchmarks/Rounds.h"

#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Transformation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Quarn::Benchmarks
{
    struct RecordedSolids
    {
        /// The distinct shapes, model space.
        std::vector<std::vector<Triangle<Vector3>>> shapes;
        /// Per solid: its shape and its (uniform, constant) scale.
        std::vector<std::size_t> shapeOf;
        std::vector<float> scaleOf;
        /// [frame][solid]: Quarn's model-to-world transformation, and the
        /// same as a rigid placement for the peers.
        std::vector<std::vector<Transformation>> placements;
        std::vector<std::vector<RigidPlacement>> rigid;
        /// Every solid's surface stays inside the cube of this half edge
        /// about the origin (the bounds a sweep and prune needs).
        float reach = 0.0f;
        /// Why the recording cannot be timed; empty when it can.
        std::string problem;

        [[nodiscard]] std::size_t Frames() const
        {
            return placements.size();
        }

        [[nodiscard]] std::size_t Count() const
        {
            return shapeOf.size();
        }

        [[nodiscard]] const std::vector<Triangle<Vector3>>& TrianglesOf(const std::size_t solid) const
        {
            return shapes[shapeOf[solid]];
        }
    };

    /// The index of triangles among shapes, adding it when no shape has
    /// exactly these vertices.
    inline std::size_t ShapeIndex(std::vector<std::vector<Triangle<Vector3>>>& shapes,
                                  const std::vector<Triangle<Vector3>>& triangles)
    {
        for (std::size_t shape = 0; shape < shapes.size(); ++shape)
        {
            bool same = shapes[shape].size() == triangles.size();
            for (std::size_t i = 0; same && i < triangles.size(); ++i)
            {
                for (std::size_t corner = 0; corner < 3; ++corner)
                {
                    same = same && shapes[shape][i][corner].PreciselyEqualTo(triangles[i][corner]);
                }
            }
            if (same)
            {
                return shape;
            }
        }
        shapes.push_back(triangles);
        return shapes.size() - 1;
    }

    /// Sets problem when a rigid placement does not put a solid's vertices
    /// where Quarn's transformation does.
    inline void CheckPlacements(RecordedSolids& recording)
    {
        for (std::size_t frame = 0; frame < recording.Frames() && recording.problem.empty(); ++frame)
        {
            for (std::size_t solid = 0; solid < recording.Count(); ++solid)
            {
                if (!SamePlacement(recording.TrianglesOf(solid), recording.placements[frame][solid],
                                   recording.rigid[frame][solid]))
                {
                    recording.problem = "the rigid placement of solid " + std::to_string(solid) + " in frame " +
                                        std::to_string(frame) + " differs from Quarn's";
                    return;
                }
            }
        }
    }

    /// The model-space centre and radius of a sphere around the shape: the
    /// centre of its bounding box and the largest distance from it.
    inline std::pair<Vector3, float> BoundingSphereOf(const std::vector<Triangle<Vector3>>& triangles)
    {
        Vector3 lower = triangles.front()[0];
        Vector3 upper = lower;
        for (const Triangle<Vector3>& triangle : triangles)
        {
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
                {
                    lower[axis] = std::fmin(lower[axis], triangle[corner][axis]);
                    upper[axis] = std::fmax(upper[axis], triangle[corner][axis]);
                }
            }
        }
        const Vector3 centre = (lower + upper) * 0.5f;
        float radius = 0.0f;
        for (const Triangle<Vector3>& triangle : triangles)
        {
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                radius = std::fmax(radius, triangle[corner].distanceTo(centre));
            }
        }
        return {centre, radius};
    }

    /// Reports the pairs in contact per frame.
    inline void ReportContacts(benchmark::State& state, const std::size_t contacts, const std::size_t frames)
    {
        state.counters["contacts/step"] = static_cast<double>(contacts) / static_cast<double>(frames);
    }

    /// Times a library's detection of a recording, one frame per iteration
    /// in recorded order, starting over after the last: detection.Frame(f)
    /// sets every solid's pose of frame f, detects and returns the pairs in
    /// contact.
    template <typename Detection>
    void TimeFrames(benchmark::State& state, const RecordedSolids& recording, Detection& detection)
    {
        std::size_t contacts = 0;
        std::size_t frame = 0;
        for (auto _ : state)
        {
            contacts += detection.Frame(frame);
            frame = frame + 1 == recording.Frames() ? 0 : frame + 1;
        }
        ReportContacts(state, contacts, static_cast<std::size_t>(state.iterations()));
    }

    /// The pairs in contact in every recorded frame, in order, untimed.
    template <typename Detection>
    [[nodiscard]] std::vector<std::size_t> ContactsPerFrame(const RecordedSolids& recording, Detection& detection)
    {
        std::vector<std::size_t> contacts;
        contacts.reserve(recording.Frames());
        for (std::size_t frame = 0; frame < recording.Frames(); ++frame)
        {
            contacts.push_back(detection.Frame(frame));
        }
        return contacts;
    }

    /// One library's detection on a recording, one frame per iteration.
    using DetectionTiming = std::function<void(benchmark::State&, const RecordedSolids&)>;

    /// Adds "<workload>/<caseName>/<library>" to the rounds: timing runs
    /// exactly frames iterations on the recording that recording() gives
    /// (made on first use), or the benchmark is skipped with the
    /// recording's problem.
    inline void AddDetectionTiming(const std::string& workload, const std::string& caseName,
                                   const std::string& library, const std::size_t frames,
                                   std::function<const RecordedSolids&()> recording, DetectionTiming timing)
    {
        AddToRounds(
            workload, caseName, library,
            [recording = std::move(recording), timing = std::move(timing)](benchmark::State& state) {
                const RecordedSolids& recorded = recording();
                if (!recorded.problem.empty())
                {
                    state.SkipWithError(recorded.problem.c_str());
                    return;
                }
                timing(state, recorded);
            },
            [frames](benchmark::internal::Benchmark& settings) {
                settings.Iterations(static_cast<benchmark::IterationCount>(frames))->Unit(benchmark::kMicrosecond);
            });
    }
}
