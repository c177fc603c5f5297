#pragma once

// Quarn doing the detection of a recording of moving solids: its sweep and
// prune CollisionManager over cubes around the solids' bounding spheres,
// then MeshesTouch on every pair it reports, the shapes built once per
// distinct shape in model space and placed by the recorded transformations.

#include "benchmarks/Collision/RecordedSolids.h"

#include "Quarn/Collision/Collidable.h"
#include "Quarn/Collision/CollisionManager.h"
#include "Quarn/Collision/MeshQuery.h"
#include "Quarn/Collision/MeshShape.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Quarn::Benchmarks
{
    /// A solid as the detection sees it: its shape, its placement of the
    /// frame and the cube around its bounding sphere.
    class DetectedSolid final : public Collidable
    {
    public:
        struct Shared
        {
            MeshQueryContext context;
            std::size_t contacts = 0;
        };

        DetectedSolid(const MeshShape& shape, const std::pair<Vector3, float>& modelSphere, const float scale,
                      Shared& shared)
            : shape(&shape)
            , modelCentre(modelSphere.first)
            , radius(modelSphere.second * scale)
            , shared(&shared)
        {
        }

        /// Takes the frame's placement (kept by reference) and recomputes
        /// the broad extent from it.
        void Place(const Transformation& framePlacement)
        {
            placement = &framePlacement;
            UpdateBroadCollisionExtent();
        }

        void UpdateBroadCollisionExtent() override
        {
            Collidable::UpdateBroadCollisionExtent(placement->MultVertex(modelCentre), radius);
        }

        void ResolveCollision(Collidable& other) override
        {
            const auto& solid = static_cast<const DetectedSolid&>(other);
            if (MeshesTouch(*shape, *placement, *solid.shape, *solid.placement, shared->context))
            {
                ++shared->contacts;
            }
        }

    private:
        const MeshShape* shape;
        Vector3 modelCentre;
        float radius;
        const Transformation* placement = nullptr;
        Shared* shared;
    };

    /// Quarn's detection of a recording, set up once: the shapes, one
    /// solid per recorded solid and the collision manager over them.
    class QuarnDetection
    {
    public:
        explicit QuarnDetection(const RecordedSolids& recording, const MeshVolume volume = MeshVolume::OrientedBox)
            : recording(recording)
        {
            std::vector<std::pair<Vector3, float>> spheres;
            for (const std::vector<Triangle<Vector3>>& triangles : recording.shapes)
            {
                shapes.push_back(std::make_unique<MeshShape>(triangles, volume));
                spheres.push_back(BoundingSphereOf(triangles));
            }
            solids.reserve(recording.Count());
            manager.StartAddRemoveBatch();
            for (std::size_t i = 0; i < recording.Count(); ++i)
            {
                const std::size_t shape = recording.shapeOf[i];
                solids.emplace_back(*shapes[shape], spheres[shape], recording.scaleOf[i], shared);
                solids.back().Place(recording.placements.front()[i]);
                manager.Add(&solids.back());
            }
            manager.FinishAddRemoveBatch();
        }
        QuarnDetection(const QuarnDetection&) = delete;
        QuarnDetection& operator=(const QuarnDetection&) = delete;

        /// Places every solid and updates it in the manager, finds the
        /// overlapping pairs, tests each pair's meshes; the pairs touching.
        std::size_t Frame(const std::size_t frame)
        {
            const std::vector<Transformation>& placements = recording.placements[frame];
            for (std::size_t i = 0; i < solids.size(); ++i)
            {
                solids[i].Place(placements[i]);
                manager.Update(&solids[i]);
            }
            manager.UpdateCollisions();
            const std::size_t before = shared.contacts;
            manager.TransmitCollisions();
            return shared.contacts - before;
        }

    private:
        const RecordedSolids& recording;
        std::vector<std::unique_ptr<MeshShape>> shapes;
        DetectedSolid::Shared shared;
        std::vector<DetectedSolid> solids;
        CollisionManager manager;
    };

    /// One frame per iteration of QuarnDetection.
    inline void TimeQuarnDetection(benchmark::State& state, const RecordedSolids& recording,
                                   const MeshVolume volume = MeshVolume::OrientedBox)
    {
        QuarnDetection detection(recording, volume);
        TimeFrames(state, recording, detection);
    }
}
