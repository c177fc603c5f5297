#pragma once

// FCL doing the detection of a recording of moving solids: one collision
// object per solid in a DynamicAABBTreeCollisionManager (FCL's fastest at
// these counts), whose collide runs the narrow phase on every pair it
// reports, stopping at a pair's first contact. Included only by sources
// built when FCL is found.

#include "benchmarks/Collision/FclModels.h"
#include "benchmarks/Collision/RecordedSolids.h"

#include <fcl/broadphase/broadphase_dynamic_AABB_tree.h>
#include <fcl/geometry/shape/convex.h>
#include <fcl/narrowphase/collision.h>
#include <fcl/narrowphase/collision_object.h>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace Quarn::Benchmarks
{
    struct FclNarrowPhase
    {
        fcl::CollisionRequestd request;
        fcl::CollisionResultd result;
        std::size_t contacts = 0;
    };

    // The narrow phase of one reported pair; returning false lets the
    // manager go on to the next pair.
    inline bool CollideFclPair(fcl::CollisionObjectd* object, fcl::CollisionObjectd* otherObject, void* data)
    {
        auto& narrow = *static_cast<FclNarrowPhase*>(data);
        narrow.result.clear();
        fcl::collide(object, otherObject, narrow.request, narrow.result);
        narrow.contacts += narrow.result.isCollision() ? 1 : 0;
        return false;
    }

    /// A convex polytope of the triangles' distinct vertices, scaled, with
    /// the triangles as its faces: what FCL's GJK takes for a convex solid.
    inline std::shared_ptr<fcl::Convexd> MakeConvex(const std::vector<Triangle<Vector3>>& triangles,
                                                    const float scale)
    {
        auto vertices = std::make_shared<std::vector<fcl::Vector3d>>();
        auto faces = std::make_shared<std::vector<int>>();
        std::map<std::tuple<float, float, float>, int> indices;
        for (const Triangle<Vector3>& triangle : triangles)
        {
            faces->push_back(3);
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                const Vector3 vertex = triangle[corner] * scale;
                const auto key = std::make_tuple(vertex.x, vertex.y, vertex.z);
                auto found = indices.find(key);
                if (found == indices.end())
                {
                    found = indices.emplace(key, static_cast<int>(vertices->size())).first;
                    vertices->push_back(ToFcl(vertex));
                }
                faces->push_back(found->second);
            }
        }
        return std::make_shared<fcl::Convexd>(vertices, static_cast<int>(triangles.size()), faces);
    }

    /// FCL's detection of a recording, set up once: one collision object
    /// per solid, of the geometry makeGeometry(triangles, scale) gives, in a
    /// dynamic AABB tree manager; request is the narrow phase's.
    class FclDetection
    {
    public:
        template <typename MakeGeometry>
        FclDetection(const RecordedSolids& recording, const MakeGeometry& makeGeometry,
                     const fcl::CollisionRequestd& request)
        {
            for (const std::vector<RigidPlacement>& frame : recording.rigid)
            {
                std::vector<fcl::Transform3d>& framePoses = poses.emplace_back();
                for (const RigidPlacement& placement : frame)
                {
                    framePoses.push_back(ToFcl(placement));
                }
            }
            for (std::size_t i = 0; i < recording.Count(); ++i)
            {
                objects.push_back(std::make_unique<fcl::CollisionObjectd>(
                    makeGeometry(recording.TrianglesOf(i), recording.scaleOf[i]), poses.front()[i]));
                manager.registerObject(objects.back().get());
            }
            manager.setup();
            narrow.request = request;
        }
        FclDetection(const FclDetection&) = delete;
        FclDetection& operator=(const FclDetection&) = delete;

        /// Sets every object's pose, updates the manager and collides; the
        /// pairs in contact.
        std::size_t Frame(const std::size_t frame)
        {
            for (std::size_t i = 0; i < objects.size(); ++i)
            {
                objects[i]->setTransform(poses[frame][i]);
                objects[i]->computeAABB();
            }
            manager.update();
            const std::size_t before = narrow.contacts;
            manager.collide(&narrow, CollideFclPair);
            return narrow.contacts - before;
        }

    private:
        std::vector<std::vector<fcl::Transform3d>> poses;
        std::vector<std::unique_ptr<fcl::CollisionObjectd>> objects;
        fcl::DynamicAABBTreeCollisionManagerd manager;
        FclNarrowPhase narrow;
    };

    /// One frame per iteration of FclDetection.
    template <typename MakeGeometry>
    void TimeFclDetection(benchmark::State& state, const RecordedSolids& recording,
                          const MakeGeometry& makeGeometry, const fcl::CollisionRequestd& request)
    {
        FclDetection detection(recording, makeGeometry, request);
        TimeFrames(state, recording, detection);
    }
}
