/*
 * Exercises the intersection queries of Triangle for 3-D and 2-D vertices: the boolean
 * TriangleIntersection, the form that fills a point list and returns an IntersectionType,
 * CoplanarTriangleIntersection, LineIntersection and LineSegmentIntersection, plus the
 * ReorderCoplanarVertices helper. Table tests pair hand-built shapes with expected answers and
 * often run each pair in both operand orders, so the queries must be symmetric. Randomized tests
 * draw pairs from seeded std::mt19937 engines and classify them with a double-precision reference
 * from TriangleReference.h. They skip pairs too close to a decision boundary to call, require the
 * float answers to match, and check that enough pairs of each kind were compared.
 */
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Geometry/ReorderCoplanarVertices.h"

#include "tests/Geometry/GeometryPrinters.h"
#include "tests/Geometry/TriangleReference.h"
#include "tests/Support/Approx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Quarn;
using Quarn::Testing::ApproxEqual;
using Quarn::Testing::Describe;
using namespace Quarn::Testing::Reference;

namespace
{
    using Triangle3 = Triangle<Vector3>;

    /// The triangle's projection on z = 0.
    Triangle<Vector2> Flat(const Triangle3& t)
    {
        // Keeps x and y and drops z. It is used only on triangles lying in z = 0, so the 2-D
        // overloads can be checked against the 3-D results on the same shapes.
        return Triangle<Vector2>(Vector2(t[0].x, t[0].y), Vector2(t[1].x, t[1].y), Vector2(t[2].x, t[2].y));
    }

    /// Three vertices drawn in order (an argument list would leave the order
    /// of the draws to the compiler).
    template <typename DrawVertex>
    Triangle3 RandomTriangle(const DrawVertex& drawVertex)
    {
        const Vector3 a = drawVertex();
        const Vector3 b = drawVertex();
        const Vector3 c = drawVertex();
        // For a given seed and standard library, this yields the same triangle sequence each run.
        // The failure messages rely on that, since they name a pair by its seed and index.
        return Triangle3(a, b, c);
    }

    // One row of the boolean table. The loop checks expected with each triangle as the receiver in
    // turn.
    struct TrianglePairCase
    {
        std::string name;
        Triangle3 a;
        Triangle3 b;
        bool expected;
    };

