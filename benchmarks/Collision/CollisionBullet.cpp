// Bullet on the collision workloads: mesh against mesh with GImpact mesh
// shapes (margins zero, so that only touching counts), and the broad phase
// with its sweep and prune (ray-test acceleration tree off) and its dynamic
// AABB trees. Bullet computes in single precision, as Debian ships it.

#include "benchmarks/Collision/BulletShapes.h"

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <BulletCollision/Gimpact/btGImpactCollisionAlgorithm.h>
#include <BulletCollision/Gimpact/btGImpactShape.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;

    // The collision algorithm is found once, as a collision world keeps it
    // for a pair; each iteration runs it and asks whether it found contacts.
    void MeshMesh(benchmark::State& state, const MeshPair& pair)
    {
        RigidPlacement rigid{};
        RigidPlacement otherRigid{};
        if (!RigidPlacementsOf(pair, state, rigid, otherRigid))
        {
            return;
        }
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btGImpactCollisionAlgorithm::registerAlgorithm(&dispatcher);
        const GImpactMesh mesh(pair.first.triangles, rigid.scale, ToBullet(rigid));
        const GImpactMesh otherMesh(pair.second.triangles, otherRigid.scale, ToBullet(otherRigid));
        const btCollisionObjectWrapper wrapper(nullptr, mesh.shape.get(), &mesh.object,
                                               mesh.object.getWorldTransform(), -1, -1);
        const btCollisionObjectWrapper otherWrapper(nullptr, otherMesh.shape.get(), &otherMesh.object,
                                                    otherMesh.object.getWorldTransform(), -1, -1);
        btCollisionAlgorithm* const algorithm =
            dispatcher.findAlgorithm(&wrapper, &otherWrapper, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        const btDispatcherInfo info;
        btManifoldArray manifolds;
        std::size_t touching = 0;
        for (auto _ : state)
        {
            btManifoldResult result(&wrapper, &otherWrapper);
            algorithm->processCollision(&wrapper, &otherWrapper, info, &result);
            manifolds.resize(0);
            algorithm->getAllContactManifolds(manifolds);
            bool contact = false;
            for (int i = 0; i < manifolds.size(); ++i)
            {
                contact = contact || manifolds[i]->getNumContacts() > 0;
            }
            touching += contact ? 1 : 0;
        }
        algorithm->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(algorithm);
        state.counters["touching"] = static_cast<double>(touching) / static_cast<double>(state.iterations());
    }

    // One frame: set every proxy's box, let the broad phase find its pairs,
    // then count those whose boxes truly overlap (Bullet's pair caches may
    // hold pairs of enlarged or quantised boxes, and pairs not yet removed).
    template <typename MakeBroadphase>
    auto BroadPhase(const MakeBroadphase& makeBroadphase)
    {
        return [makeBroadphase](const MovingBoxes& boxes) {
            struct World
            {
                btDefaultCollisionConfiguration configuration;
                btCollisionDispatcher dispatcher{&configuration};
                std::unique_ptr<btBroadphaseInterface> broadphase;
                std::vector<btBroadphaseProxy*> proxies;
            };
            auto world = std::make_shared<World>();
            world->broadphase = makeBroadphase(boxes);
            const auto extent = [&boxes](const std::size_t i) {
                const float h = boxes.halfSizes[i];
                return std::make_pair(ToBullet(boxes.centers[i]) - btVector3(h, h, h),
                                      ToBullet(boxes.centers[i]) + btVector3(h, h, h));
            };
            for (std::size_t i = 0; i < boxes.Count(); ++i)
            {
                const auto [lower, upper] = extent(i);
                world->proxies.push_back(world->broadphase->createProxy(
                    lower, upper, BOX_SHAPE_PROXYTYPE, reinterpret_cast<void*>(i), 1, -1, &world->dispatcher));
            }
            return [world, extent, &boxes] {
                for (std::size_t i = 0; i < boxes.Count(); ++i)
                {
                    const auto [lower, upper] = extent(i);
                    world->broadphase->setAabb(world->proxies[i], lower, upper, &world->dispatcher);
                }
                world->broadphase->calculateOverlappingPairs(&world->dispatcher);
                const btBroadphasePairArray& pairs =
                    world->broadphase->getOverlappingPairCache()->getOverlappingPairArray();
                std::size_t count = 0;
                for (int i = 0; i < pairs.size(); ++i)
                {
                    const auto index = reinterpret_cast<std::size_t>(pairs[i].m_pProxy0->m_clientObject);
                    const auto otherIndex = reinterpret_cast<std::size_t>(pairs[i].m_pProxy1->m_clientObject);
                    count += boxes.Overlap(index, otherIndex) ? 1 : 0;
                }
                return count;
            };
        };
    }

    const bool registered = [] {
        RegisterMeshBenchmarks("Bullet-GImpact", MeshMesh);
        RegisterBroadPhaseBenchmarks("Bullet-AxisSweep3", BroadPhase([](const MovingBoxes& boxes) {
                                         const float reach = boxes.HalfEdge() + 32.0f;
                                         return std::make_unique<btAxisSweep3>(btVector3(-reach, -reach, -reach),
                                                                               btVector3(reach, reach, reach),
                                                                               16384, nullptr, true);
                                     }));
        RegisterBroadPhaseBenchmarks("Bullet-Dbvt", BroadPhase([](const MovingBoxes&) {
                                         return std::make_unique<btDbvtBroadphase>();
                                     }));
        return true;
    }();
}
