// Embree 3's ray queries on the ray cases: rtcIntersect1 one ray at a time,
// and rtcIntersect1M over the whole batch. Embree takes the triangles in
// world space, so the case's translation is applied to its vertices once,
// before the timing; it computes in single precision and counts hits by
// its own watertight test, without a tolerance.

#include "benchmarks/Collision/QueryWorkloads.h"

#include <embree3/rtcore.h>

#include <limits>
#include <memory>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;

    // A device and a scene of the case's triangles, released together.
    struct EmbreeScene
    {
        // The triangles are not shared: each triangle gets its own three vertices and the index
        // buffer is just 0 to 3n-1, so triangle 2, corner 1 writes floats 21 to 23 of the vertex
        // buffer and index 7. Embree gets the world-space mesh this way, and the case's rays can
        // be used as stored.
        explicit EmbreeScene(const RayCase& rayCase) : rays(rayCase)
        {
            device = rtcNewDevice(nullptr);
            scene = rtcNewScene(device);
            RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
            const std::size_t count = rayCase.triangles.size();
            auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(
                geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * count));
            auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
                geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), count));
            for (std::size_t triangle = 0; triangle < count; ++triangle)
            {
                for (std::size_t corner = 0; corner < 3; ++corner)
                {
                    const Vector3 placed = rayCase.triangles[triangle][corner] + rayCase.translation;
                    float* vertex = vertices + 9 * triangle + 3 * corner;
                    vertex[0] = placed.x;
                    vertex[1] = placed.y;
                    vertex[2] = placed.z;
                    indices[3 * triangle + corner] = static_cast<unsigned>(3 * triangle + corner);
                }
            }
            // The geometry is committed before it is attached, and the scene is committed last.
            // Only then can it be intersected. Releasing the geometry drops this code's own
            // handle, and the scene keeps its own.
            rtcCommitGeometry(geometry);
            rtcAttachGeometry(scene, geometry);
            rtcReleaseGeometry(geometry);
            rtcCommitScene(scene);
            // Sized once to the ray count. The batch run refills it on every call, so the timed
            // loop does not allocate.
            batch.resize(rayCase.origins.size());
        }

        // A copy would release the same scene and device twice in its destructor.
        EmbreeScene(const EmbreeScene&) = delete;
        EmbreeScene& operator=(const EmbreeScene&) = delete;

        ~EmbreeScene()
        {
            rtcReleaseScene(scene);
            rtcReleaseDevice(device);
        }

        // Builds a fresh query for one ray, clipped to the case's rayLength. The geometry ID
        // starts invalid so that a ray Embree does not hit can be told apart.
        [[nodiscard]] RTCRayHit Ray(const std::size_t ray) const
        {
            RTCRayHit rayHit{};
            rayHit.ray.org_x = rays.origins[ray].x;
            rayHit.ray.org_y = rays.origins[ray].y;
            rayHit.ray.org_z = rays.origins[ray].z;
            rayHit.ray.dir_x = rays.directions[ray].x;
            rayHit.ray.dir_y = rays.directions[ray].y;
            rayHit.ray.dir_z = rays.directions[ray].z;
            rayHit.ray.tnear = 0.0f;
            rayHit.ray.tfar = rays.rayLength;
            // All mask bits are set so that no geometry mask filters the ray out.
            rayHit.ray.mask = std::numeric_limits<unsigned>::max();
            rayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            return rayHit;
        }

        // On a hit, Embree shortens tfar to the hit and sets geomID. Because the directions are
        // unit vectors, tfar is the distance along the ray. A miss keeps the invalid ID and maps
        // to -1, as RayRun expects.
        static float Distance(const RTCRayHit& rayHit)
        {
            return rayHit.hit.geomID == RTC_INVALID_GEOMETRY_ID ? -1.0f : rayHit.ray.tfar;
        }

        // A reference, not a copy. CachedRayCase keeps every case in a static map, so the case
        // outlives this scene.
        const RayCase& rays;
        RTCDevice device = nullptr;
        RTCScene scene = nullptr;
        std::vector<RTCRayHit> batch;
    };

    RayRun EmbreeSingle(const RayCase& rayCase)
    {
        auto embree = std::make_shared<EmbreeScene>(rayCase);
        // The lambda holds the shared pointer, so the device and scene live as long as any copy of
        // the returned run.
        return [embree](const std::size_t ray) {
            RTCIntersectContext context;
            rtcInitIntersectContext(&context);
            RTCRayHit rayHit = embree->Ray(ray);
            rtcIntersect1(embree->scene, &context, &rayHit);
            return EmbreeScene::Distance(rayHit);
        };
    }

    RayBatch EmbreeBatch(const RayCase& rayCase)
    {
        auto embree = std::make_shared<EmbreeScene>(rayCase);
        return [embree](float* distances) {
            // Every ray is rebuilt before each call, because rtcIntersect1M writes tfar and the
            // hit into the batch itself. Without this, the next call would start from clipped
            // rays.
            for (std::size_t ray = 0; ray < embree->batch.size(); ++ray)
            {
                embree->batch[ray] = embree->Ray(ray);
            }
            RTCIntersectContext context;
            rtcInitIntersectContext(&context);
            rtcIntersect1M(embree->scene, &context, embree->batch.data(), static_cast<unsigned>(embree->batch.size()),
                           sizeof(RTCRayHit));
            for (std::size_t ray = 0; ray < embree->batch.size(); ++ray)
            {
                distances[ray] = EmbreeScene::Distance(embree->batch[ray]);
            }
        };
    }

    // Runs during static initialisation, so the benchmarks are registered before the benchmark
    // main runs.
    const bool registered = [] {
        RegisterRayBenchmarks("Embree", EmbreeSingle);
        RegisterRayBatchBenchmarks("Embree", EmbreeBatch);
        return true;
    }();
}
