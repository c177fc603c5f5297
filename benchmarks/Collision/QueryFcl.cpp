// FCL's distance on the mesh cases, with its RSS and OBBRSS hierarchies
// (the volumes its distance queries are made for), in double precision as
// it ships.

#include "benchmarks/Collision/FclModels.h"
#include "benchmarks/Collision/QueryWorkloads.h"

#include <fcl/math/bv/OBBRSS.h>
#include <fcl/math/bv/RSS.h>
#include <fcl/narrowphase/distance.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;

    template <typename BoundingVolume>
    DistanceRun FclDistance(const MeshCase& meshCase)
    {
        struct State
        {
            std::shared_ptr<fcl::BVHModel<BoundingVolume>> model;
            std::shared_ptr<fcl::BVHModel<BoundingVolume>> otherModel;
            std::vector<std::pair<fcl::Transform3d, fcl::Transform3d>> transforms;
            fcl::DistanceRequestd request;
            fcl::DistanceResultd result;
        };
        auto state = std::make_shared<State>();
        state->model = MakeModel<BoundingVolume>(meshCase.triangles, meshCase.poses.front().rigid.scale);
        state->otherModel =
            MakeModel<BoundingVolume>(meshCase.otherTriangles, meshCase.poses.front().otherRigid.scale);
        for (const PosedPair& pose : meshCase.poses)
        {
            state->transforms.emplace_back(ToFcl(pose.rigid), ToFcl(pose.otherRigid));
        }
        // The closest points as Quarn reports them.
        state->request.enable_nearest_points = true;
        return [state](const std::size_t pose) {
            state->result.clear();
            fcl::distance(state->model.get(), state->transforms[pose].first, state->otherModel.get(),
                          state->transforms[pose].second, state->request, state->result);
            return std::max(0.0, state->result.min_distance);
        };
    }

    const bool registered = [] {
        RegisterDistanceBenchmarks("FCL-RSS", FclDistance<fcl::RSSd>);
        RegisterDistanceBenchmarks("FCL-OBBRSS", FclDistance<fcl::OBBRSSd>);
        return true;
    }();
}
