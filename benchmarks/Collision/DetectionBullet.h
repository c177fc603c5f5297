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

    /// One frame per iteration: set every object's pose and run the
    /// world's discrete collision detection. makeSolid(triangles, scale,
    /// pose) gives a solid with a btCollisionObject named object;
    /// makeBroadphase(recording) the broad phase.
    template <typename MakeSolid, typename MakeBroadphase>
    void TimeBulletDetection(benchmark::State& state, const RecordedSolids& recording, const MakeSolid& makeSolid,
                             const MakeBroadphase& makeBroadphase)
    {
        std::vector<std::vector<btTransform>> poses;
        for (const std::vector<RigidPlacement>& frame : recording.rigid)
        {
            std::vector<btTransform>& framePoses = poses.emplace_back();
            for (const RigidPlacement& placement : frame)
            {
                framePoses.push_back(ToBullet(placement));
            }
        }
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btGImpactCollisionAlgorithm::registerAlgorithm(&dispatcher);
        const std::unique_ptr<btBroadphaseInterface> broadphase = makeBroadphase(recording);
        btCollisionWorld world(&dispatcher, broadphase.get(), &configuration);
        std::vector<decltype(makeSolid(recording.TrianglesOf(0), 1.0f, poses.front().front()))> solids;
        for (std::size_t i = 0; i < recording.Count(); ++i)
        {
            solids.push_back(makeSolid(recording.TrianglesOf(i), recording.scaleOf[i], poses.front()[i]));
            world.addCollisionObject(&solids.back()->object);
        }
        std::vector<std::pair<const void*, const void*>> pairs;
        std::size_t contacts = 0;
        std::size_t frame = 0;
        for (auto _ : state)
        {
            for (std::size_t i = 0; i < solids.size(); ++i)
            {
                solids[i]->object.setWorldTransform(poses[frame][i]);
            }
            world.performDiscreteCollisionDetection();
            contacts += TouchingPairs(dispatcher, pairs);
            frame = frame + 1 == recording.Frames() ? 0 : frame + 1;
        }
        for (const auto& solid : solids)
        {
            world.removeCollisionObject(&solid->object);
        }
        ReportContacts(state, contacts, static_cast<std::size_t>(state.iterations()));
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
