// FCL on the collision workloads: mesh against mesh with its OBBRSS and OBB
// hierarchies, boolean and all contacts, the detection of the scaled worlds
// with OBBRSS models in its dynamic AABB tree, and the broad phase with its sweep and prune and its
// dynamic AABB tree. FCL computes in double precision, as it ships.

#include "benchmarks/Collision/CollisionWorkloads.h"
#include "benchmarks/Collision/DetectionFcl.h"
#include "benchmarks/Collision/FclMeshCase.h"
#include "benchmarks/Collision/ScaledWorld.h"

#include <fcl/broadphase/broadphase_SaP.h>
#include <fcl/broadphase/broadphase_dynamic_AABB_tree.h>
#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/geometry/shape/box.h>
#include <fcl/math/bv/OBB.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/collision.h>
#include <fcl/narrowphase/collision_object.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;

    // One query per pose through fcl::collide on the models and the pose's
    // transforms. Boolean: one wanted contact, no contact data, so the
    // traversal stops at the first intersecting pair. All contacts: room for
    // more contacts than any case has and the contact data on, so that every
    // touching pair comes with where it touches, as Quarn's contacts do. FCL
    // then adds one contact per contact point, up to two per triangle pair;
    // the pairs are counted apart from the timing.
    template <typename BoundingVolume>
    void MeshTiming(benchmark::State& state, const MeshCase& meshCase, const MeshQuery query)
    {
        const FclMeshCase<BoundingVolume> fclCase = MakeFclMeshCase<BoundingVolume>(meshCase);
        if (!fclCase.problem.empty())
        {
            state.SkipWithError(fclCase.problem.c_str());
            return;
        }
        fcl::CollisionRequestd request;
        if (query == MeshQuery::AllContacts)
        {
            request.num_max_contacts = std::numeric_limits<std::size_t>::max();
            request.enable_contact = true;
        }
        fcl::CollisionResultd result;
        const auto run = [&](const std::size_t pose) {
            result.clear();
            fcl::collide(fclCase.model.get(), fclCase.transforms[pose].first, fclCase.otherModel.get(),
                         fclCase.transforms[pose].second, request, result);
            return result.numContacts();
        };
        std::vector<std::pair<std::intptr_t, std::intptr_t>> touchingPairs;
        const auto count = [&](const std::size_t pose) -> std::size_t {
            run(pose);
            if (query == MeshQuery::Boolean)
            {
                return result.isCollision() ? 1 : 0;
            }
            touchingPairs.clear();
            for (std::size_t i = 0; i < result.numContacts(); ++i)
            {
                const fcl::Contactd& contact = result.getContact(i);
                touchingPairs.emplace_back(contact.b1, contact.b2);
            }
            std::sort(touchingPairs.begin(), touchingPairs.end());
            return static_cast<std::size_t>(std::unique(touchingPairs.begin(), touchingPairs.end()) -
                                            touchingPairs.begin());
        };
        TimeMeshPoses(state, meshCase, query, run, count);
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
        RegisterMeshBenchmarks("FCL-OBBRSS", MeshTiming<fcl::OBBRSSd>);
        RegisterMeshBenchmarks("FCL-OBB", MeshTiming<fcl::OBBd>);
        RegisterScalingDetection("FCL-OBBRSS", [](benchmark::State& state, const RecordedSolids& recording) {
            TimeFclDetection(
                state, recording,
                [](const std::vector<Triangle<Vector3>>& triangles, const float scale) {
                    return MakeModel<fcl::OBBRSSd>(triangles, scale);
                },
                fcl::CollisionRequestd());
        });
        RegisterBroadPhaseBenchmarks("FCL-SaP", BroadPhase<fcl::SaPCollisionManagerd>);
        RegisterBroadPhaseBenchmarks("FCL-DynamicAABBTree", BroadPhase<fcl::DynamicAABBTreeCollisionManagerd>);
        return true;
    }();
}
