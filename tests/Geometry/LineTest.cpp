/*
 * Tests the Line template in 2-D and 3-D: its default and degenerate forms, evaluation of points
 * with ray clamping, the point-on-line test, and intersection with other lines and with line
 * segments. Most intersection checks are tables of named cases run in a loop under SCOPED_TRACE,
 * so a failure names its case. Out-parameters are compared only for the result types expected to
 * fill them. A seeded random test builds line pairs around a known crossing point. Boundary cases
 * place points half, twice or ten times EPSILON away, which pins the expected tolerance edge from
 * both sides.
 */
#include "Quarn/Geometry/Line.h"
#include "Quarn/Geometry/LineSegment.h"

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
    // The shared tolerance for the boundary cases. The tests expect offsets of half of it to be
    // accepted and offsets of two or ten times it to be rejected.
    const float EPSILON = FLOAT_BASE_TOLERANCE;

    // A default Line is expected to start at the origin, point along +x with unit length, and
    // extend both ways. The Vector2 form gets the 2-D +x direction.
    TEST(Line, DefaultIsTheXAxisAsAWholeLine)
    {
        const Line<Vector3> line;
        EXPECT_TRUE(line.P.PreciselyEqualTo(Vector3(0, 0, 0)));
        EXPECT_TRUE(line.V.PreciselyEqualTo(Vector3(1, 0, 0)));
        EXPECT_FALSE(line.isRay);
        const Line<Vector2> flat;
        EXPECT_TRUE(flat.V.PreciselyEqualTo(Vector2(1, 0)));
    }

    // Only an exactly zero direction is expected to be degenerate. A component of 1e-20, far below
    // any tolerance, must still count as a usable direction, so IsDegenerate is not expected to
    // compare the length against a threshold.
    TEST(Line, DegenerateOnlyForAnExactlyZeroDirection)
    {
        EXPECT_TRUE(Line<Vector3>(Vector3(1, 2, 3), Vector3(0, 0, 0), false).IsDegenerate());
        EXPECT_FALSE(Line<Vector3>(Vector3(1, 2, 3), Vector3(0, 1e-20f, 0), false).IsDegenerate());
    }

    // GetPointOnLine(t) gives P + t*V. For the whole line, t = -0.5 gives (1,1,0) + (-1,0,0) =
    // (0,1,0). The ray returns its origin for that t, while t = 1.5 goes forward to (1,1,0) +
    // (3,0,0) = (4,1,0).
    TEST(Line, GetPointOnLine_RayClampsBehindItsOrigin)
    {
        const Line<Vector3> line(Vector3(1, 1, 0), Vector3(2, 0, 0), false);
        const Line<Vector3> ray(Vector3(1, 1, 0), Vector3(2, 0, 0), true);
        EXPECT_TRUE(ApproxEqual(line.GetPointOnLine(-0.5f), Vector3(0, 1, 0)));
        EXPECT_TRUE(ApproxEqual(ray.GetPointOnLine(-0.5f), Vector3(1, 1, 0)));
        EXPECT_TRUE(ApproxEqual(ray.GetPointOnLine(1.5f), Vector3(4, 1, 0)));
        // Within the tolerance behind the origin the ray still extrapolates.
        EXPECT_TRUE(ApproxEqual(ray.GetPointOnLine(-0.5f * EPSILON), Vector3(1 - EPSILON, 1, 0)));
    }

    // Checks IsPointOnLine against a line from the origin along unit x. A query's distance from
    // the line is then its y, and its position along the line is its x.
    TEST(Line, IsPointOnLine_Table)
    {
        // One row: a label for the trace, whether the line is a ray, the query point and the
        // expected answer.
        struct Case
        {
            std::string name;
            bool isRay;
            Vector3 q;
            bool expected;
        };
        // Unit direction: the cross product is the distance from the line.
        const std::vector<Case> cases = {
            {"on the line ahead", false, Vector3(5, 0, 0), true},
            {"on the line behind", false, Vector3(-5, 0, 0), true},
            {"half tolerance off the line", false, Vector3(3, 0.5f * EPSILON, 0), true},
            {"twice tolerance off the line", false, Vector3(3, 2 * EPSILON, 0), false},
            {"ahead of a ray", true, Vector3(5, 0, 0), true},
            {"behind a ray", true, Vector3(-5, 0, 0), false},
            {"at a ray's origin", true, Vector3(0, 0, 0), true},
            {"half tolerance behind a ray", true, Vector3(-0.5f * EPSILON, 0, 0), true},
            {"twice tolerance behind a ray", true, Vector3(-2 * EPSILON, 0, 0), false},
        };
        // Every row rebuilds the same line; only isRay changes. Ray rows at -0.5 and -2 EPSILON
        // show that a point slightly behind the origin is still accepted within the tolerance.
        for (const Case& c : cases)
        {
            // Tags every failure in this iteration with the row's name.
            SCOPED_TRACE(c.name);
            const Line<Vector3> line(Vector3(0, 0, 0), Vector3(1, 0, 0), c.isRay);
            EXPECT_EQ(line.IsPointOnLine(c.q), c.expected);
        }
        // A wider factor accepts proportionally more.
        EXPECT_TRUE(Line<Vector3>().IsPointOnLine(Vector3(3, 5 * EPSILON, 0), 10.0f));
    }

    // One line-pair row. expectedP1 is checked only for Point and LineSegment results, and
    // expectedP2 only for LineSegment. Rows that fill neither use the origin as filler.
    struct LinePairCase
    {
        std::string name;
        Line<Vector3> a;
        Line<Vector3> b;
        IntersectionType expected;
        Vector3 expectedP1;
        Vector3 expectedP2;
    };

    // Example: a runs from (-1,2,0) along x and b from (3,-4,0) along y. They meet at (3,2,0),
    // which is a's P + 4V and b's P + 6V. In the ray rows, a crossing at a negative parameter of a
    // ray gives None: the ray starting at (4,2,0) would need t = -1 to reach x = 3.
    TEST(Line, GetLineIntersection_Table)
    {
        const Vector3 origin(0, 0, 0);
        const Vector3 x(1, 0, 0);
        const Vector3 y(0, 1, 0);
        // Expected classes: whole coincident lines give Line. A ray lying on a line, or two rays
        // sharing a direction, give Overlap. Rays facing each other give the LineSegment between
        // their origins. Rays from one origin in opposite directions touch only at that origin.
        const std::vector<LinePairCase> cases = {
            {"crossing lines", Line<Vector3>(Vector3(-1, 2, 0), x, false), Line<Vector3>(Vector3(3, -4, 0), y, false),
             IntersectionType::Point, Vector3(3, 2, 0), origin},
            {"skew ten tolerances apart", Line<Vector3>(origin, x, false),
             Line<Vector3>(Vector3(0, 0, 10 * EPSILON), y, false), IntersectionType::None, origin, origin},
            {"skew half a tolerance apart", Line<Vector3>(origin, x, false),
             Line<Vector3>(Vector3(0, 0, 0.5f * EPSILON), y, false), IntersectionType::Point, origin, origin},
            {"zero direction", Line<Vector3>(origin, Vector3(0, 0, 0), false), Line<Vector3>(origin, y, false),
             IntersectionType::None, origin, origin},
            {"parallel distinct lines", Line<Vector3>(origin, x, false),
             Line<Vector3>(Vector3(0, 1, 0), Vector3(-2, 0, 0), false), IntersectionType::None, origin, origin},
            {"coincident lines", Line<Vector3>(origin, x, false), Line<Vector3>(Vector3(7, 0, 0), Vector3(-2, 0, 0), false),
             IntersectionType::Line, origin, origin},
            {"ray crossing a line ahead", Line<Vector3>(Vector3(-1, 2, 0), x, true), Line<Vector3>(Vector3(3, 0, 0), y, false),
             IntersectionType::Point, Vector3(3, 2, 0), origin},
            {"line crossing behind a ray", Line<Vector3>(Vector3(4, 2, 0), x, true), Line<Vector3>(Vector3(3, 0, 0), y, false),
             IntersectionType::None, origin, origin},
            {"second ray reached from behind", Line<Vector3>(Vector3(-1, 2, 0), x, false),
             Line<Vector3>(Vector3(3, 3, 0), y, true), IntersectionType::None, origin, origin},
            {"ray on a line", Line<Vector3>(Vector3(2, 0, 0), x, true), Line<Vector3>(origin, x, false),
             IntersectionType::Overlap, origin, origin},
            {"line holding a ray", Line<Vector3>(origin, x, false), Line<Vector3>(Vector3(2, 0, 0), -x, true),
             IntersectionType::Overlap, origin, origin},
            {"ray beside a parallel line", Line<Vector3>(Vector3(2, 1, 0), x, true), Line<Vector3>(origin, x, false),
             IntersectionType::None, origin, origin},
            {"rays pointing at each other", Line<Vector3>(origin, x, true), Line<Vector3>(Vector3(3, 0, 0), -x, true),
             IntersectionType::LineSegment, origin, Vector3(3, 0, 0)},
            {"rays pointing away from each other", Line<Vector3>(origin, -x, true),
             Line<Vector3>(Vector3(3, 0, 0), x, true), IntersectionType::None, origin, origin},
            {"rays from one origin in opposite directions", Line<Vector3>(Vector3(1, 1, 1), x, true),
             Line<Vector3>(Vector3(1, 1, 1), -2 * x, true), IntersectionType::Point, Vector3(1, 1, 1), origin},
            {"rays from one origin in one direction", Line<Vector3>(Vector3(1, 1, 1), x, true),
             Line<Vector3>(Vector3(1, 1, 1), 3 * x, true), IntersectionType::Overlap, origin, origin},
            {"rays one behind the other in one direction", Line<Vector3>(origin, x, true),
             Line<Vector3>(Vector3(3, 0, 0), x, true), IntersectionType::Overlap, origin, origin},
        };
        // Each row is checked in the order a.GetLineIntersection(b); the table is not run in
        // reverse, so asymmetry between a and b is not covered.
        for (const LinePairCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            Vector3 p1;
            Vector3 p2;
            const IntersectionType result = c.a.GetLineIntersection(c.b, p1, p2);
            // ASSERT returns from the whole test, so a wrong type ends the remaining rows too. The
            // points mean nothing until the type matches.
            ASSERT_EQ(result, c.expected);
            // For Line, Overlap and None, the out-parameters are not inspected.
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

    // b is the vertical line x = 2 lifted half a tolerance in z, so it still counts as crossing a.
    // p1 must be exactly (2,0,0), the point on a, not a point between the two lines.
    TEST(Line, GetLineIntersection_HalfToleranceSkewGivesTheClosestPointOfTheFirstLine)
    {
        const Line<Vector3> a(Vector3(0, 0, 0), Vector3(1, 0, 0), false);
        const Line<Vector3> b(Vector3(2, -1, 0.5f * EPSILON), Vector3(0, 1, 0), false);
        Vector3 p1;
        Vector3 p2;
        ASSERT_EQ(a.GetLineIntersection(b, p1, p2), IntersectionType::Point);
        EXPECT_TRUE(ApproxEqual(p1, Vector3(2, 0, 0), NO_TOLERANCE));
    }

    // Builds 500 line pairs with a known crossing point, then checks both the crossing and a near
    // miss for each pair.
    TEST(Line, GetLineIntersection_AgreesWithConstructedCrossingsOnRandomLines)
    {
        // A fixed seed makes a failure reproducible, and the trace reports it with the pair
        // number.
        const unsigned seed = 20240501u;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
        const auto randomVector = [&] { return DrawVector3(engine, coordinate); };
        // Counts only accepted pairs, so rejected draws do not reduce the 500 pairs checked.
        int tested = 0;
        while (tested < 500)
        {
            const Vector3 crossing = randomVector();
            const Vector3 directionA = randomVector();
            const Vector3 directionB = randomVector();
            // Keep the pairs well conditioned: directions at least 30 degrees apart.
            const float sine = directionA.cross(directionB).norm() / (directionA.norm() * directionB.norm());
            // Rejects directions shorter than 1 and pairs whose sine is under 0.5, that is, closer
            // than 30 degrees to parallel. Those would amplify rounding in the crossing point.
            if (directionA.norm() < 1.0f || directionB.norm() < 1.0f || sine < 0.5f)
            {
                continue;
            }
            ++tested;
            // a's origin lies 0.3 directions before the crossing, so the crossing is at a's
            // parameter 0.3. b's origin lies 0.7 past it, so the crossing is at b's parameter
            // -0.7. That is allowed only because neither is a ray.
            const Line<Vector3> a(crossing - 0.3f * directionA, directionA, false);
            const Line<Vector3> b(crossing + 0.7f * directionB, directionB, false);
            SCOPED_TRACE("seed " + std::to_string(seed) + ", pair " + std::to_string(tested));
            Vector3 p1;
            Vector3 p2;
            ASSERT_EQ(a.GetLineIntersection(b, p1, p2), IntersectionType::Point);
            // Factor 20 on the tolerance, because the reconstructed point carries rounding from
            // coordinates up to 10 and the subtractions above.
            EXPECT_TRUE(ApproxEqual(p1, crossing, 20.0f));
            // Moved apart along the common normal by ten tolerances, they miss.
            const Vector3 apart = directionA.cross(directionB).normVector() * (10 * EPSILON);
            // Shifts b by 10 EPSILON along the unit common normal of the two directions. This
            // makes the lines skew at a distance well beyond the tolerance, while keeping b's
            // direction.
            const Line<Vector3> moved(b.P + apart, b.V, false);
            EXPECT_EQ(a.GetLineIntersection(moved, p1, p2), IntersectionType::None);
        }
    }

    // The line-against-segment table. A segment lying along the line or ray is clipped to the part
    // on it and reported as LineSegment.
    TEST(Line, LineSegmentIntersection_Table)
    {
        // One row: the line, the segment, the expected type and expected endpoints. p1 is checked
        // for every hit, and p2 only for LineSegment.
        struct Case
        {
            std::string name;
            Line<Vector3> line;
            LineSegment<Vector3> segment;
            IntersectionType expected;
            Vector3 expectedP1;
            Vector3 expectedP2;
        };
        const Vector3 origin(0, 0, 0);
        const Vector3 x(1, 0, 0);
        // In "only P1 on the ray", (2,0,0)-(-5,0,0) is cut at the ray's origin. The overlap runs
        // from the segment end on the ray to that origin, (0,0,0). The degenerate segment lies on
        // the line but still gives None.
        const std::vector<Case> cases = {
            {"line through the segment", Line<Vector3>(Vector3(0, 1, 0), x, false),
             LineSegment<Vector3>(Vector3(2, 0, 0), Vector3(2, 4, 0)), IntersectionType::Point, Vector3(2, 1, 0), origin},
            {"line past the segment's end", Line<Vector3>(Vector3(0, 5, 0), x, false),
             LineSegment<Vector3>(Vector3(2, 0, 0), Vector3(2, 4, 0)), IntersectionType::None, origin, origin},
            {"line skew to the segment", Line<Vector3>(Vector3(0, 1, 1), x, false),
             LineSegment<Vector3>(Vector3(2, 0, 0), Vector3(2, 4, 0)), IntersectionType::None, origin, origin},
            {"ray pointing away from the segment", Line<Vector3>(Vector3(3, 1, 0), x, true),
             LineSegment<Vector3>(Vector3(2, 0, 0), Vector3(2, 4, 0)), IntersectionType::None, origin, origin},
            {"segment lying on a line", Line<Vector3>(origin, x, false),
             LineSegment<Vector3>(Vector3(2, 0, 0), Vector3(5, 0, 0)), IntersectionType::LineSegment, Vector3(2, 0, 0),
             Vector3(5, 0, 0)},
            {"segment wholly on a ray", Line<Vector3>(origin, x, true),
             LineSegment<Vector3>(Vector3(2, 0, 0), Vector3(5, 0, 0)), IntersectionType::LineSegment, Vector3(2, 0, 0),
             Vector3(5, 0, 0)},
            {"only P1 on the ray", Line<Vector3>(origin, x, true),
             LineSegment<Vector3>(Vector3(2, 0, 0), Vector3(-5, 0, 0)), IntersectionType::LineSegment, Vector3(2, 0, 0),
             origin},
            {"only P2 on the ray", Line<Vector3>(origin, x, true),
             LineSegment<Vector3>(Vector3(-5, 0, 0), Vector3(2, 0, 0)), IntersectionType::LineSegment, Vector3(2, 0, 0),
             origin},
            {"segment behind the ray", Line<Vector3>(origin, x, true),
             LineSegment<Vector3>(Vector3(-5, 0, 0), Vector3(-2, 0, 0)), IntersectionType::None, origin, origin},
            {"parallel segment beside the line", Line<Vector3>(origin, x, false),
             LineSegment<Vector3>(Vector3(2, 1, 0), Vector3(5, 1, 0)), IntersectionType::None, origin, origin},
            {"degenerate segment", Line<Vector3>(origin, x, false),
             LineSegment<Vector3>(Vector3(2, 0, 0), Vector3(2, 0, 0)), IntersectionType::None, origin, origin},
        };
        // Unlike the line-pair table, p1 is compared for Point as well as LineSegment results.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Vector3 p1;
            Vector3 p2;
            const IntersectionType result = c.line.LineSegmentIntersection(c.segment, p1, p2);
            // Stops the whole test on the first wrong type, as in the line-pair table.
            ASSERT_EQ(result, c.expected);
            if (result != IntersectionType::None)
            {
                EXPECT_TRUE(ApproxEqual(p1, c.expectedP1));
            }
            if (result == IntersectionType::LineSegment)
            {
                EXPECT_TRUE(ApproxEqual(p2, c.expectedP2));
            }
        }
    }

    // Runs the 2-D forms on the same shapes as the 3-D tables, with z dropped.
    TEST(Line, TwoDimensionalFormsComputeInTheXyPlane)
    {
        // Both out-parameters start at (9,9), so the check after the coincident case shows the
        // call really writes zero and does not leave p1 unchanged.
        Vector2 p1(9, 9);
        Vector2 p2(9, 9);
        const Line<Vector2> a(Vector2(-1, 2), Vector2(1, 0), false);
        ASSERT_EQ(a.GetLineIntersection(Line<Vector2>(Vector2(3, -4), Vector2(0, 1), false), p1, p2),
                  IntersectionType::Point);
        EXPECT_TRUE(ApproxEqual(p1, Vector2(3, 2)));

        // Coincident lines write the zero vector to p1.
        ASSERT_EQ(a.GetLineIntersection(Line<Vector2>(Vector2(5, 2), Vector2(-1, 0), false), p1, p2),
                  IntersectionType::Line);
        EXPECT_TRUE(p1.PreciselyEqualTo(Vector2(0, 0)));

        // Two rays along one line facing each other. The overlap is the span between their
        // origins, (0,0) to (3,0).
        const Line<Vector2> towards(Vector2(0, 0), Vector2(1, 0), true);
        ASSERT_EQ(towards.GetLineIntersection(Line<Vector2>(Vector2(3, 0), Vector2(-1, 0), true), p1, p2),
                  IntersectionType::LineSegment);
        EXPECT_TRUE(ApproxEqual(p1, Vector2(0, 0)));
        EXPECT_TRUE(ApproxEqual(p2, Vector2(3, 0)));

        // Only (2,0) of the segment (-5,0)-(2,0) lies on the ray. p1 is expected to be that
        // segment end and p2 the ray's origin.
        ASSERT_EQ(towards.LineSegmentIntersection(LineSegment<Vector2>(Vector2(-5, 0), Vector2(2, 0)), p1, p2),
                  IntersectionType::LineSegment);
        EXPECT_TRUE(ApproxEqual(p1, Vector2(2, 0)));
        EXPECT_TRUE(ApproxEqual(p2, Vector2(0, 0)));

        // a is the horizontal line y = 2. The vertical segment x = 1 from y = 0 to 4 crosses it at
        // (1,2).
        ASSERT_EQ(a.LineSegmentIntersection(LineSegment<Vector2>(Vector2(1, 0), Vector2(1, 4)), p1, p2),
                  IntersectionType::Point);
        EXPECT_TRUE(ApproxEqual(p1, Vector2(1, 2)));
        // The same vertical line from y = 3 to 4 stops short of y = 2, so there is no hit.
        EXPECT_EQ(a.LineSegmentIntersection(LineSegment<Vector2>(Vector2(1, 3), Vector2(1, 4)), p1, p2),
                  IntersectionType::None);
    }

    TEST(Line, TwoDimensionalRaysFromOneOriginCompareDirectionsLikeThreeDimensionalOnes)
    {
        // Lifted to 3-D the direction test is dot > 0 without tolerance: tiny
        // aligned directions (dot 2e-6, which the 2-D test would call
        // orthogonal) still go the same way.
        const Line<Vector2> a(Vector2(1, 1), Vector2(0.001f, 0), true);
        // Same origin, and b's direction is twice a's, so the two rays point the same way.
        const Line<Vector2> b(Vector2(1, 1), Vector2(0.002f, 0), true);
        Vector2 p1;
        Vector2 p2;
        // Overlap, not LineSegment or Point, is expected for rays from one origin in the same
        // direction.
        EXPECT_EQ(a.GetLineIntersection(b, p1, p2), IntersectionType::Overlap);
    }
}
