#pragma once

// Bullet doing the detection of a recording of moving solids: a
// btCollisionWorld of one collision object per solid over a broad phase of
// the caller's choice; performDiscreteCollisionDetection updates the boxes,
// finds the pairs and runs each pair's collision algorithm, and the pairs
// with a contact point at distance 0 or less are counted. Included only by
// sources built when Bullet is found.

#include "benchmarks/Collision/BulletShapes.h"
#include "benchmarks/Collision/RecordedSolids.h"

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>
#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/Gimpact/btGImpactCollisionAlgorithm.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Quarn::Benchmarks
{
    /// The convex hull of the triangles' vertices, scaled, margin zero so
    /// that only overlapping hulls count, placed at pose.
    struct ConvexHull
    {
        ConvexHull(const std::vector<Triangle<Vector3>>& triangles, const float scale, const btTransform& pose)
        {
            for (const Triangle<Vector3>& triangle : triangles)
            {
                for (std::size_t corner = 0; corner < 3; ++corner)
                {
                    shape.addPoint(ToBullet(triangle[corner] * scale), false);
                }
            }
            shape.setMargin(0.0f);
            shape.optimizeConvexHull();
            shape.recalcLocalAabb();
            object.setCollisionShape(&shape);
            object.setWorldTransform(pose);
        }

        ConvexHull(const ConvexHull&) = delete;
        ConvexHull& operator=(const ConvexHull&) = delete;

        btConvexHullShape shape;
        btCollisionObject object;
    };

    /// Pairs of objects with a contact point at distance 0 or less; a pair
    /// may hold several manifolds.
    inline std::size_t TouchingPairs(btDispatcher& dispatcher, std::vector<std::pair<const void*, const void*>>& pairs)
    {
        pairs.clear();
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
        {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            bool touching = false;
            for (int point = 0; point < manifold->getNumContacts(); ++point)
            {
                touching = touching || manifold->getContactPoint(point).getDistance() <= 0.0f;
            }
            if (touching)
            {
                pairs.emplace_back(std::min<const void*>(manifold->getBody0(), manifold->getBody1()),
                                   std::max<const void*>(manifold->getBody0(), manifold->getBody1()));
            }
        }
        std::sort(pairs.begin(), pairs.end());
        return static_cast<std::size_t>(std::unique(pairs.begin(), pairs.end()) - pairs.begin());
    }

    /// A sweep and prune over the recording's reach (the ray-test
    /// acceleration tree off), with room for every solid.
    inline std::unique_ptr<btBroadphaseInterface> MakeAxisSweep(const RecordedSolids& recording)
    {
        const btScalar reach = recording.reach;
        const auto handles = static_cast<unsigned short>(std::min<std::size_t>(recording.Count() + 1, 65534));
        return std::make_unique<btAxisSweep3>(btVector3(-reach, -reach, -reach), btVector3(reach, reach, reach),
                                              handles, nullptr, true);
    }

    /// The broad phase Bullet's users would pick for the scaling workload's
    /// size: the sweep and prune while its 16-bit handles hold every solid,
    /// and beyond, the dynamic AABB tree, since the 32-bit sweep inserts
    /// each new object by walking its whole axis lists, which takes minutes
    /// for 100 000 objects.
    inline std::unique_ptr<btBroadphaseInterface> MakeScalingBroadphase(const RecordedSolids& recording)
    {
        if (recording.Count() + 1 <= 65534)
        {
            return MakeAxisSweep(recording);
        }
        return std::make_unique<btDbvtBroadphase>();
    }

    /// Bullet's detection of a recording, set up once: a collision world of
    /// the solids makeSolid(triangles, scale, pose) gives (each with a
    /// btCollisionObject named object, held by the Solid pointer) over the
    /// broad phase makeBroadphase(recording) gives.
    template <typename Solid>
    class BulletDetection
    {
    public:
        template <typename MakeSolid, typename MakeBroadphase>
        BulletDetection(const RecordedSolids& recording, const MakeSolid& makeSolid,
                        const MakeBroadphase& makeBroadphase)
            : dispatcher(&configuration)
            , broadphase(makeBroadphase(recording))
            , world(&dispatcher, broadphase.get(), &configuration)
        {
            btGImpactCollisionAlgorithm::registerAlgorithm(&dispatcher);
            for (const std::vector<RigidPlacement>& frame : recording.rigid)
            {
                std::vector<btTransform>& framePoses = poses.emplace_back();
                for (const RigidPlacement& placement : frame)
                {
                    framePoses.push_back(ToBullet(placement));
                }
            }
            for (std::size_t i = 0; i < recording.Count(); ++i)
            {
                solids.push_back(makeSolid(recording.TrianglesOf(i), recording.scaleOf[i], poses.front()[i]));
                world.addCollisionObject(&solids.back()->object);
            }
        }
        BulletDetection(const BulletDetection&) = delete;
        BulletDetection& operator=(const BulletDetection&) = delete;

        ~BulletDetection()
        {
            for (const Solid& solid : solids)
            {
                world.removeCollisionObject(&solid->object);
            }
        }

        /// Sets every object's pose and runs the world's discrete collision
        /// detection; the pairs in contact.
        std::size_t Frame(const std::size_t frame)
        {
            for (std::size_t i = 0; i < solids.size(); ++i)
            {
                solids[i]->object.setWorldTransform(poses[frame][i]);
            }
            world.performDiscreteCollisionDetection();
            return TouchingPairs(dispatcher, pairs);
        }

    private:
        std::vector<std::vector<btTransform>> poses;
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher;
        std::unique_ptr<btBroadphaseInterface> broadphase;
        btCollisionWorld world;
        std::vector<Solid> solids;
        std::vector<std::pair<const void*, const void*>> pairs;
    };

    /// The BulletDetection of the solids makeSolid gives.
    template <typename MakeSolid>
    using BulletDetectionOf = BulletDetection<
        decltype(std::declval<MakeSolid>()(std::declval<const std::vector<Triangle<Vector3>>&>(), 1.0f,
                                           std::declval<const btTransform&>()))>;

    /// One frame per iteration of BulletDetection.
    template <typename MakeSolid, typename MakeBroadphase>
    void TimeBulletDetection(benchmark::State& state, const RecordedSolids& recording, const MakeSolid& makeSolid,
                             const MakeBroadphase& makeBroadphase)
    {
        BulletDetectionOf<MakeSolid> detection(recording, makeSolid, makeBroadphase);
        TimeFrames(state, recording, detection);
    }

    inline std::unique_ptr<GImpactMesh> MakeGImpactSolid(const std::vector<Triangle<Vector3>>& triangles,
                                                         const float scale, const btTransform& pose)
    {
        return std::make_unique<GImpactMesh>(triangles, scale, pose);
    }

    inline std::unique_ptr<ConvexHull> MakeConvexHullSolid(const std::vector<Triangle<Vector3>>& triangles,
                                                           const float scale, const btTransform& pose)
    {
        return std::make_unique<ConvexHull>(triangles, scale, pose);
    }
}
