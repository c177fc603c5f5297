// Mesh against mesh (whether two placed meshes touch, and all their
// touching triangle pairs), the hierarchy query of one solid against a
// world-space box, and one broad-phase frame over many boxes. Peer
// libraries, when installed, are timed on the same meshes, poses and boxes
// by the other sources of this program.

#include "benchmarks/Collision/CollisionWorkloads.h"
#include "benchmarks/Collision/DetectionQuarn.h"
#include "benchmarks/Collision/MeshCases.h"
#include "benchmarks/Collision/ScaledWorld.h"

#include "Quarn/Collision/BoundingVolumeHierarchy.h"
#include "Quarn/Collision/CollisionManager.h"
#include "Quarn/Collision/MeshQuery.h"
#include "Quarn/Collision/MeshShape.h"

#include "tests/Collision/TestBox.h"
#include "tests/Support/AllocationCounter.h"
#include "tests/Support/GeneratedSolids.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;
    // Keeps every contact and its points in flat arrays that keep their
    // room from query to query, as FCL's result keeps its contacts.
    class FlatContacts final : public MeshContactCollector
    {
    public:
        bool AddContact(const MeshContact& contact) override
        {
            pairs.push_back({contact.triangle, contact.otherTriangle, contact.type,
                             static_cast<std::uint32_t>(points.size()),
                             static_cast<std::uint32_t>(contact.points->size())});
            points.insert(points.end(), contact.points->begin(), contact.points->end());
            return true;
        }

        void Clear()
        {
            pairs.clear();
            points.clear();
        }

    private:
        struct Pair
        {
            std::uint32_t triangle;
            std::uint32_t otherTriangle;
            IntersectionType type;
            std::uint32_t firstPoint;
            std::uint32_t pointCount;
        };

        std::vector<Pair> pairs;
        std::vector<Vector3> points;
    };

    // The shapes are built once, in model space, and placed by each pose's
    // transformations; one context serves every query.
    template <MeshVolume volume>
    void MeshTiming(benchmark::State& state, const MeshCase& meshCase, const MeshQuery query)
    {
        const MeshShape shape(meshCase.triangles, volume);
        const MeshShape other(meshCase.otherTriangles, volume);
        MeshQueryContext context;
        FlatContacts contacts;
        const auto run = [&](const std::size_t index) -> std::size_t {
            const PosedPair& pose = meshCase.poses[index];
            if (query == MeshQuery::Boolean)
            {
                return MeshesTouch(shape, pose.placement, other, pose.otherPlacement, context) ? 1 : 0;
            }
            contacts.Clear();
            return FindMeshContacts(shape, pose.placement, other, pose.otherPlacement, context, contacts);
        };
        TimeMeshPoses(state, meshCase, query, run, run);
        // The work of one query, on average over the poses: what makes one
        // volume type or case cost more than another.
        context.ResetStatistics();
        for (std::size_t pose = 0; pose < meshCase.poses.size(); ++pose)
        {
            run(pose);
        }
        const MeshQueryStatistics& work = context.Statistics();
        const auto poses = static_cast<double>(meshCase.poses.size());
        state.counters["volumeTests/query"] = static_cast<double>(work.volumeTests) / poses;
        state.counters["leafPairs/query"] = static_cast<double>(work.leafPairs) / poses;
        state.counters["triangleTests/query"] = static_cast<double>(work.triangleTests) / poses;
    }

    const bool meshRegistered = [] {
        RegisterMeshBenchmarks("Quarn-OBB", MeshTiming<MeshVolume::OrientedBox>);
        RegisterMeshBenchmarks("Quarn-AABB", MeshTiming<MeshVolume::AxisAlignedBox>);
        RegisterMeshBenchmarks("Quarn-Sphere", MeshTiming<MeshVolume::Sphere>);
        return true;
    }();

    Moveable Placement(const Vector3& translation, const Vector3& angles, const float scale)
    {
        Moveable placement;
        placement.Translate(translation);
        placement.Rotate(angles);
        placement.Scale(Vector3(scale, scale, scale));
        return placement;
    }

    float BoundingRadius(const Testing::TriangleList& triangles)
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

    // Detection only, on the recorded poses of each world size.
    const bool scalingDetectionRegistered = [] {
        RegisterScalingDetection("Quarn", [](benchmark::State& state, const RecordedSolids& recording) {
            TimeQuarnDetection(state, recording);
        });
        return true;
    }();

    // The world's whole step over the recorded frames from the same start:
    // motion, detection, response and cool-downs. Its answer is the pairs
    // that responded per frame.
    const bool scalingStepRegistered = [] {
        for (const ScalingRun& run : SCALING_RUNS)
        {
            AddToRounds(
                "Scaling", std::to_string(run.solids), "Quarn-whole-step",
                [run](benchmark::State& state) {
                    const RecordedSolids& recording = CachedScalingRecording(run);
                    ScaledWorld world(run.solids, SCALING_SEED);
                    for (auto _ : state)
                    {
                        world.Step();
                    }
                    const std::vector<Vector3> translations = world.Translations();
                    for (std::size_t i = 0; i < translations.size(); ++i)
                    {
                        if (!translations[i].PreciselyEqualTo(recording.rigid.back()[i].translation))
                        {
                            state.SkipWithError("the world did not repeat the recorded frames");
                            return;
                        }
                    }
                    state.counters["responses/step"] =
                        static_cast<double>(world.Responses()) / static_cast<double>(run.frames);
                },
                [run](benchmark::internal::Benchmark& settings) {
                    settings.Iterations(static_cast<benchmark::IterationCount>(run.frames))
                        ->Unit(benchmark::kMicrosecond);
                });
        }
        return true;
    }();

    // One demo solid at demo size against a world-space oriented box of
    // half its size, turned, whose centre sits on the solid's surface.
    template <typename BoundingVolume>
    void BoxQuery(benchmark::State& state)
    {
        const std::vector<Testing::NamedSolid> solids = Testing::DemoSolids();
        const Testing::NamedSolid& solid = solids[static_cast<std::size_t>(state.range(0))];
        const BoundingVolumeHierarchy<BoundingVolume> hierarchy(solid.triangles, 6,
                                                                Testing::DemoMaxDepth(solid.triangles.size()));
        const float scale = 10.0f;
        const Vector3 centre(10.0f, -20.0f, 30.0f);
        const Moveable placement = Placement(centre, Vector3(0.3f, 0.5f, 0.7f), scale);
        OrientedBox box(Vector3(), scale, scale * 0.5f, scale * 0.25f);
        box.TransformBy(Placement(centre + Vector3::DiagonalNormalized() * (BoundingRadius(solid.triangles) * scale),
                                  Vector3(-0.4f, 0.2f, 1.1f), 1.0f));
        std::unordered_set<std::size_t> indices;
        const std::size_t allocationsBefore = Testing::AllocationCount();
        for (auto _ : state)
        {
            indices.clear();
            hierarchy.GetIntersection(placement, box, indices);
            benchmark::DoNotOptimize(indices);
        }
        const std::size_t allocations = Testing::AllocationCount() - allocationsBefore;
        state.SetLabel(solid.name);
        state.counters["candidates"] = static_cast<double>(indices.size());
        state.counters["allocations"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    }

    BENCHMARK_TEMPLATE(BoxQuery, Sphere)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
    BENCHMARK_TEMPLATE(BoxQuery, AxisAlignedBox)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
    BENCHMARK_TEMPLATE(BoxQuery, OrientedBox)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

    // One frame: Update every moved box, UpdateCollisions,
    // TransmitCollisions; the boxes count the pairs handed to them.
    const bool broadPhaseRegistered = [] {
        RegisterBroadPhaseBenchmarks("Quarn", [](const MovingBoxes& boxes) {
            struct World
            {
                std::vector<std::unique_ptr<Testing::TestBox>> boxes;
                CollisionManager manager;
                std::size_t pairs = 0;
            };
            auto world = std::make_shared<World>();
            world->manager.StartAddRemoveBatch();
            for (std::size_t i = 0; i < boxes.Count(); ++i)
            {
                world->boxes.push_back(std::make_unique<Testing::TestBox>(boxes.centers[i], boxes.halfSizes[i]));
                world->boxes.back()->onCollision = [pairs = &world->pairs](Testing::TestBox&, Collidable&) {
                    ++*pairs;
                };
                world->manager.Add(world->boxes.back().get());
            }
            world->manager.FinishAddRemoveBatch();
            return [world, &boxes] {
                for (std::size_t i = 0; i < boxes.Count(); ++i)
                {
                    world->boxes[i]->MoveTo(boxes.centers[i]);
                    world->manager.Update(world->boxes[i].get());
                }
                world->pairs = 0;
                world->manager.UpdateCollisions();
                world->manager.TransmitCollisions();
                return world->pairs;
            };
        });
        return true;
    }();
}

