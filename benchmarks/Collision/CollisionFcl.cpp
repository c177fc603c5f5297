// FCL on the collision workloads: mesh against mesh with its OBB and OBBRSS
// hierarchies, and the broad phase with its sweep and prune and its
// dynamic AABB tree. FCL computes in double precision, as it ships.

#include "benchmarks/Collision/FclModels.h"

#include <fcl/broadphase/broadphase_SaP.h>
#include <fcl/broadphase/broadphase_dynamic_AABB_tree.h>
#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/geometry/shape/box.h>
#include <fcl/math/bv/OBB.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/collision.h>
#include <fcl/narrowphase/collision_object.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;

    // fcl::collide with one wanted contact and no contact data answers
    // whether the meshes touch, stopping at the first intersecting pair.
    template <typename BoundingVolume>
    void MeshMesh(benchmark::State& state, const MeshPair& pair)
    {
        RigidPlacement rigid{};
        RigidPlacement otherRigid{};
        if (!RigidPlacementsOf(pair, state, rigid, otherRigid))
        {
            return;
        }
        const fcl::CollisionObjectd object(MakeModel<BoundingVolume>(pair.first.triangles, rigid.scale),
                                           ToFcl(rigid));
        const fcl::CollisionObjectd otherObject(MakeModel<BoundingVolume>(pair.second.triangles, otherRigid.scale),
                                                ToFcl(otherRigid));
        const fcl::CollisionRequestd request;
        fcl::CollisionResultd result;
        std::size_t touching = 0;
        for (auto _ : state)
        {
            result.clear();
            fcl::collide(&object, &otherObject, request, result);
            touching += result.isCollision() ? 1 : 0;
        }
        state.counters["touching"] = static_cast<double>(touching) / static_cast<double>(state.iterations());
    }

    struct PairCount
    {
        const MovingBoxes* boxes;
        std::size_t pairs;
    };

    // Counts the reported pairs whose boxes truly overlap, as every library's
    // count is taken; returning false lets the manager go on.
    bool CountPair(fcl::CollisionObjectd* object, fcl::CollisionObjectd* otherObject, void* data)
    {
        auto& count = *static_cast<PairCount*>(data);
        const auto index = reinterpret_cast<std::size_t>(object->getUserData());
        const auto otherIndex = reinterpret_cast<std::size_t>(otherObject->getUserData());
        count.pairs += count.boxes->Overlap(index, otherIndex) ? 1 : 0;
        return false;
    }

    // One frame: move every object, update the manager, collect the pairs.
    template <typename Manager>
    auto BroadPhase(const MovingBoxes& boxes)
    {
        struct World
        {
            std::vector<std::unique_ptr<fcl::CollisionObjectd>> objects;
            Manager manager;
        };
        auto world = std::make_shared<World>();
        std::vector<fcl::CollisionObjectd*> registered;
        for (std::size_t i = 0; i < boxes.Count(); ++i)
        {
            const double edge = 2.0 * static_cast<double>(boxes.halfSizes[i]);
            world->objects.push_back(
                std::make_unique<fcl::CollisionObjectd>(std::make_shared<fcl::Boxd>(edge, edge, edge)));
            world->objects.back()->setUserData(reinterpret_cast<void*>(i));
            world->objects.back()->setTranslation(ToFcl(boxes.centers[i]));
            world->objects.back()->computeAABB();
            registered.push_back(world->objects.back().get());
        }
        // All at once: the sweep and prune's one-by-one registerObject
        // records a pair twice when both ends of the other box lie within
        // the new one on its first axis, and not at all when the other box
        // spans it there; update() only maintains the list it starts from.
        world->manager.registerObjects(registered);
        world->manager.setup();
        return [world, &boxes] {
            for (std::size_t i = 0; i < boxes.Count(); ++i)
            {
                world->objects[i]->setTranslation(ToFcl(boxes.centers[i]));
                world->objects[i]->computeAABB();
            }
            world->manager.update();
            PairCount count{&boxes, 0};
            world->manager.collide(&count, CountPair);
            return count.pairs;
        };
    }

    const bool registered = [] {
        RegisterMeshBenchmarks("FCL-OBB", MeshMesh<fcl::OBBd>);
        RegisterMeshBenchmarks("FCL-OBBRSS", MeshMesh<fcl::OBBRSSd>);
        RegisterBroadPhaseBenchmarks("FCL-SaP", BroadPhase<fcl::SaPCollisionManagerd>);
        RegisterBroadPhaseBenchmarks("FCL-DynamicAABBTree", BroadPhase<fcl::DynamicAABBTreeCollisionManagerd>);
        return true;
    }();
}
