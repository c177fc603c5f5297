// FCL's time of impact on the mesh cases' motions: `fcl::continuousCollide`
// by conservative advancement, with the motion that moves the model origin
// linearly and turns about it at a constant rate (CCDM_LINEAR), as Quarn's
// motions do, on its RSS and OBBRSS hierarchies (the volumes its
// conservative advancement supports for meshes), in double precision as it
// ships.

#include "benchmarks/Collision/FclMeshCase.h"
#include "benchmarks/Collision/ImpactWorkloads.h"

#include <fcl/math/bv/OBBRSS.h>
#include <fcl/math/bv/RSS.h>
#include <fcl/narrowphase/continuous_collision.h>

#include <memory>
#include <stdexcept>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;

    template <typename BoundingVolume>
    ImpactRun FclImpact(const MeshCase& meshCase)
    {
        struct State
        {
            FclMeshCase<BoundingVolume> fclCase;
            fcl::ContinuousCollisionRequestd request;
            fcl::ContinuousCollisionResultd result;
        };
        auto state = std::make_shared<State>();
        state->fclCase = MakeFclMeshCase<BoundingVolume>(meshCase);
        if (!state->fclCase.problem.empty())
        {
            throw std::invalid_argument(state->fclCase.problem);
        }
        // The time tolerance Quarn's default options have.
        state->request.toc_err = 1e-4;
        state->request.ccd_motion_type = fcl::CCDM_LINEAR;
        state->request.ccd_solver_type = fcl::CCDC_CONSERVATIVE_ADVANCEMENT;
        return [state](const std::size_t motion) {
            state->result = fcl::ContinuousCollisionResultd();
            const FclMeshCase<BoundingVolume>& fclCase = state->fclCase;
            fcl::continuousCollide(fclCase.model.get(), fclCase.transforms[motion].first,
                                   fclCase.transforms[motion + 1].first, fclCase.otherModel.get(),
                                   fclCase.transforms[motion].second, fclCase.transforms[motion + 1].second,
                                   state->request, state->result);
            return state->result.is_collide ? state->result.time_of_contact : -1.0;
        };
    }

    const bool registered = [] {
        RegisterImpactBenchmarks("FCL-RSS", FclImpact<fcl::RSSd>);
        RegisterImpactBenchmarks("FCL-OBBRSS", FclImpact<fcl::OBBRSSd>);
        return true;
    }();
}
