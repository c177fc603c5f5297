/*
 * Checks the basic operations of the triangle type against hand-worked answers: construction and
 * normal, the tolerance-aware validity check, barycentric coordinates, the centroid of two
 * triangles, point-on and point-within tests, and classification and intersection of a triangle
 * against a plane. Most tests are tables whose rows go through one loop, with SCOPED_TRACE naming
 * the failing row. Where a Vector2 form exists, the same row is also checked on the 2-D triangle,
 * with z dropped.
 */
#include "Quarn/Geometry/Plane.h"
#include "Quarn/Geometry/Triangle.h"

#include "tests/Geometry/GeometryPrinters.h"
#include "tests/Support/Approx.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace Quarn;
using Quarn::Testing::ApproxEqual;
using Quarn::Testing::DrawVector3;

namespace
{
    const float EPSILON = FLOAT_BASE_TOLERANCE;

    // The normal is the unnormalized cross product (2,0,0) x (0,3,0) = (0,0,6), twice the area. A
    // full triangle refuses AddPoint and keeps its corners.
    TEST(Triangle, ConstructionNormalAndFixedPoints)
    {
        Triangle<Vector3> triangle(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 3, 0));
        EXPECT_EQ(triangle.NumPoints(), 3u);
        EXPECT_TRUE(triangle.Normal().PreciselyEqualTo(Vector3(0, 0, 6)));
        EXPECT_FALSE(triangle.AddPoint(Vector3(1, 1, 0)));
        EXPECT_EQ(triangle.NumPoints(), 3u);
        EXPECT_TRUE(triangle[2].PreciselyEqualTo(Vector3(0, 3, 0)));

