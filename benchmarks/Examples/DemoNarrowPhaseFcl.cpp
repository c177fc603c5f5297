// FCL asked for one contact on the demo narrow phase's cases: its OBBRSS
// mesh models with the scale baked in, one wanted contact and no contact
// data, so that its traversal stops at the first intersecting triangle pair.

#include "DemoNarrowPhase.h"

#include "benchmarks/Collision/FclModels.h"

#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/collision.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;

    void TimeFclFirstContact(benchmark::State& state, const MeshCase& meshCase)
    {
        const float scale = meshCase.poses.front().rigid.scale;
        const float otherScale = meshCase.poses.front().otherRigid.scale;
        const auto model = MakeModel<fcl::OBBRSSd>(meshCase.triangles, scale);
        const auto otherModel = MakeModel<fcl::OBBRSSd>(meshCase.otherTriangles, otherScale);
        std::vector<std::pair<fcl::Transform3d, fcl::Transform3d>> transforms;
        for (const PosedPair& pose : meshCase.poses)
        {
            if (pose.rigid.scale != scale || pose.otherRigid.scale != otherScale)
            {
                state.SkipWithError("a case's meshes change scale between poses");
                return;
            }
            transforms.emplace_back(ToFcl(pose.rigid), ToFcl(pose.otherRigid));
        }
        const fcl::CollisionRequestd request;
        fcl::CollisionResultd result;
        const auto run = [&](const std::size_t pose) -> std::size_t {
            result.clear();
            fcl::collide(model.get(), transforms[pose].first, otherModel.get(), transforms[pose].second, request,
                         result);
            return result.isCollision() ? 1 : 0;
        };
        TimeMeshPoses(state, meshCase, MeshQuery::Boolean, run, run);
    }

    const bool registered = [] {
        RegisterDemoNarrowPhase("FCL-OBBRSS", TimeFclFirstContact);
        return true;
    }();
}