    TEST(TriangleIntersection, BooleanTable_BothOperandOrders)
    {
        // Spans x from -10 to 10 along y = -10, with its apex at (0, 10), in z = 0. Most rows test
        // against it.
        const Triangle3 large(Vector3(-10, -10, 0), Vector3(10, -10, 0), Vector3(0, 10, 0));
        const std::vector<TrianglePairCase> cases = {
            {"parallel distinct planes", large, Triangle3(Vector3(-1, -1, 1), Vector3(1, -1, 1), Vector3(0, 1, 1)), false},
            // Only the small triangle's edges pierce; no edge of the large one touches it.
            {"edge piercing the interior", large, Triangle3(Vector3(0, 0, -1), Vector3(1, 0, 1), Vector3(-1, 0.5f, 1)),
             true},
            {"vertex touching the interior", large, Triangle3(Vector3(1, 1, 0), Vector3(2, 1, 3), Vector3(1, 2, 3)), true},
            {"straddling beside the triangle", large,
             Triangle3(Vector3(30, 0, -1), Vector3(31, 0, 1), Vector3(30, 1, 1)), false},
            {"above the plane", large, Triangle3(Vector3(0, 0, 0.001f), Vector3(1, 0, 1), Vector3(0, 1, 1)), false},
            {"coplanar sharing a vertex", Triangle3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)),
             Triangle3(Vector3(0, 0, 0), Vector3(-1, 0, 0), Vector3(0, -1, 0)), true},
            {"coplanar nested", large, Triangle3(Vector3(-1, -1, 0), Vector3(1, -1, 0), Vector3(0, 1, 0)), true},
            {"coplanar overlapping", Triangle3(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0)),
             Triangle3(Vector3(1, 1, 0), Vector3(-1, 1, 0), Vector3(1, -1, 0)), true},
            {"coplanar apart", Triangle3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)),
             Triangle3(Vector3(2, 2, 0), Vector3(3, 2, 0), Vector3(2, 3, 0)), false},
            // Found by fuzzing: a point-sized triangle on the line of an edge,
            // beyond the edge, met the triangle when it came first.
            {"point-sized on an edge's line, beyond the edge",
             Triangle3(Vector3(0, 0, 0), Vector3(4.5e-44f, 0, 0), Vector3(0, 0, 0)),
             Triangle3(Vector3(0, 3.9e-34f, 1), Vector3(3, -1, 0), Vector3(0, 0, 2)), false},
            {"point-sized inside", Triangle3(Vector3(0, 0, 0), Vector3(1e-30f, 0, 0), Vector3(0, 0, 0)), large, true},
        };
        // In the piercing row, the small triangle's edges from (0,0,-1) cross z = 0 halfway, at
        // (0.5,0,0) and (-0.5,0.25,0), both inside large. In the "above the plane" row the gap is
        // 0.001, which must count as apart.
        for (const TrianglePairCase& c : cases)
        {
            // Labels any failure inside this iteration with the row's name, so a failing row can
            // be found in the table.
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.a.TriangleIntersection(c.b), c.expected);
            // The same expectation with the operands swapped. Several rows exist because the
            // answer once depended on which triangle came first.
            EXPECT_EQ(c.b.TriangleIntersection(c.a), c.expected);
        }
    }

    // A triangle whose three vertices lie on one line must behave as a segment: its longest edge.
    // This holds for the boolean form and the point form, in either operand order.
    TEST(TriangleIntersection, ACollinearTriangleIsItsLongestEdge_BothFormsBothOrders)
    {
        // expectedPoints is listed in the order std::sort gives, because the loop sorts the
        // results before comparing them.
        struct Case
        {
            std::string name;
            Triangle3 a;
            Triangle3 b;
            IntersectionType expected;
            std::vector<Vector3> expectedPoints;
        };
        const Triangle3 large(Vector3(-10, -10, 0), Vector3(10, -10, 0), Vector3(0, 10, 0));
        // Vertices in an order whose first edge is not the longest.
        const Triangle3 piercing(Vector3(0, 0, -1), Vector3(0, 0, 0.5f), Vector3(0, 0, 1));
        // The longest edge runs from x = -20 to 20 on y = 0. Large's slanted edges cross y = 0 at
        // x = -5 and x = 5, hence the expected segment from (-5,0,0) to (5,0,0).
        const Triangle3 acrossInPlane(Vector3(-20, 0, 0), Vector3(20, 0, 0), Vector3(5, 0, 0));
        const std::vector<Case> cases = {
            {"piercing the interior", large, piercing, IntersectionType::Point, {Vector3(0, 0, 0)}},
            {"ending on the interior", large, Triangle3(Vector3(1, 1, 0), Vector3(1, 1, 2), Vector3(1, 1, 1)),
             IntersectionType::Point, {Vector3(1, 1, 0)}},
            {"above the plane", large, Triangle3(Vector3(1, 1, 0.001f), Vector3(1, 1, 2), Vector3(1, 1, 1)),
             IntersectionType::None, {}},
            {"piercing the plane beside the triangle", large,
             Triangle3(Vector3(30, 0, -1), Vector3(30, 0, 1), Vector3(30, 0, 0)), IntersectionType::None, {}},
            {"across the triangle in its plane", large, acrossInPlane, IntersectionType::LineSegment,
             {Vector3(-5, 0, 0), Vector3(5, 0, 0)}},
            {"point-sized inside", large, Triangle3(Vector3(1, 2, 0), Vector3(1, 2, 0), Vector3(1, 2, 0)),
             IntersectionType::Point, {Vector3(1, 2, 0)}},
            {"two crossing", piercing, Triangle3(Vector3(-1, -1, 0), Vector3(1, 1, 0), Vector3(0, 0, 0)),
             IntersectionType::Point, {Vector3(0, 0, 0)}},
            {"two skew", piercing, Triangle3(Vector3(-1, -1, 2), Vector3(1, 1, 2), Vector3(0, 0, 2)),
             IntersectionType::None, {}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            for (const bool inOrder : {true, false})
            {
                SCOPED_TRACE(inOrder ? "in order" : "swapped");
                const Triangle3& first = inOrder ? c.a : c.b;
                const Triangle3& second = inOrder ? c.b : c.a;
                // The boolean form must agree with the point form on whether there is any
                // intersection.
                EXPECT_EQ(first.TriangleIntersection(second), c.expected != IntersectionType::None);
                std::vector<Vector3> points;
                // Uses ASSERT because the index loop below reads expectedPoints by the result's
                // count. A wrong type or size ends the whole test, not just this row.
                ASSERT_EQ(first.TriangleIntersection(second, points), c.expected);
                ASSERT_EQ(points.size(), c.expectedPoints.size());
                // Sorting removes the order in which the routine emits points from the comparison.
                std::sort(points.begin(), points.end());
                for (std::size_t index = 0; index < points.size(); ++index)
                {
                    EXPECT_TRUE(ApproxEqual(points[index], c.expectedPoints[index])) << "point " << index;
                }
            }
        }
    }

    TEST(TriangleIntersection, ACollinearTriangleNearTheToleranceMeetsInEitherOrderAlike)
    {
        // Found by fuzzing: a collinear triangle 0.00012 from a vertex of a
        // large triangle, nearly in its plane, met it in one order only.
        const Triangle3 large(Vector3(-0.00512695312f, 0.5f, 192), Vector3(0, 7.19224845e-40f, 0.000122070312f),
                              Vector3(-7.5f, 0, 0));
        // Collinear along the x axis from (4,0,0) to (0,0,0), with a repeated vertex.
        const Triangle3 collinear(Vector3(4, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 0));
        std::vector<Vector3> points;
        // No answer is fixed here. Whatever the forward point form returns, the swapped point form
        // and both boolean calls must agree with it. Reusing points is harmless, since only the
        // returned types are compared.
        const IntersectionType forward = large.TriangleIntersection(collinear, points);
        EXPECT_EQ(collinear.TriangleIntersection(large, points), forward);
        EXPECT_EQ(large.TriangleIntersection(collinear), forward != IntersectionType::None);
        EXPECT_EQ(collinear.TriangleIntersection(large), forward != IntersectionType::None);
    }

    // With Vector2 vertices there is no plane to cross, so only the in-plane test can decide.
    TEST(TriangleIntersection, TwoDimensionalTrianglesUseTheCoplanarTest)
    {
        const Triangle<Vector2> a(Vector2(0, 0), Vector2(4, 0), Vector2(0, 4));
        EXPECT_TRUE(a.TriangleIntersection(Triangle<Vector2>(Vector2(1, 1), Vector2(2, 1), Vector2(1, 2))));
        // This triangle's edge from (1,3) to (3,1) lies on a's hypotenuse x + y = 4. They share
        // only that edge and must still count as meeting.
        EXPECT_TRUE(a.TriangleIntersection(Triangle<Vector2>(Vector2(3, 3), Vector2(1, 3), Vector2(3, 1))));
        EXPECT_FALSE(a.TriangleIntersection(Triangle<Vector2>(Vector2(5, 5), Vector2(6, 5), Vector2(5, 6))));
    }

    TEST(TriangleIntersection, PointFormForCrossingPlanes)
    {
        const Triangle3 large(Vector3(-10, -10, 0), Vector3(10, -10, 0), Vector3(0, 10, 0));
        const Triangle3 piercing(Vector3(0, 0, -1), Vector3(2, 0, 1), Vector3(-2, 0, 1));
        // Starts with five entries. The size check after the call shows that the point form
        // replaces the contents instead of appending.
        std::vector<Vector3> points(5);
        // Piercing's vertex (0,0,-1) joins (2,0,1) and (-2,0,1). Each of those edges crosses z = 0
        // halfway, at (1,0,0) and (-1,0,0).
        ASSERT_EQ(large.TriangleIntersection(piercing, points), IntersectionType::LineSegment);
        ASSERT_EQ(points.size(), 2u);
        std::sort(points.begin(), points.end());
        EXPECT_TRUE(ApproxEqual(points[0], Vector3(-1, 0, 0)));
        EXPECT_TRUE(ApproxEqual(points[1], Vector3(1, 0, 0)));

        const Triangle3 touching(Vector3(1, 1, 0), Vector3(2, 1, 3), Vector3(1, 2, 3));
        // Only the vertex (1,1,0) lies in large's plane, and the other two are above it, so the
        // result is a single point. Here the touching triangle is the receiver.
        ASSERT_EQ(touching.TriangleIntersection(large, points), IntersectionType::Point);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_TRUE(ApproxEqual(points[0], Vector3(1, 1, 0)));

        // A None result must leave the vector as it was: same size and a bit-identical first
        // point.
        const std::vector<Vector3> before = points;
        const Triangle3 beside(Vector3(30, 0, -1), Vector3(31, 0, 1), Vector3(30, 1, 1));
        EXPECT_EQ(large.TriangleIntersection(beside, points), IntersectionType::None);
        EXPECT_EQ(points.size(), before.size());
        EXPECT_TRUE(points[0].PreciselyEqualTo(before[0]));
    }

    // A triangle this close to degenerate must give None in both forms and both orders. NaN or
    // infinite points must not leak into the result.
    TEST(TriangleIntersection, ATriangleWhoseNormalUnderflowsHasNoPlane)
    {
        // Found by fuzzing: a normal of 5e-41 passed for a plane, its squared
        // length underflowed to a zero tolerance, and the point form divided
        // by differences of subnormal distances into NaN and infinity.
        const Triangle3 flat(Vector3(0, 0, 0), Vector3(0, 4, 4), Vector3(0, 0, 1.2e-41f));
        // The flat triangle lies in the plane x = 0. This one has vertices on both sides of that
        // plane.
        const Triangle3 other(Vector3(0, 4, 1), Vector3(1, 5, 1), Vector3(-7.25f, 0, 0.0048828125f));
        for (const bool flatFirst : {true, false})
        {
            SCOPED_TRACE(flatFirst ? "flat first" : "flat second");
            const Triangle3& first = flatFirst ? flat : other;
            const Triangle3& second = flatFirst ? other : flat;
            std::vector<Vector3> points;
            EXPECT_EQ(first.TriangleIntersection(second, points), IntersectionType::None);
            EXPECT_FALSE(first.TriangleIntersection(second));
        }
    }

    // The point form on coplanar pairs, checked against the boolean coplanar test and the 2-D
    // overload.
    TEST(TriangleIntersection, CoplanarPointForm_Table)
    {
        struct Case
        {
            std::string name;
            Triangle3 a;
            Triangle3 b;
            IntersectionType expected;
            std::vector<Vector3> expectedPoints;
        };
        const Triangle3 unit(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
        const Triangle3 large(Vector3(-10, -10, 0), Vector3(10, -10, 0), Vector3(0, 10, 0));
        // Clockwise seen from +z, the reverse of large's counter-clockwise order.
        const Triangle3 inner(Vector3(1, -1, 0), Vector3(0, 1, 0), Vector3(-1, -1, 0));
        const std::vector<Case> cases = {
            {"sharing only a vertex", unit, Triangle3(Vector3(0, 0, 0), Vector3(-1, 0, 0), Vector3(0, -1, 0)),
             IntersectionType::Point, {Vector3(0, 0, 0)}},
            {"sharing part of an edge", unit, Triangle3(Vector3(0.5f, 0, 0), Vector3(2, 0, 0), Vector3(1, -1, 0)),
             IntersectionType::LineSegment, {Vector3(0.5f, 0, 0), Vector3(1, 0, 0)}},
            // The inner triangle keeps its own (clockwise) vertex order.
            {"inner triangle", large, inner, IntersectionType::Polygon,
             {Vector3(1, -1, 0), Vector3(0, 1, 0), Vector3(-1, -1, 0)}},
            {"inside the other", inner, large, IntersectionType::Polygon,
             {Vector3(1, -1, 0), Vector3(0, 1, 0), Vector3(-1, -1, 0)}},
            // The overlap of these two is the square [0, 1] x [0, 1].
            {"overlapping in a quadrilateral", Triangle3(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0)),
             Triangle3(Vector3(1, 1, 0), Vector3(-1, 1, 0), Vector3(1, -1, 0)), IntersectionType::Polygon,
             {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)}},
            {"overlapping in a quadrilateral, clockwise triangle",
             Triangle3(Vector3(0, 0, 0), Vector3(0, 2, 0), Vector3(2, 0, 0)),
             Triangle3(Vector3(1, 1, 0), Vector3(-1, 1, 0), Vector3(1, -1, 0)), IntersectionType::Polygon,
             {Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0)}},
            {"apart", unit, Triangle3(Vector3(2, 2, 0), Vector3(3, 2, 0), Vector3(2, 3, 0)), IntersectionType::None, {}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            std::vector<Vector3> points;
            ASSERT_EQ(c.a.TriangleIntersection(c.b, points), c.expected);
            // CoplanarTriangleIntersection must report a hit exactly when the point form returns
            // something other than None.
            EXPECT_EQ(c.a.CoplanarTriangleIntersection(c.b), c.expected != IntersectionType::None);
            ASSERT_EQ(points.size(), c.expectedPoints.size());
            // Points are compared unsorted, so each row fixes the winding and the starting vertex.
            // The two quadrilateral rows differ only in the first triangle's orientation and
            // expect the same square in opposite windings, each starting at the origin.
            for (std::size_t index = 0; index < points.size(); ++index)
            {
                EXPECT_TRUE(ApproxEqual(points[index], c.expectedPoints[index])) << "point " << index;
            }

            // Every pair lies in z = 0: in 2-D it gives the same answer.
            std::vector<Vector2> flatPoints;
            // The 2-D overload must return the same type and the same point sequence, compared
            // after dropping z from the expectations.
            ASSERT_EQ(Flat(c.a).TriangleIntersection(Flat(c.b), flatPoints), c.expected);
            ASSERT_EQ(flatPoints.size(), c.expectedPoints.size());
            for (std::size_t index = 0; index < flatPoints.size(); ++index)
            {
                const Vector3& expected = c.expectedPoints[index];
                EXPECT_TRUE(ApproxEqual(flatPoints[index], Vector2(expected.x, expected.y))) << "point " << index;
            }
        }
    }

    // The starting square is clockwise about +z. Each case must keep (1,0,0) first and order the
    // rest by angle about the given normal. Counter-clockwise about -z therefore matches clockwise
    // about +z.
    TEST(TriangleIntersection, ReorderCoplanarVertices_AngularOrderAboutTheNormal)
    {
        const std::vector<Vector3> square = {Vector3(1, 0, 0), Vector3(0, -1, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0)};
        // The last argument of ReorderCoplanarVertices maps each element to the point it is
        // ordered by. These elements are points already, so they pass through unchanged.
        const auto identity = [](const Vector3& point) { return point; };
        struct Case
        {
            std::string name;
            Vector3 normal;
            PolygonWinding winding;
            std::vector<Vector3> expected;
        };
        const std::vector<Case> cases = {
            {"counter-clockwise about +z", Vector3(0, 0, 1), PolygonWinding::CounterClockwise,
             {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(-1, 0, 0), Vector3(0, -1, 0)}},
            {"clockwise about +z", Vector3(0, 0, 1), PolygonWinding::Clockwise,
             {Vector3(1, 0, 0), Vector3(0, -1, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0)}},
            {"counter-clockwise about -z", Vector3(0, 0, -1), PolygonWinding::CounterClockwise,
             {Vector3(1, 0, 0), Vector3(0, -1, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0)}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            std::vector<Vector3> points = square;
            ReorderCoplanarVertices(points, c.normal, c.winding, identity);
            ASSERT_EQ(points.size(), c.expected.size());
            for (std::size_t index = 0; index < points.size(); ++index)
            {
                EXPECT_TRUE(ApproxEqual(points[index], c.expected[index])) << "point " << index;
            }
        }
        // With only two points, the second must stay where it was. The check is bitwise, so no
        // rounding through the angle computation is allowed.
        std::vector<Vector3> pair = {Vector3(1, 0, 0), Vector3(0, 5, 0)};
        ReorderCoplanarVertices(pair, Vector3(0, 0, 1), PolygonWinding::Clockwise, identity);
        EXPECT_TRUE(pair[1].PreciselyEqualTo(Vector3(0, 5, 0)));
    }

    // One row of the line table. expectedPoints is compared in order, not sorted.
    struct LineCase
    {
        std::string name;
        Line<Vector3> line;
        IntersectionType expected;
        std::vector<Vector3> expectedPoints;
    };

    // The triangle has its right angle at the origin, its legs along x and y of length 4, and its
    // hypotenuse on x + y = 4.
    TEST(TriangleIntersection, LineIntersection_Table)
    {
        const Triangle3 triangle(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0));
        // In the first row, (1,1,-3) plus t times (0.5,0,1) reaches z = 0 at t = 3, which gives
        // (2.5,1,0). In the "across two edges" row, y = 1 meets the legs at x = 0 and the
        // hypotenuse at x = 3.
        const std::vector<LineCase> cases = {
            {"through the interior", Line<Vector3>(Vector3(1, 1, -3), Vector3(0.5f, 0, 1), false),
             IntersectionType::Point, {Vector3(2.5f, 1, 0)}},
            {"through the plane outside", Line<Vector3>(Vector3(5, 5, -3), Vector3(0, 0, 1), false),
             IntersectionType::None, {}},
            {"in the plane across two edges", Line<Vector3>(Vector3(-1, 1, 0), Vector3(1, 0, 0), false),
             IntersectionType::LineSegment, {Vector3(3, 1, 0), Vector3(0, 1, 0)}},
            {"in the plane through one vertex", Line<Vector3>(Vector3(5, 1, 0), Vector3(1, 1, 0), false),
             IntersectionType::Point, {Vector3(4, 0, 0)}},
            {"in the plane along an edge", Line<Vector3>(Vector3(-1, 0, 0), Vector3(1, 0, 0), false),
             IntersectionType::LineSegment, {Vector3(0, 0, 0), Vector3(4, 0, 0)}},
            {"in the plane outside", Line<Vector3>(Vector3(-1, 9, 0), Vector3(1, 0, 0), false), IntersectionType::None,
             {}},
            {"ray in the plane pointing away", Line<Vector3>(Vector3(-1, 1, 0), Vector3(-1, 0, 0), true),
             IntersectionType::None, {}},
        };
        // The "through one vertex" row's line is y = x - 4. It meets the triangle only at (4,0,0),
        // so a Point is expected, not a segment. The last row passes true and is named as a ray
        // pointing away from the triangle.
        for (const LineCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            std::vector<Vector3> points;
            ASSERT_EQ(triangle.LineIntersection(c.line, points), c.expected);
            ASSERT_EQ(points.size(), c.expectedPoints.size());
            for (std::size_t index = 0; index < points.size(); ++index)
            {
                // Unsorted comparison, so the order of the two segment ends is part of each row's
                // expectation.
                EXPECT_TRUE(ApproxEqual(points[index], c.expectedPoints[index]));
            }
        }
    }

    // One row of the segment table. Rows whose ends both have z = 0 are also replayed in 2-D.
    struct SegmentCase
    {
        std::string name;
        LineSegment<Vector3> segment;
        IntersectionType expected;
        std::vector<Vector3> expectedPoints;
    };

    // Same triangle as the line table. The rows cover a segment crossing the plane, stopping short
    // of it, and every in-plane relation from wholly inside to touching a single vertex.
    TEST(TriangleIntersection, LineSegmentIntersection_Table)
    {
        const Triangle3 triangle(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0));
        // A segment that ends on an edge from outside gives a Point, while one arriving from
        // inside gives a LineSegment. A zero-length segment inside gives a Point.
        const std::vector<SegmentCase> cases = {
            {"piercing the interior", LineSegment<Vector3>(Vector3(1, 1, -1), Vector3(1, 1, 1)), IntersectionType::Point,
             {Vector3(1, 1, 0)}},
            {"short of the plane", LineSegment<Vector3>(Vector3(1, 1, -1), Vector3(1, 1, -0.5f)),
             IntersectionType::None, {}},
            {"in the plane across two edges", LineSegment<Vector3>(Vector3(-1, 1, 0), Vector3(9, 1, 0)),
             IntersectionType::LineSegment, {Vector3(3, 1, 0), Vector3(0, 1, 0)}},
            {"in the plane wholly inside", LineSegment<Vector3>(Vector3(0.5f, 0.5f, 0), Vector3(1.5f, 1, 0)),
             IntersectionType::LineSegment, {Vector3(0.5f, 0.5f, 0), Vector3(1.5f, 1, 0)}},
            {"in the plane from inside to outside", LineSegment<Vector3>(Vector3(1, 1, 0), Vector3(1, -3, 0)),
             IntersectionType::LineSegment, {Vector3(1, 1, 0), Vector3(1, 0, 0)}},
            {"in the plane from outside to inside", LineSegment<Vector3>(Vector3(-2, 1, 0), Vector3(1, 1, 0)),
             IntersectionType::LineSegment, {Vector3(1, 1, 0), Vector3(0, 1, 0)}},
            {"in the plane touching a vertex", LineSegment<Vector3>(Vector3(3, -1, 0), Vector3(5, 1, 0)),
             IntersectionType::Point, {Vector3(4, 0, 0)}},
            {"in the plane ending on an edge from outside", LineSegment<Vector3>(Vector3(1, -2, 0), Vector3(1, 0, 0)),
             IntersectionType::Point, {Vector3(1, 0, 0)}},
            {"in the plane ending on an edge from inside", LineSegment<Vector3>(Vector3(1, 1, 0), Vector3(1, 0, 0)),
             IntersectionType::LineSegment, {Vector3(1, 1, 0), Vector3(1, 0, 0)}},
            {"in the plane along part of an edge", LineSegment<Vector3>(Vector3(-1, 0, 0), Vector3(2, 0, 0)),
             IntersectionType::LineSegment, {Vector3(0, 0, 0), Vector3(2, 0, 0)}},
            {"in the plane outside", LineSegment<Vector3>(Vector3(5, 5, 0), Vector3(6, 5, 0)), IntersectionType::None, {}},
            {"a point inside", LineSegment<Vector3>(Vector3(1, 1, 0), Vector3(1, 1, 0)), IntersectionType::Point,
             {Vector3(1, 1, 0)}},
        };
        for (const SegmentCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            std::vector<Vector3> points;
            ASSERT_EQ(triangle.LineSegmentIntersection(c.segment, points), c.expected);
            ASSERT_EQ(points.size(), c.expectedPoints.size());
            for (std::size_t index = 0; index < points.size(); ++index)
            {
                EXPECT_TRUE(ApproxEqual(points[index], c.expectedPoints[index]));
            }
            // The 2-D triangle sees the in-plane segments the same way.
            if (c.segment.P1.z == 0.0f && c.segment.P2.z == 0.0f)
            {
                // Only rows with both ends in z = 0 reach here. The 2-D triangle and segment must
                // give the same type and points as the 3-D ones.
                const Triangle<Vector2> flat(Vector2(0, 0), Vector2(4, 0), Vector2(0, 4));
                std::vector<Vector2> flatPoints;
                const LineSegment<Vector2> flatSegment(Vector2(c.segment.P1.x, c.segment.P1.y),
                                                       Vector2(c.segment.P2.x, c.segment.P2.y));
                ASSERT_EQ(flat.LineSegmentIntersection(flatSegment, flatPoints), c.expected);
                ASSERT_EQ(flatPoints.size(), c.expectedPoints.size());
                for (std::size_t index = 0; index < flatPoints.size(); ++index)
                {
                    // The 2-D result is widened to Vector3 so it can be compared with the same
                    // expectations, whose z values are all 0.
                    EXPECT_TRUE(ApproxEqual(Vector3(flatPoints[index]), c.expectedPoints[index]));
                }
            }
        }
    }

    // Formats both triangles' vertices with Describe, as "A v0 v1 v2, B v0 v1 v2", for the failure
    // messages of the randomized tests.
    std::string DescribePair(const Triangle3& a, const Triangle3& b)
    {
        std::ostringstream text;
        text << "A " << Describe(a[0]) << " " << Describe(a[1]) << " " << Describe(a[2]) << ", B " << Describe(b[0])
             << " " << Describe(b[1]) << " " << Describe(b[2]);
        return text.str();
    }

    // Triangle a has vertices in the cube [-1, 1]^3. Triangle b has vertices in the same cube
    // shifted by one common offset of up to 1.2 per axis, so pairs range from overlapping to
    // clearly apart.
    TEST(TriangleIntersection, AgreesWithADoublePrecisionReferenceOnRandomPairs)
    {
        const unsigned seed = 424242u;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> vertex(-1.0f, 1.0f);
        std::uniform_real_distribution<float> offset(-1.2f, 1.2f);
        int clearlyApart = 0;
        int clearlyIntersecting = 0;
        for (int index = 0; index < 20000; ++index)
        {
            // Each vertex is drawn as three separate statements, for the same order-of-evaluation
            // reason as RandomTriangle.
            const auto randomVertex = [&] {
                const float x = vertex(engine);
                const float y = vertex(engine);
                const float z = vertex(engine);
                return Vector3(x, y, z);
            };
            // The shift is drawn before either triangle. Changing the order of these draws changes
            // every pair after the first, which would invalidate the logged pair indices.
            const float shiftX = offset(engine);
            const float shiftY = offset(engine);
            const float shiftZ = offset(engine);
            const Vector3 shift(shiftX, shiftY, shiftZ);
            const Triangle3 a = RandomTriangle(randomVertex);
            const Triangle3 b = RandomTriangle([&] { return randomVertex() + shift; });
            const ReferenceTriangle referenceA = ToReference(a);
            const ReferenceTriangle referenceB = ToReference(b);
            bool expected = false;
            // A reference distance above 1e-3 is far beyond any float tolerance, so the answer
            // must be false.
            if (ReferenceDistance(referenceA, referenceB) > 1e-3)
            {
                ++clearlyApart;
                expected = false;
            }
            else if (ReferenceIntersects(ShrunkAboutCentroid(referenceA, 0.99), ShrunkAboutCentroid(referenceB, 0.99)))
            {
                ++clearlyIntersecting;
                expected = true;
            }
            else
            {
                // The remaining pairs touch or nearly touch, where the float tolerance may fairly
                // decide either way, so they are not compared.
                continue;
            }
            const bool forward = a.TriangleIntersection(b);
            const bool backward = b.TriangleIntersection(a);
            // Both operand orders must match the reference. One failure message carries both
            // answers together with the seed and pair index.
            if (forward != expected || backward != expected)
            {
                ADD_FAILURE() << "seed " << seed << ", pair " << index << ": expected " << expected << ", got "
                              << forward << " and " << backward << " for " << DescribePair(a, b);
            }
        }
        // The property must have been exercised on both sides.
        EXPECT_GT(clearlyApart, 2000);
        // Without these lower bounds, a change to the generator could let the test pass while
        // skipping almost every pair.
        EXPECT_GT(clearlyIntersecting, 1000);
    }

    // A triangle with one vertex a little off the other's plane above a
    // point inside it, and the other two vertices well off on the same side:
    // within the tolerance of the plane the pair touches, beyond it the plane
    // separates them. The gaps cluster around the tolerance, where a plane
    // rejection must agree with the tolerant side classification; the
    // expected answer comes from the vertex's distance in double precision,
    // and gaps within the rounding of float at that size are skipped.
    TEST(TriangleIntersection, PairsNearTheToleranceOfEachOthersPlanesAgreeWithADoublePrecisionReference)
    {
        // The plane tolerance the expectations assume: a vertex within 1e-4 of the other plane
        // counts as touching it.
        const double tolerance = 0.0001;
        for (const float size : {1.0f, 10.0f})
        {
            // Gives each size its own seed, so the two passes draw different pairs.
            const unsigned seed = 515151u + static_cast<unsigned>(size);
            std::mt19937 engine(seed);
            std::uniform_real_distribution<float> coordinate(-size, size);
            std::uniform_real_distribution<double> weight(0.1, 1.0);
            std::uniform_real_distribution<double> gapInTolerances(0.5, 1.5);
            std::uniform_real_distribution<double> rise(0.2, 1.0);
            std::uniform_real_distribution<double> along(-1.0, 1.0);
            // Rounding of the placed vertex and of the float test, relative
            // to the tolerance: about 0.1% per unit of size.
            const double undecided = 0.02 * size;
            int touching = 0;
            int separated = 0;
            for (int index = 0; index < 4000; ++index)
            {
                const auto randomVertex = [&] {
                    const float x = coordinate(engine);
                    const float y = coordinate(engine);
                    const float z = coordinate(engine);
                    return Vector3(x, y, z);
                };
                const Vector3 a0 = randomVertex();
                const Vector3 a1 = randomVertex();
                const Vector3 a2 = randomVertex();
                const Triangle3 a(a0, a1, a2);
                const ReferenceTriangle referenceA = ToReference(a);
                const Point3 normal = Cross(referenceA[1] - referenceA[0], referenceA[2] - referenceA[0]);
                const double normalLength = Length(normal);
                // Skips slender triangles. The cross product's length is twice the area, so for
                // size 10 the area must reach 5.
                if (normalLength < 0.1 * size * size)
                {
                    continue;
                }
                const Point3 unitNormal = (1.0 / normalLength) * normal;
                const double w0 = weight(engine);
                const double w1 = weight(engine);
                const double w2 = weight(engine);
                const double total = w0 + w1 + w2;
                // Normalized weights drawn from [0.1, 1] give each vertex a weight of at least 0.1
                // / 2.1, about 0.048. The point therefore lies strictly inside a, away from its
                // edges.
                const Point3 inside = (w0 / total) * referenceA[0] + (w1 / total) * referenceA[1] +
                                      (w2 / total) * referenceA[2];
                // Alternates by parity, so half the pairs lie above a's plane and half below.
                const double side = index % 2 == 0 ? 1.0 : -1.0;
                const double gap = gapInTolerances(engine) * tolerance;
                // The unit tangent, the bitangent and unitNormal form an orthonormal frame, so
                // offsets along the first two stay parallel to a's plane.
                const Point3 tangent = (1.0 / Length(referenceA[1] - referenceA[0])) * (referenceA[1] - referenceA[0]);
                const Point3 bitangent = Cross(unitNormal, tangent);
                // Places a vertex at the given height on the chosen side, shifted up to size along
                // each in-plane axis. Heights from rise are at least 0.2 times size, far beyond
                // the tolerance, so only b0 decides whether the pair touches.
                const auto offPlane = [&](const double height) {
                    const double u = along(engine) * size;
                    const double v = along(engine) * size;
                    const Point3 p = inside + (side * height) * unitNormal + u * tangent + v * bitangent;
                    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
                };
                // Directly above or below the inside point, at the drawn gap, then rounded to
                // float.
                const Point3 nearPoint = inside + (side * gap) * unitNormal;
                const Vector3 b0(static_cast<float>(nearPoint.x), static_cast<float>(nearPoint.y),
                                 static_cast<float>(nearPoint.z));
                const double firstRise = rise(engine) * size;
                const Vector3 b1 = offPlane(firstRise);
                const double secondRise = rise(engine) * size;
                const Vector3 b2 = offPlane(secondRise);
                const Triangle3 b(b0, b1, b2);
                // Measured from the float vertex and a's double reference, so the expectation
                // reflects rounding of b0 and not just the requested gap.
                const double distance = std::abs(Dot(unitNormal, ToPoint(b0) - referenceA[0]));
                bool expected = false;
                // A gap of 0.5 to 0.98 tolerances (size 1) must count as touching. The vertex sits
                // over a's interior, so being within the tolerance means meeting a.
                if (distance <= (1.0 - undecided) * tolerance)
                {
                    ++touching;
                    expected = true;
                }
                else if (distance >= (1.0 + undecided) * tolerance)
                {
                    ++separated;
                    expected = false;
                }
                else
                {
                    continue;
                }
                // Both orders must agree with the reference, including where a's plane rejects b
                // and where b's plane sees a's vertices on one side.
                const bool forward = a.TriangleIntersection(b);
                const bool backward = b.TriangleIntersection(a);
                if (forward != expected || backward != expected)
                {
                    ADD_FAILURE() << "seed " << seed << ", size " << size << ", pair " << index << ": gap "
                                  << distance / tolerance << " tolerances, expected " << expected << ", got "
                                  << forward << " and " << backward << " for " << DescribePair(a, b);
                }
            }
            // Each size must produce enough compared pairs on each side of the tolerance.
            EXPECT_GT(touching, 500) << "size " << size;
            EXPECT_GT(separated, 500) << "size " << size;
        }
    }

    // Where a triangle crosses the plane through planePoint with normal
    // planeNormal: the two edge crossings, or nothing when some vertex lies
    // within margin (a distance along the unit normal) of the plane or all
    // lie on one side.
    bool CrossingsWithPlane(const ReferenceTriangle& t, const Point3& planePoint, const Point3& planeNormal,
                            const double margin, std::array<Point3, 2>& crossings)
    {
        // Normalizing makes the distances true lengths, so margin is a distance and not a multiple
        // of the normal's length.
        const Point3 unitNormal = (1.0 / Length(planeNormal)) * planeNormal;
        std::array<double, 3> distances{};
        for (std::size_t index = 0; index < 3; ++index)
        {
            // A vertex closer than margin makes the crossing ill-conditioned, so the triangle is
            // rejected before any edge is cut.
            distances[index] = Dot(unitNormal, t[index] - planePoint);
            if (std::abs(distances[index]) < margin)
            {
                return false;
            }
        }
        std::size_t found = 0;
        for (std::size_t index = 0; index < 3; ++index)
        {
            const std::size_t next = (index + 1) % 3;
            // After the margin check no distance is zero, so the sign test sees either no change
            // of side or exactly two edges that change side.
            if ((distances[index] > 0) != (distances[next] > 0))
            {
                // The fraction of the edge where the distance reaches zero. For distances 2 and
                // -1, s is 2/3, so the crossing lies two thirds of the way from t[index] to
                // t[next].
                const double s = distances[index] / (distances[index] - distances[next]);
                crossings[found++] = t[index] + s * (t[next] - t[index]);
            }
        }
        // False when all three vertices are on one side, because then no edge crossed.
        return found == 2;
    }

    // Seed and counts are fixed so a logged pair index identifies the same pair again.
    TEST(TriangleIntersection, PointFormAgreesWithADoublePrecisionReferenceOnRandomCrossingPairs)
    {
        // For triangles in planes well apart in angle, with no vertex near the
        // other plane, the common part is the overlap of the two triangles'
        // cuts along the line where the planes meet (Moller's interval test).
        const unsigned seed = 8675309u;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> vertex(-1.0f, 1.0f);
        int compared = 0;
        for (int index = 0; index < 20000; ++index)
        {
            const auto randomVertex = [&] {
                const float x = vertex(engine);
                const float y = vertex(engine);
                const float z = vertex(engine);
                return Vector3(x, y, z);
            };
            const Triangle3 a = RandomTriangle(randomVertex);
            const Triangle3 b = RandomTriangle(randomVertex);
            const ReferenceTriangle referenceA = ToReference(a);
            const ReferenceTriangle referenceB = ToReference(b);
            // Cross products of consecutive edges. They equal the usual cross of two edges from
            // vertex 0, so their length is twice the area.
            const Point3 normalA = Cross(referenceA[1] - referenceA[0], referenceA[2] - referenceA[1]);
            const Point3 normalB = Cross(referenceB[1] - referenceB[0], referenceB[2] - referenceB[1]);
            // Skips small triangles and near-parallel planes. |nA x nB| is |nA||nB| times the sine
            // of the angle between the planes, so planes closer than about 11.5 degrees are
            // skipped.
            if (Length(normalA) < 0.1 || Length(normalB) < 0.1 ||
                Length(Cross(normalA, normalB)) < 0.2 * Length(normalA) * Length(normalB))
            {
                continue;
            }
            std::array<Point3, 2> cutOfA{};
            std::array<Point3, 2> cutOfB{};
            // Each triangle must cross the other's plane cleanly. Each cut is the segment where
            // that triangle meets the other's plane.
            if (!CrossingsWithPlane(referenceA, referenceB[0], normalB, 1e-2, cutOfA) ||
                !CrossingsWithPlane(referenceB, referenceA[0], normalA, 1e-2, cutOfB))
            {
                continue;
            }
            // Both cuts lie on the line where the planes meet, which runs along nA x nB. position
            // gives a point's signed coordinate along that line.
            const Point3 along = Cross(normalA, normalB);
            const auto position = [&along](const Point3& p) { return Dot(along, p) / Length(along); };
            // Orders each cut so that index 0 has the smaller coordinate.
            if (position(cutOfA[0]) > position(cutOfA[1]))
            {
                std::swap(cutOfA[0], cutOfA[1]);
            }
            if (position(cutOfB[0]) > position(cutOfB[1]))
            {
                std::swap(cutOfB[0], cutOfB[1]);
            }
            // The overlap starts at the later of the two starts and ends at the earlier of the two
            // ends. For A at [0, 2] and B at [1, 3], the overlap is [1, 2], of length 1. For A at
            // [0, 1] and B at [2, 3], start 2 and end 1 give -1, meaning disjoint.
            const Point3 start = position(cutOfA[0]) > position(cutOfB[0]) ? cutOfA[0] : cutOfB[0];
            const Point3 end = position(cutOfA[1]) < position(cutOfB[1]) ? cutOfA[1] : cutOfB[1];
            const double overlap = position(end) - position(start);
            // Skips cuts that nearly touch or overlap by almost nothing, where a tolerance could
            // fairly go either way.
            if (std::abs(overlap) < 1e-2)
            {
                continue;
            }
            ++compared;
            std::vector<Vector3> points;
            const IntersectionType result = a.TriangleIntersection(b, points);
            const std::string context =
                "seed " + std::to_string(seed) + ", pair " + std::to_string(index) + ": " + DescribePair(a, b);
            // Disjoint cuts mean the triangles do not meet, so the point form must return None.
            if (overlap < 0)
            {
                EXPECT_EQ(result, IntersectionType::None) << context;
                continue;
            }
            // Overlapping cuts must give a segment with two ends. ASSERT stops the test here,
            // because the points are indexed next.
            ASSERT_EQ(result, IntersectionType::LineSegment) << context;
            ASSERT_EQ(points.size(), 2u) << context;
            const auto distance = [](const Vector3& p, const Point3& q) {
                return Length(Point3{p.x, p.y, p.z} - q);
            };
            // The segment's ends may come in either order.
            const double straight = std::max(distance(points[0], start), distance(points[1], end));
            const double swapped = std::max(distance(points[0], end), distance(points[1], start));
            EXPECT_LT(std::min(straight, swapped), 1e-3) << context;
        }
        // Requires that enough clean crossing pairs survived the filters for the comparison to
        // mean something.
        EXPECT_GT(compared, 1000);
    }
}
