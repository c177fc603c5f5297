// FCL doing the demo's detection on the recorded poses, in its dynamic AABB
// tree manager (FCL's fastest at the demo's 100 objects): with one OBBRSS
// mesh model per solid, its scale baked in, as for any triangle mesh; and,
// as its expert users would for convex solids, with one Convex shape per
// solid and GJK, which answers whether the convex hulls overlap. Its GJK is
// libccd's, FCL's default: FCL's own (GST_INDEP) took four times as long on
// this workload. The mesh models also do the detection on the demo world's
// poses at the sizes of the scaling workload.

#include "DemoRecording.h"

#include "benchmarks/Collision/DetectionFcl.h"
#include "benchmarks/Collision/FclModels.h"

#include <fcl/math/bv/OBBRSS.h>

#include <memory>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;

    std::unique_ptr<FclDetection> MakeFclMeshDetection(const RecordedSolids& recording)
    {
        return std::make_unique<FclDetection>(
            recording,
            [](const std::vector<Triangle<Vector3>>& triangles, const float scale) {
                return MakeModel<fcl::OBBRSSd>(triangles, scale);
            },
            fcl::CollisionRequestd());
    }

    const bool registered = [] {
        RegisterDemoDetection("FCL-OBBRSS", [](benchmark::State& state, const RecordedSolids& recording) {
            const std::unique_ptr<FclDetection> detection = MakeFclMeshDetection(recording);
            TimeFrames(state, recording, *detection);
        });
        RegisterDemoWorldScaling("FCL-OBBRSS", MakeFclMeshDetection);
        RegisterDemoDetection("FCL-Convex", [](benchmark::State& state, const RecordedSolids& recording) {
            fcl::CollisionRequestd request;
            request.gjk_solver_type = fcl::GST_LIBCCD;
            TimeFclDetection(state, recording, MakeConvex, request);
        });
        return true;
    }();
}
