// FCL doing the demo step's detection on the recorded poses: one OBBRSS
// mesh model per solid, its scale baked in, in a dynamic AABB tree manager
// (FCL's fastest at the demo's 100 objects); each frame sets every pose,
// updates the manager and runs the narrow phase on every pair it reports,
// stopping at the first contact of a pair.

#include "DemoStepWorkload.h"
#include "benchmarks/Collision/FclModels.h"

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
            objects.push_back(std::make_unique<fcl::CollisionObjectd>(MakeModel<fcl::OBBRSSd>(solid.triangles, solid.scale), poses[0][objects.size()]));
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
