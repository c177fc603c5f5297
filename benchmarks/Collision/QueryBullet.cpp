// Bullet's ray test against its static triangle-mesh shape,
// btBvhTriangleMeshShape (quantized AABB tree), in single precision as
// Debian ships it. The mesh's translation is taken off each ray, as
// btCollisionWorld::rayTestSingle does for a placed object.

#include "benchmarks/Collision/BulletShapes.h"
#include "benchmarks/Collision/QueryWorkloads.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <memory>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;

    // Keeps the nearest hit: returning its fraction clips the ray there.
    class NearestHit final : public btTriangleRaycastCallback
    {
    public:
        NearestHit(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}

        btScalar reportHit(const btVector3&, const btScalar fraction, int, int) override
        {
            nearest = fraction;
            return fraction;
        }

        btScalar nearest = -1.0f;
    };

    RayRun BulletRays(const RayCase& rayCase)
    {
        struct State
        {
            btTriangleMesh mesh;
            std::unique_ptr<btBvhTriangleMeshShape> shape;
            const RayCase* rays;
        };
        auto state = std::make_shared<State>();
        for (const Triangle<Vector3>& triangle : rayCase.triangles)
        {
            state->mesh.addTriangle(ToBullet(triangle[0]), ToBullet(triangle[1]), ToBullet(triangle[2]));
        }
        state->shape = std::make_unique<btBvhTriangleMeshShape>(&state->mesh, true);
        state->rays = &rayCase;
        return [state](const std::size_t ray) {
            const RayCase& rays = *state->rays;
            const Vector3 from = rays.origins[ray] - rays.translation;
            const Vector3 to = from + rays.directions[ray] * rays.rayLength;
            NearestHit hit(ToBullet(from), ToBullet(to));
            state->shape->performRaycast(&hit, hit.m_from, hit.m_to);
            return hit.nearest < 0.0f ? -1.0f : hit.nearest * rays.rayLength;
        };
    }

    const bool registered = [] {
        RegisterRayBenchmarks("Bullet-BVH", BulletRays);
        return true;
    }();
}
