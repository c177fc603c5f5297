// FCL's distance on the mesh cases, with its RSS and OBBRSS hierarchies
// (the volumes its distance queries are made for), in double precision as
// it ships.

#include "benchmarks/Collision/FclMeshCase.h"
#include "benchmarks/Collision/QueryWorkloads.h"

#include <fcl/math/bv/OBBRSS.h>
#include <fcl/math/bv/RSS.h>
#include <fcl/narrowphase/distance.h>

#include <memory>
#include <stdexcept>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;

    template <typename BoundingVolume>
    DistanceRun FclDistance(const MeshCase& meshCase)
    {
        struct State
        {
            FclMeshCase<BoundingVolume> fclCase;
            fcl::DistanceRequestd request;
            fcl::DistanceResultd result;
        };
        auto state = std::make_shared<State>();
        state->fclCase = MakeFclMeshCase<BoundingVolume>(meshCase);
        if (!state->fclCase.problem.empty())
        {
            throw std::invalid_argument(state->fclCase.problem);
        }
        // The closest points as Quarn reports them.
        state->request.enable_nearest_points = true;
        return [state](const std::size_t pose) {
            state->result.clear();
            const FclMeshCase<BoundingVolume>& fclCase = state->fclCase;
            fcl::distance(fclCase.model.get(), fclCase.transforms[pose].first, fclCase.otherModel.get(),
                          fclCase.transforms[pose].second, state->request, state->result);
            return std::max(0.0, state->result.min_distance);
        };
    }

    const bool registered = [] {
        RegisterDistanceBenchmarks("FCL-RSS", FclDistance<fcl::RSSd>);
        RegisterDistanceBenchmarks("FCL-OBBRSS", FclDistance<fcl::OBBRSSd>);
        return true;
    }();
}
