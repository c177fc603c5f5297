// Bullet on the collision workloads: mesh against mesh with GImpact mesh
// shapes (margins zero, so that only touching counts), boolean and all
// contacts, the detection of the scaled worlds with GImpact meshes over its
// sweep and prune, and the broad phase
// with its sweep and prune (ray-test acceleration tree off) and its dynamic
// AABB trees. Bullet computes in single precision, as Debian ships it.

#include "benchmarks/Collision/BulletShapes.h"
#include "benchmarks/Collision/CollisionWorkloads.h"
#include "benchmarks/Collision/DetectionBullet.h"
#include "benchmarks/Collision/MeshCases.h"
#include "benchmarks/Collision/ScaledWorld.h"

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

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;

    // Records the triangle pair of every contact point GImpact hands to its
    // result, then lets the result add the point to the manifold.
    class PairRecordingResult final : public btManifoldResult
    {
    public:
        PairRecordingResult(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap,
                            std::vector<std::pair<int, int>>& pairs)
            : btManifoldResult(body0Wrap, body1Wrap)
            , pairs(pairs)
        {
        }

        void addContactPoint(const btVector3& normalOnBInWorld, const btVector3& pointInWorld,
                             const btScalar depth) override
        {
            pairs.emplace_back(m_index0, m_index1);
            btManifoldResult::addContactPoint(normalOnBInWorld, pointInWorld, depth);
        }

    private:
        std::vector<std::pair<int, int>>& pairs;
    };

    // The collision algorithm is found once, as a collision world keeps it
    // for a pair; each query sets both poses and runs it. GImpact has no
    // early exit, so the boolean query is the whole search, and its answer
    // is whether the manifolds hold contacts. For all contacts the result
    // also records the triangle pair of every contact point; the distinct
    // pairs are counted apart from the timing.
    void MeshTiming(benchmark::State& state, const MeshCase& meshCase, const MeshQuery query)
    {
        std::vector<std::pair<btTransform, btTransform>> transforms;
        for (const PosedPair& pose : meshCase.poses)
        {
            transforms.emplace_back(ToBullet(pose.rigid), ToBullet(pose.otherRigid));
        }
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btGImpactCollisionAlgorithm::registerAlgorithm(&dispatcher);
        GImpactMesh mesh(meshCase.triangles, meshCase.poses.front().rigid.scale, transforms.front().first);
        GImpactMesh otherMesh(meshCase.otherTriangles, meshCase.poses.front().otherRigid.scale,
                              transforms.front().second);
        btTransform pose = transforms.front().first;
        btTransform otherPose = transforms.front().second;
        const btCollisionObjectWrapper wrapper(nullptr, mesh.shape.get(), &mesh.object, pose, -1, -1);
        const btCollisionObjectWrapper otherWrapper(nullptr, otherMesh.shape.get(), &otherMesh.object, otherPose,
                                                    -1, -1);
        btCollisionAlgorithm* const algorithm =
            dispatcher.findAlgorithm(&wrapper, &otherWrapper, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        const btDispatcherInfo info;
        btManifoldArray manifolds;
        std::vector<std::pair<int, int>> pairs;
        const auto run = [&](const std::size_t index) {
            pose = transforms[index].first;
            otherPose = transforms[index].second;
            mesh.object.setWorldTransform(pose);
            otherMesh.object.setWorldTransform(otherPose);
            pairs.clear();
            if (query == MeshQuery::Boolean)
            {
                btManifoldResult result(&wrapper, &otherWrapper);
                algorithm->processCollision(&wrapper, &otherWrapper, info, &result);
            }
            else
            {
                PairRecordingResult result(&wrapper, &otherWrapper, pairs);
                algorithm->processCollision(&wrapper, &otherWrapper, info, &result);
            }
            manifolds.resize(0);
            algorithm->getAllContactManifolds(manifolds);
            bool contact = false;
            for (int i = 0; i < manifolds.size(); ++i)
            {
                contact = contact || manifolds[i]->getNumContacts() > 0;
            }
            return contact;
        };
        const auto count = [&](const std::size_t index) -> std::size_t {
            const bool contact = run(index);
            if (query == MeshQuery::Boolean)
            {
                return contact ? 1 : 0;
            }
            std::sort(pairs.begin(), pairs.end());
            return static_cast<std::size_t>(std::unique(pairs.begin(), pairs.end()) - pairs.begin());
        };
        TimeMeshPoses(state, meshCase, query, run, count);
        algorithm->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(algorithm);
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
        RegisterMeshBenchmarks("Bullet-GImpact", MeshTiming);
        RegisterScalingDetection("Bullet-GImpact", [](benchmark::State& state, const RecordedSolids& recording) {
            TimeBulletDetection(state, recording, MakeGImpactSolid, MakeScalingBroadphase);
        });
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
