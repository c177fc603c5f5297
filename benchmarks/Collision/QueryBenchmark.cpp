// Distance between two placed meshes and rays against one, Quarn's side:
// the distance query on the mesh cases (MeshCases.h), and the first hit of
// every ray of the ray cases (RayCases.h) one ray per call and in one
// batch. Peer libraries, when installed, are timed on the same inputs by the
// other sources of this program.

#include "benchmarks/Collision/QueryWorkloads.h"

#include "Quarn/Collision/MeshDistance.h"
#include "Quarn/Collision/MeshRayCast.h"
#include "Quarn/Collision/MeshShape.h"

#include <memory>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;

    struct DistanceState
    {
        MeshShape shape;
        MeshShape otherShape;
        MeshDistanceContext context;
    };

    struct RayState
    {
        MeshShape shape;
        Transformation placement;
        std::vector<MeshRay> rays;
        std::vector<MeshRayHit> hits;
    };

    std::shared_ptr<RayState> MakeRayState(const RayCase& rayCase)
    {
        auto state = std::make_shared<RayState>(RayState{MeshShape(rayCase.triangles), Placement(rayCase), {}, {}});
        for (std::size_t ray = 0; ray < rayCase.origins.size(); ++ray)
        {
            state->rays.push_back({rayCase.origins[ray], rayCase.directions[ray], rayCase.rayLength});
        }
        state->hits.resize(state->rays.size());
        return state;
    }

    const bool registered = [] {
        RegisterDistanceBenchmarks("Quarn", [](const MeshCase& meshCase) -> DistanceRun {
            auto state = std::make_shared<DistanceState>(
                DistanceState{MeshShape(meshCase.triangles), MeshShape(meshCase.otherTriangles), {}});
            return [state, &meshCase](const std::size_t pose) {
                const PosedPair& posed = meshCase.poses[pose];
                return static_cast<double>(MeshDistance(state->shape, posed.placement, state->otherShape,
                                                        posed.otherPlacement, state->context)
                                               .distance);
            };
        });
        RegisterRayBenchmarks("Quarn", [](const RayCase& rayCase) -> RayRun {
            auto state = MakeRayState(rayCase);
            return [state](const std::size_t ray) {
                const MeshRayHit hit = CastRayFirst(state->shape, state->placement, state->rays[ray]);
                return hit.hit ? hit.distance : -1.0f;
            };
        });
        RegisterRayBatchBenchmarks("Quarn", [](const RayCase& rayCase) -> RayBatch {
            auto state = MakeRayState(rayCase);
            return [state](float* distances) {
                CastRaysFirst(state->shape, state->placement, state->rays.data(), state->rays.size(),
                              state->hits.data());
                for (std::size_t ray = 0; ray < state->hits.size(); ++ray)
                {
                    distances[ray] = state->hits[ray].hit ? state->hits[ray].distance : -1.0f;
                }
            };
        });
        return true;
    }();
}
