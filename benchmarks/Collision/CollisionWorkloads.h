#pragma once

// The inputs of the collision workloads, shared by the timings of Quarn and
// of its peers so that every library does the same job on the same data:
// pairs of demo solids placed near contact, and boxes moving at the demo's
// density for the broad phase.

#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/Vector3.h"

#include "tests/Support/AllocationCounter.h"
#include "tests/Support/GeneratedSolids.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace Quarn::Benchmarks
{
    using Testing::TriangleList;

    enum class Pose
    {
        // Just short of contact: the broad-phase cubes and the root volumes
        // overlap, the solids do not.
        NearMiss,
        // Just past first contact, as the demo meets a pair.
        Colliding
    };

    inline Moveable Placement(const Vector3& translation, const Vector3& angles, const float scale)
    {
        Moveable placement;
        placement.Translate(translation);
        placement.Rotate(angles);
        placement.Scale(Vector3(scale, scale, scale));
        return placement;
    }

    inline float BoundingRadius(const TriangleList& triangles)
    {
        float radius = 0.0f;
        for (const Triangle<Vector3>& triangle : triangles)
        {
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                radius = std::max(radius, triangle[corner].norm());
            }
        }
        return radius;
    }

    inline bool SolidsTouch(const TriangleList& triangles, const Moveable& placement,
                            const TriangleList& otherTriangles, const Moveable& otherPlacement)
    {
        const TriangleList world = Testing::Placed(triangles, placement);
        const TriangleList otherWorld = Testing::Placed(otherTriangles, otherPlacement);
        for (const Triangle<Vector3>& triangle : world)
        {
            for (const Triangle<Vector3>& otherTriangle : otherWorld)
            {
                if (triangle.TriangleIntersection(otherTriangle))
                {
                    return true;
                }
            }
        }
        return false;
    }

    /// Two demo solids at scale 10, turned differently, the second on the
    /// first's diagonal in the wanted pose.
    struct MeshPair
    {
        Testing::NamedSolid first;
        Testing::NamedSolid second;
        Moveable placement;
        Moveable otherPlacement;
    };

    inline MeshPair MakeMeshPair(const std::size_t firstShape, const std::size_t secondShape, const Pose pose)
    {
        const std::vector<Testing::NamedSolid> solids = Testing::DemoSolids();
        const Testing::NamedSolid& first = solids[firstShape];
        const Testing::NamedSolid& second = solids[secondShape];
        const float scale = 10.0f;
        const float otherScale = 10.0f;
        const float reach = BoundingRadius(first.triangles) * scale + BoundingRadius(second.triangles) * otherScale;
        const Vector3 centre(10.0f, -20.0f, 30.0f);
        const Vector3 angles(0.3f, 0.5f, 0.7f);
        const Vector3 otherAngles(-0.4f, 0.2f, 1.1f);
        const Moveable placement = Placement(centre, angles, scale);
        const auto otherAt = [&](const float distance) {
            return Placement(centre + Vector3::DiagonalNormalized() * distance, otherAngles, otherScale);
        };
        // Walk in along the diagonal from where the bounding spheres touch
        // to the first contact of the surfaces.
        float distance = reach;
        while (!SolidsTouch(first.triangles, placement, second.triangles, otherAt(distance)))
        {
            distance -= 0.01f * reach;
        }
        const Moveable otherPlacement = otherAt(pose == Pose::NearMiss ? distance + 0.01f * reach : distance);
        return {first, second, placement, otherPlacement};
    }

    struct MeshPairCase
    {
        std::size_t firstShape;
        std::size_t secondShape;
        Pose pose;
    };

    /// Every shape against itself, in both poses.
    inline std::vector<MeshPairCase> MeshPairCases()
    {
        std::vector<MeshPairCase> cases;
        for (std::size_t shape = 0; shape < 5; ++shape)
        {
            for (const Pose pose : {Pose::NearMiss, Pose::Colliding})
            {
                cases.push_back({shape, shape, pose});
            }
        }
        return cases;
    }

    /// A placement split into what rigid-body libraries take: the scale,
    /// applied to the model's vertices once, then a rotation (as columns)
    /// and a translation.
    struct RigidPlacement
    {
        float scale;
        std::array<Vector3, 3> rotationColumns;
        Vector3 translation;
    };

    inline RigidPlacement ToRigid(const Moveable& placement)
    {
        const Transformation& rotation = placement.CurrentRotation();
        return {placement.CurrentScale().x,
                {rotation.MultVector(Vector3::XAxis()), rotation.MultVector(Vector3::YAxis()),
                 rotation.MultVector(Vector3::ZAxis())},
                placement.CurrentTranslation()};
    }

    /// Whether rigid places every vertex within a millionth of the scale of
    /// where placement does, so that a peer sees exactly Quarn's poses.
    inline bool SamePlacement(const TriangleList& triangles, const Moveable& placement, const RigidPlacement& rigid)
    {
        const Transformation& model = placement.CurrentModelTransformation();
        for (const Triangle<Vector3>& triangle : triangles)
        {
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                const Vector3 scaled = triangle[corner] * rigid.scale;
                const Vector3 rigidly = rigid.rotationColumns[0] * scaled.x + rigid.rotationColumns[1] * scaled.y +
                                        rigid.rotationColumns[2] * scaled.z + rigid.translation;
                if (rigidly.distanceTo(model.MultVertex(triangle[corner])) > 1e-5f * rigid.scale)
                {
                    return false;
                }
            }
        }
        return true;
    }

    /// The rigid placements of a mesh pair's two meshes; false, with the
    /// benchmark skipped, when either differs from Quarn's.
    inline bool RigidPlacementsOf(const MeshPair& pair, benchmark::State& state, RigidPlacement& rigid,
                                  RigidPlacement& otherRigid)
    {
        rigid = ToRigid(pair.placement);
        otherRigid = ToRigid(pair.otherPlacement);
        if (!SamePlacement(pair.first.triangles, pair.placement, rigid) ||
            !SamePlacement(pair.second.triangles, pair.otherPlacement, otherRigid))
        {
            state.SkipWithError("the rigid placement differs from Quarn's");
            return false;
        }
        return true;
    }

    /// The pair of a case, made on first use and kept: walking to contact
    /// takes longer than the timings, and the benchmark library calls each
    /// benchmark several times.
    inline const MeshPair& CachedMeshPair(const MeshPairCase& meshCase)
    {
        static std::map<std::tuple<std::size_t, std::size_t, Pose>, MeshPair> pairs;
        const auto key = std::make_tuple(meshCase.firstShape, meshCase.secondShape, meshCase.pose);
        auto found = pairs.find(key);
        if (found == pairs.end())
        {
            found = pairs.emplace(key, MakeMeshPair(meshCase.firstShape, meshCase.secondShape, meshCase.pose)).first;
        }
        return found->second;
    }

    /// Registers one timing per mesh pair under "MeshMesh/<pair>/<library>".
    /// timing(state, pair) runs the benchmark loop.
    template <typename Timing>
    void RegisterMeshBenchmarks(const std::string& library, const Timing& timing)
    {
        for (const MeshPairCase& meshCase : MeshPairCases())
        {
            const std::vector<Testing::NamedSolid> solids = Testing::DemoSolids();
            const std::string name = "MeshMesh/" + solids[meshCase.firstShape].name + "-" +
                                     solids[meshCase.secondShape].name +
                                     (meshCase.pose == Pose::NearMiss ? "-NearMiss" : "-Colliding") + "/" + library;
            benchmark::RegisterBenchmark(
                name.c_str(), [meshCase, timing](benchmark::State& state) { timing(state, CachedMeshPair(meshCase)); })
                ->Unit(benchmark::kMicrosecond);
        }
    }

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
                const float x = position(engine);
                const float y = position(engine);
                const float z = position(engine);
                const float dx = unit(engine);
                const float dy = unit(engine);
                const float dz = unit(engine);
                const float speed = speedOf(engine);
                const float halfSize = halfSizeOf(engine);
                centers.emplace_back(x, y, z);
                halfSizes.push_back(halfSize);
                velocities.push_back(Vector3(dx, dy, dz).normVector() * speed);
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

    /// Registers one timing per box count under "BroadPhase/<count>/<library>".
    /// makeFrame(boxes) sets a library up on the boxes and returns its frame:
    /// a callable that takes the boxes' new positions, finds the overlapping
    /// pairs and returns how many it found. The allocations counted are calls
    /// of the global operator new; Bullet's own allocator bypasses it.
    template <typename MakeFrame>
    void RegisterBroadPhaseBenchmarks(const std::string& library, const MakeFrame& makeFrame)
    {
        for (const std::size_t count : BROAD_PHASE_COUNTS)
        {
            const std::string name = "BroadPhase/" + std::to_string(count) + "/" + library;
            benchmark::RegisterBenchmark(name.c_str(),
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
                                             const std::size_t allocations =
                                                 Testing::AllocationCount() - allocationsBefore;
                                             state.counters["pairs"] = static_cast<double>(pairs);
                                             state.counters["allocations/frame"] =
                                                 static_cast<double>(allocations) /
                                                 static_cast<double>(state.iterations());
                                         })
                ->Unit(benchmark::kMicrosecond);
        }
    }
}
