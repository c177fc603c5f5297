// The narrow phase of one pair of demo solids (the two-hierarchy query plus
// the triangle tests of its candidates, up to the first intersecting pair as
// the demo does), the query of one solid against a world-space box, and one
// broad-phase frame over many boxes.

#include "Quarn/Collision/BoundingVolumeHierarchy.h"
#include "Quarn/Collision/CollisionManager.h"

#include "tests/Collision/TestBox.h"
#include "tests/Support/AllocationCounter.h"
#include "tests/Support/GeneratedSolids.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <random>
#include <vector>

namespace
{
    using namespace Quarn;
    using Testing::TriangleList;

    enum class Pose
    {
        // Just short of contact: the broad-phase cubes and the root volumes
        // overlap, the solids do not.
        NearMiss,
        // Just past first contact, as the demo meets a pair.
        Colliding
    };

    Moveable Placement(const Vector3& translation, const Vector3& angles, const float scale)
    {
        Moveable placement;
        placement.Translate(translation);
        placement.Rotate(angles);
        placement.Scale(Vector3(scale, scale, scale));
        return placement;
    }

    float BoundingRadius(const TriangleList& triangles)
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

    bool SolidsTouch(const TriangleList& triangles, const Moveable& placement, const TriangleList& otherTriangles,
                     const Moveable& otherPlacement)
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

    template <typename BoundingVolume>
    void NarrowPhase(benchmark::State& state)
    {
        const std::vector<Testing::NamedSolid> solids = Testing::DemoSolids();
        const Testing::NamedSolid& first = solids[static_cast<std::size_t>(state.range(0))];
        const Testing::NamedSolid& second = solids[static_cast<std::size_t>(state.range(1))];
        const Pose pose = static_cast<Pose>(state.range(2));
        const BoundingVolumeHierarchy<BoundingVolume> hierarchy(first.triangles, 6,
                                                                Testing::DemoMaxDepth(first.triangles.size()));
        const BoundingVolumeHierarchy<BoundingVolume> otherHierarchy(second.triangles, 6,
                                                                     Testing::DemoMaxDepth(second.triangles.size()));
        const float scale = 10.0f;
        const float otherScale = 8.0f;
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
        state.SetLabel(first.name + " vs " + second.name + (pose == Pose::NearMiss ? ", near miss" : ", colliding"));
        state.counters["touching"] = static_cast<double>(collisions) / static_cast<double>(state.iterations());
        state.counters["candidates"] = static_cast<double>(indices.size() + otherIndices.size());
        state.counters["allocations"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    }

    void NarrowPhaseArguments(benchmark::internal::Benchmark* benchmark)
    {
        const int sphere2 = 4;
        for (int shape = 0; shape < 5; ++shape)
        {
            for (const int pose : {0, 1})
            {
                benchmark->Args({shape, shape, pose});
                if (shape != sphere2)
                {
                    benchmark->Args({shape, sphere2, pose});
                }
            }
        }
    }

    BENCHMARK_TEMPLATE(NarrowPhase, Sphere)->Apply(NarrowPhaseArguments)->Unit(benchmark::kMicrosecond);
    BENCHMARK_TEMPLATE(NarrowPhase, AxisAlignedBox)->Apply(NarrowPhaseArguments)->Unit(benchmark::kMicrosecond);
    BENCHMARK_TEMPLATE(NarrowPhase, OrientedBox)->Apply(NarrowPhaseArguments)->Unit(benchmark::kMicrosecond);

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

    // Boxes of the demo's sizes and speeds at its density (100 solids in a
    // box of edge 260), one 60 Hz frame per iteration: move, Update every
    // box, UpdateCollisions, TransmitCollisions.
    void BroadPhaseFrame(benchmark::State& state)
    {
        const auto count = static_cast<std::size_t>(state.range(0));
        const float halfEdge = 130.0f * std::cbrt(static_cast<float>(count) / 100.0f);
        std::mt19937 engine(1234u);
        std::uniform_real_distribution<float> position(-halfEdge, halfEdge);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> speedOf(10.0f, 20.0f);
        std::uniform_real_distribution<float> halfSizeOf(5.0f, 15.0f);
        std::vector<std::unique_ptr<Testing::TestBox>> boxes;
        std::vector<Vector3> velocities;
        std::size_t resolved = 0;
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
            boxes.push_back(std::make_unique<Testing::TestBox>(Vector3(x, y, z), halfSize));
            boxes.back()->onCollision = [&resolved](Testing::TestBox&, Collidable&) { ++resolved; };
            velocities.push_back(Vector3(dx, dy, dz).normVector() * speed);
        }
        CollisionManager manager;
        manager.StartAddRemoveBatch();
        for (const auto& box : boxes)
        {
            manager.Add(box.get());
        }
        manager.FinishAddRemoveBatch();
        const float dt = 1.0f / 60.0f;
        const auto frame = [&] {
            for (std::size_t i = 0; i < count; ++i)
            {
                Vector3 center = boxes[i]->Center() + velocities[i] * dt;
                for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
                {
                    if (std::abs(center[axis]) > halfEdge)
                    {
                        velocities[i][axis] = -velocities[i][axis];
                    }
                }
                boxes[i]->MoveTo(center);
                manager.Update(boxes[i].get());
            }
            manager.UpdateCollisions();
            manager.TransmitCollisions();
        };
        frame();
        const std::size_t allocationsBefore = Testing::AllocationCount();
        for (auto _ : state)
        {
            frame();
        }
        const std::size_t allocations = Testing::AllocationCount() - allocationsBefore;
        state.counters["allocations/frame"] =
            static_cast<double>(allocations) / static_cast<double>(state.iterations());
        state.counters["pairs/frame"] = static_cast<double>(resolved) / static_cast<double>(state.iterations() + 1);
    }

    BENCHMARK(BroadPhaseFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