        const Triangle<Vector3> collinear(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0));
        // A collinear triangle still counts as well defined even though its normal is exactly
        // zero, so IsWellDefined says nothing about degeneracy.
        EXPECT_TRUE(collinear.IsWellDefined());
        EXPECT_TRUE(collinear.Normal().PreciselyEqualTo(Vector3(0, 0, 0)));

        const Triangle<Vector2> flat(Vector2(0, 0), Vector2(2, 0), Vector2(0, 3));
        // The 2-D triangle still reports a 3-D normal along z.
        EXPECT_TRUE(flat.Normal().PreciselyEqualTo(Vector3(0, 0, 6)));
        EXPECT_EQ(Triangle<Vector3>().NumPoints(), 0u);
    }

    TEST(Triangle, IsValidTriangle_Table)
    {
        struct Case
        {
            std::string name;
            Vector3 a;
            Vector3 b;
            Vector3 c;
            float factor;
            bool expected;
        };
        // The sliver's cross product is (0, 0, 1e-5): a tenth of the tolerance.
        const std::vector<Case> cases = {
            {"unit right triangle", Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), 1.0f, true},
            {"collinear", Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(3, 3, 3), 1.0f, false},
            {"collinear without tolerance", Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(3, 3, 3), NO_TOLERANCE, false},
            {"sliver with tolerance", Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1e-5f, 0), 1.0f, false},
            {"sliver without tolerance", Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1e-5f, 0), NO_TOLERANCE, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // The collinear corners give a cross product of exactly zero, so they fail with or
            // without tolerance. The sliver passes only when the tolerance is turned off.
            EXPECT_EQ(Triangle<Vector3>::IsValidTriangle(c.a, c.b, c.c, c.factor), c.expected);
        }
    }

    TEST(Triangle, ComputeBarycentricCoordinates_Table)
    {
        struct Case
        {
            std::string name;
            Vector3 q;
            Vector3 expected;
        };
        // Expected weights are ordered as corners 0, 1, 2. For example, (0.25, 0.25) weighs 1 -
        // 0.25 - 0.25 = 0.5 on corner 0 and 0.25 on each of the other two.
        const std::vector<Case> cases = {
            {"interior", Vector3(0.25f, 0.25f, 0), Vector3(0.5f, 0.25f, 0.25f)},
            {"vertex 0", Vector3(0, 0, 0), Vector3(1, 0, 0)},
            {"vertex 1", Vector3(1, 0, 0), Vector3(0, 1, 0)},
            {"vertex 2", Vector3(0, 1, 0), Vector3(0, 0, 1)},
            {"edge midpoint", Vector3(0.5f, 0.5f, 0), Vector3(0, 0.5f, 0.5f)},
        };
        const Triangle<Vector3> triangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
        const Triangle<Vector2> flat(Vector2(0, 0), Vector2(1, 0), Vector2(0, 1));
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_TRUE(ApproxEqual(triangle.ComputeBarycentricCoordinates(c.q), c.expected));
            EXPECT_TRUE(ApproxEqual(flat.ComputeBarycentricCoordinates(Vector2(c.q.x, c.q.y)), c.expected));
        }
    }

    TEST(Triangle, ComputeBarycentricCoordinates_RecoversRandomInteriorWeights)
    {
        const unsigned seed = 1234u;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const auto randomVector = [&] { return DrawVector3(engine, coordinate); };
        for (int index = 0; index < 300; ++index)
        {
            const Vector3 a = randomVector();
            const Vector3 b = randomVector();
            const Vector3 c = randomVector();
            const Triangle<Vector3> triangle(a, b, c);
            // Skips triangles whose normal is shorter than 1, that is, whose area is under 0.5.
            // Near-degenerate corners would make the recovered weights unstable.
            if (triangle.Normal().norm() < 1.0f)
            {
                continue;
            }
            float weight1 = unit(engine);
            float weight2 = unit(engine);
            // Folds the pair of weights into the triangle u + v <= 1. For example, 0.8 and 0.6
            // become 0.2 and 0.4, so the point q always lies inside the triangle.
            if (weight1 + weight2 > 1.0f)
            {
                weight1 = 1.0f - weight1;
                weight2 = 1.0f - weight2;
            }
            const Vector3 weights(1.0f - weight1 - weight2, weight1, weight2);
            const Vector3 q = weights.x * triangle[0] + weights.y * triangle[1] + weights.z * triangle[2];
            // The trace carries the fixed seed and the draw index, so a failing triangle can be
            // drawn again.
            SCOPED_TRACE("seed " + std::to_string(seed) + ", triangle " + std::to_string(index));
            EXPECT_TRUE(ApproxEqual(triangle.ComputeBarycentricCoordinates(q), weights, 50.0f));
        }
    }

    TEST(Triangle, ComputeCentroidOfTwoTriangles)
    {
        const Triangle<Vector3> first(Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(0, 3, 0));
        const Triangle<Vector3> second(Vector3(0, 0, 6), Vector3(3, 0, 6), Vector3(0, 3, 6));
        // Both triangles have the same area, so the expected point is the plain mean of their
        // centroids (1,1,0) and (1,1,6).
        EXPECT_TRUE(ApproxEqual(Triangle<Vector3>::ComputeCentroid(first, second), Vector3(1, 1, 3)));
    }

    TEST(Triangle, SameSidePointTest_Table)
    {
        struct Case
        {
            std::string name;
            Vector3 q;
            bool onTriangle;
            bool withinTriangle;
            // The 2-D form first checks the bounding rectangle without
            // tolerance, and knows no third coordinate.
            bool flatOnTriangle;
            bool flatWithinTriangle;
        };
        const std::vector<Case> cases = {
            {"interior", Vector3(0.25f, 0.25f, 0), true, true, true, true},
            {"on an edge", Vector3(0.5f, 0, 0), true, false, true, false},
            {"on the hypotenuse", Vector3(0.5f, 0.5f, 0), true, false, true, false},
            {"at a vertex", Vector3(1, 0, 0), true, false, true, false},
            {"half tolerance outside", Vector3(0.5f, -0.5f * EPSILON, 0), true, false, false, false},
            {"half tolerance outside the hypotenuse", Vector3(0.5f, 0.5f + 0.3f * EPSILON, 0), true, false, true, false},
            {"twice tolerance outside", Vector3(0.5f, -2 * EPSILON, 0), false, false, false, false},
            {"outside on an edge's line", Vector3(2, 0, 0), false, false, false, false},
            {"outside", Vector3(1, 1, 0), false, false, false, false},
            {"above the plane", Vector3(0.25f, 0.25f, 1), false, false, true, true},
        };
        const Triangle<Vector3> triangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
        const Triangle<Vector2> flat(Vector2(0, 0), Vector2(1, 0), Vector2(0, 1));
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(triangle.PointIsOnPolygon(c.q), c.onTriangle);
            EXPECT_EQ(triangle.PointIsWithinPolygon(c.q), c.withinTriangle);
            EXPECT_EQ(flat.PointIsOnPolygon(Vector2(c.q.x, c.q.y)), c.flatOnTriangle);
            EXPECT_EQ(flat.PointIsWithinPolygon(Vector2(c.q.x, c.q.y)), c.flatWithinTriangle);
        }
    }

    TEST(Triangle, PlaneTriangleIntersectionTest_Table)
    {
        struct Case
        {
            std::string name;
            Triangle<Vector3> triangle;
            TrianglePlaneRelation expected;
        };
        // Both arguments are (0,0,1), so this is the plane z = 1 whichever argument is the point
        // and which the normal.
        const Plane plane(Vector3(0, 0, 1), Vector3(0, 0, 1));
        const std::vector<Case> cases = {
            {"above", Triangle<Vector3>(Vector3(0, 0, 2), Vector3(1, 0, 3), Vector3(0, 1, 2)),
             TrianglePlaneRelation::PositiveSide},
            {"below", Triangle<Vector3>(Vector3(0, 0, 0), Vector3(1, 0, -3), Vector3(0, 1, 0)),
             TrianglePlaneRelation::NegativeSide},
            {"one vertex in the plane, two above", Triangle<Vector3>(Vector3(0, 0, 1), Vector3(1, 0, 3), Vector3(0, 1, 2)),
             TrianglePlaneRelation::PositiveSide},
            {"an edge in the plane, one vertex below",
             Triangle<Vector3>(Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(0, 1, 0.5f)),
             TrianglePlaneRelation::NegativeSide},
            {"all within the tolerance",
             Triangle<Vector3>(Vector3(0, 0, 1 + 0.5f * EPSILON), Vector3(1, 0, 1 - 0.5f * EPSILON), Vector3(0, 1, 1)),
             TrianglePlaneRelation::Coplanar},
            {"straddling", Triangle<Vector3>(Vector3(0, 0, 0), Vector3(1, 0, 3), Vector3(0, 1, 1)),
             TrianglePlaneRelation::Straddles},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(plane.triangleIntersectionTest(c.triangle), c.expected);
        }
    }

    TEST(Triangle, PlaneTriangleIntersection_Table)
    {
        struct Case
        {
            std::string name;
            Triangle<Vector3> triangle;
            IntersectionType expected;
            Vector3 expectedP1;
            Vector3 expectedP2;
        };
        const Plane plane(Vector3(0, 0, 1), Vector3(0, 0, 1));
        const Vector3 origin;
        // Vertex (5, 5, 8e-5 + 1) lies within the tolerance of the plane: the
        // short edge towards (6, 5, 1.5) puts its crossing beyond the
        // tolerance in the edge parameter, the long edge towards (5, 5, 101)
        // does not, so exactly one edge reports a point.
        const std::vector<Case> cases = {
            {"crossing two edges", Triangle<Vector3>(Vector3(0, 0, 0), Vector3(2, 0, 2), Vector3(0, 2, 2)),
             IntersectionType::LineSegment, Vector3(1, 0, 1), Vector3(0, 1, 1)},
            {"through a vertex and the opposite edge",
             Triangle<Vector3>(Vector3(0, 0, 1), Vector3(2, 0, 0), Vector3(2, 0, 2)), IntersectionType::LineSegment,
             Vector3(0, 0, 1), Vector3(2, 0, 1)},
            {"touching at a vertex", Triangle<Vector3>(Vector3(0, 0, 1), Vector3(2, 0, 2), Vector3(0, 2, 2)),
             IntersectionType::Point, Vector3(0, 0, 1), origin},
            {"an edge in the plane", Triangle<Vector3>(Vector3(0, 0, 1), Vector3(2, 0, 1), Vector3(0, 2, 2)),
             IntersectionType::LineSegment, Vector3(0, 0, 1), Vector3(2, 0, 1)},
            {"missing", Triangle<Vector3>(Vector3(0, 0, 2), Vector3(2, 0, 2), Vector3(0, 2, 3)), IntersectionType::None,
             origin, origin},
            {"parallel apart", Triangle<Vector3>(Vector3(0, 0, 2), Vector3(2, 0, 2), Vector3(0, 2, 2)),
             IntersectionType::None, origin, origin},
            {"in the plane", Triangle<Vector3>(Vector3(0, 0, 1), Vector3(2, 0, 1), Vector3(0, 2, 1)),
             IntersectionType::Polygon, origin, origin},
            {"one edge reports a point",
             Triangle<Vector3>(Vector3(5, 5, 1 + 8e-5f), Vector3(6, 5, 1.5f), Vector3(5, 5.01f, 101)),
             IntersectionType::Point, Vector3(5, 5, 1), origin},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Vector3 p1;
            Vector3 p2;
            const IntersectionType result = plane.TriangleIntersection(c.triangle, p1, p2);
            // ASSERT ends the whole test on a wrong type, so the point checks below never read
            // outputs of a kind the call did not produce. p1 is compared only for Point and
            // LineSegment, and p2 only for LineSegment.
            ASSERT_EQ(result, c.expected);
            if (result == IntersectionType::Point || result == IntersectionType::LineSegment)
            {
                EXPECT_TRUE(ApproxEqual(p1, c.expectedP1));
            }
            if (result == IntersectionType::LineSegment)
            {
                EXPECT_TRUE(ApproxEqual(p2, c.expectedP2));
            }
        }
    }
}
