// Bullet's triangle-triangle test as its GImpact meshes run it: the planes
// of both triangles, the conservative overlap test, then the clipping test.
// Margins are zero so that Bullet answers the same boolean question.

#include "TrianglePairs.h"

#include <BulletCollision/Gimpact/btTriangleShapeEx.h>

#include <array>

namespace
{
    using namespace Quarn::Benchmarks;
    using BulletPair = std::array<btPrimitiveTriangle, 2>;

    btPrimitiveTriangle ToBullet(const PairVertices& vertices, const std::size_t first)
    {
        btPrimitiveTriangle converted;
        for (std::size_t corner = 0; corner < 3; ++corner)
        {
            const Quarn::Vector3& vertex = vertices[first + corner];
            converted.m_vertices[corner] = btVector3(vertex.x, vertex.y, vertex.z);
        }
        converted.m_margin = 0.0f;
        return converted;
    }

    const bool registered = [] {
        RegisterTriangleBenchmarks<BulletPair>(
            "Bullet",
            [](const PairVertices& vertices) {
                return BulletPair{ToBullet(vertices, 0), ToBullet(vertices, 3)};
            },
            [](const BulletPair& pair) {
                // The planes are part of the work: Quarn and FCL derive theirs
                // from the vertices on every call too.
                btPrimitiveTriangle first = pair[0];
                btPrimitiveTriangle second = pair[1];
                first.buildTriPlane();
                second.buildTriPlane();
                GIM_TRIANGLE_CONTACT contact;
                return first.overlap_test_conservative(second) &&
                       first.find_triangle_collision_clip_method(second, contact);
            });
        return true;
    }();
}
