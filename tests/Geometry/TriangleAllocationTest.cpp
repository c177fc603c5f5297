/*
 * Uses Testing::AllocationsOf to count the heap allocations made inside a lambda. Copying and
 * building triangles and running their boolean intersection test must make none, while the form
 * that fills a vector with points does make some. A polygon of four points, and a copy of it, must
 * also stay off the heap until a fifth point is added.
 */
#include "Quarn/Geometry/Polygon.h"
#include "Quarn/Geometry/Triangle.h"
#include "tests/Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace
{
    using namespace Quarn;
    using Triangle3 = Triangle<Vector3>;

    // Hierarchies and meshes hold and copy triangles by the thousand: the
    // three vertices (36 bytes) and the cached normal should be most of one.
    static_assert(sizeof(Triangle3) <= 96);

    TEST(TriangleAllocation, TrianglesAndTheBooleanIntersectionTestAllocateNothing)
    {
        // The first two pairs meet: one crosses z = 0, and the other overlaps in the same plane.
        // The last two do not: they sit side by side in z = 0, or lie in parallel planes 2 apart.
        // Hence the count of 2 expected below.
        const std::vector<std::pair<Triangle3, Triangle3>> pairs = {
            {Triangle3(Vector3(-10, -10, 0), Vector3(10, -10, 0), Vector3(0, 10, 0)),
             Triangle3(Vector3(0, 0, -1), Vector3(1, 0, 1), Vector3(-1, 0.5f, 1))},
            {Triangle3(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0)),
             Triangle3(Vector3(1, 1, 0), Vector3(-1, 1, 0), Vector3(1, -1, 0))},
            {Triangle3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)),
             Triangle3(Vector3(2, 2, 0), Vector3(3, 2, 0), Vector3(2, 3, 0))},
            {Triangle3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)),
             Triangle3(Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2))},
        };
        int intersecting = 0;
        const std::size_t allocations = Testing::AllocationsOf([&] {
            for (const auto& [first, second] : pairs)
            {
                const Triangle3 copy = first;
                // Built from the other triangle's vertices inside the lambda, so construction, not
                // just copying, falls within the count.
                const Triangle3 built(second[0], second[1], second[2]);
                intersecting += copy.TriangleIntersection(built) ? 1 : 0;
            }
        });
        EXPECT_EQ(allocations, 0U);
        EXPECT_EQ(intersecting, 2);

        // The counter does see allocations: the point-returning form makes some.
        std::vector<Vector3> points;
        IntersectionType result = IntersectionType::None;
        // This coplanar pair overlaps in an area, so the result is IntersectionType::Polygon and
        // its points are written to the vector.
        EXPECT_GT(Testing::AllocationsOf([&] { result = pairs[1].first.TriangleIntersection(pairs[1].second, points); }),
                  0U);
        EXPECT_EQ(result, IntersectionType::Polygon);
    }

    TEST(TriangleAllocation, PolygonsKeepTheirFirstFourPointsInline)
    {
        Polygon<Vector3> polygon;
        const std::size_t allocations = Testing::AllocationsOf([&] {
            polygon.AddPoint(Vector3(0, 0, 0));
            polygon.AddPoint(Vector3(1, 0, 0));
            polygon.AddPoint(Vector3(1, 1, 0));
            polygon.AddPoint(Vector3(0, 1, 0));
            // The copy is taken inside the counted lambda, so copying four points must not
            // allocate either.
            const Polygon<Vector3> copy = polygon;
            EXPECT_TRUE(copy.PointIsOnPolygon(Vector3(0.5f, 0.5f, 0)));
        });
        EXPECT_EQ(allocations, 0U);
        // The fifth point is added outside the earlier count and must allocate; afterwards the
        // polygon holds all 5 points.
        EXPECT_GT(Testing::AllocationsOf([&] { polygon.AddPoint(Vector3(-1, 0.5f, 0)); }), 0U);
        EXPECT_EQ(polygon.NumPoints(), 5U);
    }
}
