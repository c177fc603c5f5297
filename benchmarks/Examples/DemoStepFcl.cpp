// FCL doing the demo step's detection on the recorded poses: one OBBRSS
// mesh model per solid, its scale baked in, in a dynamic AABB tree manager
// (FCL's fastest at the demo's 100 objects); each frame sets every pose,
// updates the manager and runs the narrow phase on every pair it reports,
// stopping at the first contact of a pair.

#include "DemoStepWorkload.h"

#include <fcl/broadphase/broadphase_dynamic_AABB_tree.h>
#include <fcl/geometry/bvh/BVH_model.h>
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

    fcl::Vector3d ToFcl(const Vector3& v)
    {
        return fcl::Vector3d(v.x, v.y, v.z);
    }

    std::shared_ptr<fcl::BVHModel<fcl::OBBRSSd>> MakeModel(const DemoSolid& solid)
    {
        auto model = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
        model->beginModel(static_cast<int>(solid.triangles.size()), static_cast<int>(3 * solid.triangles.size()));
        for (const Triangle<Vector3>& triangle : solid.triangles)
        {
            model->addTriangle(ToFcl(triangle[0] * solid.scale), ToFcl(triangle[1] * solid.scale),
                               ToFcl(triangle[2] * solid.scale));
        }
        model->endModel();
        return model;
    }

    fcl::Transform3d ToFcl(const RigidPlacement& rigid)
    {
        fcl::Matrix3d rotation;
        for (int column = 0; column < 3; ++column)
        {
            rotation.col(column) = ToFcl(rigid.rotationColumns[static_cast<std::size_t>(column)]);
        }
        fcl::Transform3d transform = fcl::Transform3d::Identity();
        transform.linear() = rotation;
        transform.translation() = ToFcl(rigid.translation);
        return transform;
    }

    struct NarrowPhase
    {
        fcl::CollisionRequestd request;
        fcl::CollisionResultd result;
        std::size_t contacts = 0;
    };

    // The narrow phase of one reported pair; returning false lets the
    // manager go on to the next pair.
    bool CollidePair(fcl::CollisionObjectd* object, fcl::CollisionObjectd* otherObject, void* data)
    {
        auto& narrow = *static_cast<NarrowPhase*>(data);
        narrow.result.clear();
        fcl::collide(object, otherObject, narrow.request, narrow.result);
        narrow.contacts += narrow.result.isCollision() ? 1 : 0;
        return false;
    }

    void DemoStep(benchmark::State& state)
    {
        const DemoRecording& recording = RecordedDemo();
        if (!RecordingMatchesTheDemo(recording))
        {
            state.SkipWithError("the rigid placements differ from the demo's");
            return;
        }
        std::vector<std::vector<fcl::Transform3d>> poses;
        for (const std::vector<RigidPlacement>& placements : recording.placements)
        {
            std::vector<fcl::Transform3d>& step = poses.emplace_back();
            for (const RigidPlacement& placement : placements)
            {
                step.push_back(ToFcl(placement));
            }
        }
        std::vector<std::unique_ptr<fcl::CollisionObjectd>> objects;
        fcl::DynamicAABBTreeCollisionManagerd manager;
        for (const DemoSolid& solid : recording.solids)
        {
            objects.push_back(std::make_unique<fcl::CollisionObjectd>(MakeModel(solid), poses[0][objects.size()]));
            manager.registerObject(objects.back().get());
        }
        manager.setup();
        NarrowPhase narrow;
        std::size_t step = 0;
        for (auto _ : state)
        {
            for (std::size_t i = 0; i < objects.size(); ++i)
            {
                objects[i]->setTransform(poses[step][i]);
                objects[i]->computeAABB();
            }
            manager.update();
            manager.collide(&narrow, CollidePair);
            ++step;
        }
        ReportContacts(state, narrow.contacts);
    }

    const bool registered = [] {
        RegisterDemoStepBenchmark("FCL", DemoStep);
        return true;
    }();
}
