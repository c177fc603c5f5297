// FCL asked for one contact on the demo narrow phase's cases: its OBBRSS
// mesh models with the scale baked in, one wanted contact and no contact
// data, so that its traversal stops at the first intersecting triangle pair.

#include "DemoNarrowPhase.h"

#include "benchmarks/Collision/FclMeshCase.h"

#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/collision.h>

#include <cstddef>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;

    void TimeFclFirstContact(benchmark::State& state, const MeshCase& meshCase)
    {
        const FclMeshCase<fcl::OBBRSSd> fclCase = MakeFclMeshCase<fcl::OBBRSSd>(meshCase);
        if (!fclCase.problem.empty())
        {
            state.SkipWithError(fclCase.problem.c_str());
            return;
        }
        const fcl::CollisionRequestd request;
        fcl::CollisionResultd result;
        const auto run = [&](const std::size_t pose) -> std::size_t {
            result.clear();
            fcl::collide(fclCase.model.get(), fclCase.transforms[pose].first, fclCase.otherModel.get(),
                         fclCase.transforms[pose].second, request, result);
            return result.isCollision() ? 1 : 0;
        };
        TimeMeshPoses(state, meshCase, MeshQuery::Boolean, run, run);
    }

    const bool registered = [] {
        RegisterDemoNarrowPhase("FCL-OBBRSS", TimeFclFirstContact);
        return true;
    }();
}
