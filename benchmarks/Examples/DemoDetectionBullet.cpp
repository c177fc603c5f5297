// Bullet doing the demo's detection on the recorded poses: a collision world
// of one GImpact mesh shape per solid (its scale baked in, margin zero) over
// a sweep and prune broad phase (Bullet's fastest at the demo's 100
// objects), as for any triangle mesh; and, as its expert users would for
// convex solids, one convex hull shape per solid with its GJK convex-convex
// algorithm, over its dynamic AABB tree broad phase and over the sweep and
// prune, which answers whether the convex hulls overlap. The GImpact meshes
// also do the detection on the demo world's poses at the sizes of the
// scaling workload.

#include "DemoRecording.h"

#include "benchmarks/Collision/DetectionBullet.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <memory>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;

    std::unique_ptr<btBroadphaseInterface> MakeDbvt(const RecordedSolids&)
    {
        return std::make_unique<btDbvtBroadphase>();
    }

    const bool registered = [] {
        RegisterDemoDetection("Bullet-GImpact", [](benchmark::State& state, const RecordedSolids& recording) {
            TimeBulletDetection(state, recording, MakeGImpactSolid, MakeAxisSweep);
        });
        RegisterDemoWorldScaling("Bullet-GImpact", [](const RecordedSolids& recording) {
            return std::make_unique<BulletDetectionOf<decltype(&MakeGImpactSolid)>>(recording, MakeGImpactSolid,
                                                                                   MakeScalingBroadphase);
        });
        RegisterDemoDetection("Bullet-ConvexHull-Dbvt", [](benchmark::State& state, const RecordedSolids& recording) {
            TimeBulletDetection(state, recording, MakeConvexHullSolid, MakeDbvt);
        });
        RegisterDemoDetection("Bullet-ConvexHull-AxisSweep3",
                              [](benchmark::State& state, const RecordedSolids& recording) {
                                  TimeBulletDetection(state, recording, MakeConvexHullSolid, MakeAxisSweep);
                              });
        return true;
    }();
}
