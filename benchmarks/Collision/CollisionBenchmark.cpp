// The narrow phase of one pair of demo solids (the two-hierarchy query plus
// the triangle tests of its candidates, up to the first intersecting pair as
// the demo does), the query of one solid against a world-space box, and one
// broad-phase frame over many boxes. Peer libraries, when installed, are
// timed on the same solids, poses and boxes by the other sources of this
// program.

#include "CollisionWorkloads.h"

#include "Quarn/Collision/BoundingVolumeHierarchy.h"
#include "Quarn/Collision/CollisionManager.h"

#include "tests/Collision/TestBox.h"
#include "tests/Support/AllocationCounter.h"
#include "tests/Support/GeneratedSolids.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;
    using Testing::TriangleList;

    template <typename BoundingVolume>
    void NarrowPhase(benchmark::State& state, const MeshPair& pair)
    {
        const Testing::NamedSolid& first = pair.first;
        const Testing::NamedSolid& second = pair.second;
        const Moveable& placement = pair.placement;
        const Moveable& otherPlacement = pair.otherPlacement;
        const BoundingVolumeHierarchy<BoundingVolume> hierarchy(first.triangles, 6,
                                                                Testing::DemoMaxDepth(first.triangles.size()));
        const BoundingVolumeHierarchy<BoundingVolume> otherHierarchy(second.triangles, 6,
                                                                     Testing::DemoMaxDepth(second.triangles.size()));
        std::unordered_set<std::size_t> indices;
        std::unordered_set<std::size_t> otherIndices;
        TriangleList worldTriangles;
        TriangleList otherWorldTriangles;
        worldTriangles.reserve(first.triangles.size());
        otherWorldTriangles.reserve(second.triangles.size());
        std::size_t collisions = 0;
        const std::size_t allocationsBefore = Testing::AllocationCount();
        for (auto _ : state)
        {
            indices.clear();
            otherIndices.clear();
            hierarchy.GetIntersection(placement, otherHierarchy, otherPlacement, indices, otherIndices);
            bool touching = false;
            if (!indices.empty() && !otherIndices.empty())
            {
                worldTriangles.clear();
                otherWorldTriangles.clear();
                const Transformation& model = placement.CurrentModelTransformation();
                const Transformation& otherModel = otherPlacement.CurrentModelTransformation();
                for (const std::size_t index : indices)
                {
                    const Triangle<Vector3>& triangle = first.triangles[index];
                    worldTriangles.emplace_back(model.MultVertex(triangle[0]), model.MultVertex(triangle[1]),
                                                model.MultVertex(triangle[2]));
                }
                for (const std::size_t index : otherIndices)
                {
                    const Triangle<Vector3>& triangle = second.triangles[index];
                    otherWorldTriangles.emplace_back(otherModel.MultVertex(triangle[0]),
                                                     otherModel.MultVertex(triangle[1]),
                                                     otherModel.MultVertex(triangle[2]));
                }
                for (std::size_t i = 0; i < worldTriangles.size() && !touching; ++i)
                {
                    for (std::size_t j = 0; j < otherWorldTriangles.size() && !touching; ++j)
                    {
                        touching = worldTriangles[i].TriangleIntersection(otherWorldTriangles[j]);
                    }
                }
            }
            collisions += touching ? 1 : 0;
            benchmark::DoNotOptimize(touching);
        }
        const std::size_t allocations = Testing::AllocationCount() - allocationsBefore;
        state.counters["touching"] = static_cast<double>(collisions) / static_cast<double>(state.iterations());
        state.counters["candidates"] = static_cast<double>(indices.size() + otherIndices.size());
        state.counters["allocations"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    }

    // The demo's hierarchy is the sphere one: it is Quarn's entry in the
    // comparison with the peers; the others are timed beside it.
    const bool narrowPhaseRegistered = [] {
        RegisterMeshBenchmarks("Quarn", NarrowPhase<Sphere>);
        RegisterMeshBenchmarks("Quarn-AABB", NarrowPhase<AxisAlignedBox>);
        RegisterMeshBenchmarks("Quarn-OBB", NarrowPhase<OrientedBox>);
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

BENCHMARK_MAIN();
