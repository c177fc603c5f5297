/*
 * Tests for Plane cover several groups of behaviour. Construction uses either a point and a normal
 * or a point and two spanning directions. Distances come from the unnormalised normal, and there
 * are parallel and coplanar checks. Intersections are tested with lines, rays, segments and other
 * planes. Most intersection checks are tables run in a loop, where SCOPED_TRACE tags each failure
 * with the case name. A seeded random sweep checks that plane-plane intersection lines lie on both
 * planes for many orientations.
 */
#include "Quarn/Geometry/Plane.h"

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
    // Shared tolerance, used below to probe both sides of the band that pointIsOnPlane accepts.
    const float EPSILON = FLOAT_BASE_TOLERANCE;

    TEST(Plane, ConstructionAndSettersPlaceThePlane)
    {
        // The default plane sits at the origin with normal +z, checked with exact equality.
        const Plane xy;
        EXPECT_TRUE(xy.P.PreciselyEqualTo(Vector3(0, 0, 0)));
        EXPECT_TRUE(xy.N.PreciselyEqualTo(Vector3(0, 0, 1)));
        // The normal is the cross product of the two directions, (2,0,0) x (0,3,0) = (0,0,6), and
        // it is kept at that length.
        const Plane spanned(Vector3(1, 2, 3), Vector3(2, 0, 0), Vector3(0, 3, 0));
        EXPECT_TRUE(spanned.getNormal().PreciselyEqualTo(Vector3(0, 0, 6)));
        // Worked by hand with the unnormalised normal: N . (q - P).
        Plane changed;
        changed.set(Vector3(1, 1, 1), Vector3(0, 2, 0));
        // Here q - P = (4,3,-8), and only the y term survives: 2 * 3 = 6. The values are exact in
        // float, so EXPECT_EQ is used.
        EXPECT_EQ(changed.signedDistanceTo(Vector3(5, 4, -7)), 6.0f);
        // Any point with y equal to P.y = 1 gives a zero dot product, whatever x and z are.
        EXPECT_TRUE(changed.pointIsOnPlane(Vector3(-8, 1, 30)));
        // setNormal keeps P at (1,1,1), so for (2,9,9) the offset is (1,8,8) and the distance is 3
        // * 1 = 3.
        changed.setNormal(Vector3(3, 0, 0));
        EXPECT_EQ(changed.signedDistanceTo(Vector3(2, 9, 9)), 3.0f);
        EXPECT_TRUE(changed.pointIsOnPlane(Vector3(1, -40, 25)));
    }

    TEST(Plane, ParallelSpanningDirectionsGiveAZeroNormalParallelToEverything)
    {
        // The directions (1,1,0) and (2,2,0) are parallel, so their cross product, and hence the
        // normal, is zero.
        const Plane flat(Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(2, 2, 0));
        EXPECT_TRUE(flat.N.PreciselyEqualTo(Vector3(0, 0, 0)));
        // A zero normal is reported parallel in both call orders, whatever the other normal is.
        EXPECT_TRUE(flat.isParallelTo(Plane(Vector3(0, 0, 0), Vector3(0, 1, 0))));
        EXPECT_TRUE(Plane(Vector3(0, 0, 0), Vector3(1, 2, 3)).isParallelTo(flat));
        // Only the Line outcome is ruled out here; which other IntersectionType comes back is left
        // open.
        EXPECT_NE(flat.getPlaneIntersection(Plane()), IntersectionType::Line);
    }

    TEST(Plane, DistancesAndProjectionUseTheUnnormalisedNormal)
    {
        // With P = (0,0,1) and N = (0,0,2), q - P = (3,4,3), so N . (q - P) = 6.
        const Plane plane(Vector3(0, 0, 1), Vector3(0, 0, 2));
        const Vector3 q(3, 4, 4);
        EXPECT_FLOAT_EQ(plane.signedDistanceTo(q), 6.0f);
        EXPECT_FLOAT_EQ(plane.signedDistanceTo(q, Vector3(0, 0, 1)), 4.0f);
        // distanceTo divides by the normal's length: 6 / 2 = 3.
        EXPECT_FLOAT_EQ(plane.distanceTo(q), 3.0f);
        // distanceTo keeps the sign: (0,0,-3) . (0,0,2) = -6, and -6 / 2 = -3.
        EXPECT_FLOAT_EQ(plane.distanceTo(Vector3(0, 0, -2)), -3.0f);
        const Plane unit(Vector3(0, 0, 1), Vector3(0, 0, 1));
        EXPECT_TRUE(ApproxEqual(unit.getProjection(q), Vector3(3, 4, 1)));
        // Half the tolerance off the plane is accepted and twice it is refused, so the boundary
        // lies between the two.
        EXPECT_TRUE(unit.pointIsOnPlane(Vector3(5, 5, 1 + 0.5f * EPSILON)));
        EXPECT_FALSE(unit.pointIsOnPlane(Vector3(5, 5, 1 + 2 * EPSILON)));
    }

    TEST(Plane, ParallelAndCoplanarPlanes)
    {
        const Plane base(Vector3(0, 0, 1), Vector3(0, 0, 1));
        // A normal that points the other way, and is three times as long, still counts as
        // parallel.
        EXPECT_TRUE(base.isParallelTo(Plane(Vector3(5, 5, 7), Vector3(0, 0, -3))));
        // The plane is parallel but sits at z = 7, so it is not coplanar.
        EXPECT_FALSE(base.isCoplanarTo(Plane(Vector3(5, 5, 7), Vector3(0, 0, -3))));
        // Coplanar needs the same plane; the other plane's point and normal length may differ.
        EXPECT_TRUE(base.isCoplanarTo(Plane(Vector3(5, 5, 1), Vector3(0, 0, 2))));
        EXPECT_FALSE(base.isParallelTo(Plane(Vector3(0, 0, 1), Vector3(0, 1, 1))));
    }

    TEST(Plane, IntersectsLineAtOnePoint_Table)
    {
        struct Case
        {
            std::string name;
            Line<Vector3> line;
            bool expected;
            float expectedS;
        };
        // The plane z = 2. Each line is point + s * direction, and s is measured in units of that
        // direction, not normalised.
        const Plane plane(Vector3(0, 0, 2), Vector3(0, 0, 1));
        const std::vector<Case> cases = {
            {"line crossing", Line<Vector3>(Vector3(1, 1, 0), Vector3(0, 0, 4), false), true, 0.5f},
            {"line crossing behind P", Line<Vector3>(Vector3(1, 1, 4), Vector3(0, 0, 1), false), true, -2.0f},
            {"ray reaching the plane", Line<Vector3>(Vector3(1, 1, 0), Vector3(0, 0, 1), true), true, 2.0f},
            {"ray pointing away", Line<Vector3>(Vector3(1, 1, 4), Vector3(0, 0, 1), true), false, -2.0f},
            {"ray starting on the plane", Line<Vector3>(Vector3(1, 1, 2), Vector3(0, 0, 1), true), true, 0.0f},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // The sentinel 99 shows whether the call wrote s at all.
            float s = 99.0f;
            EXPECT_EQ(plane.intersectsLineAtOnePoint(c.line, s), c.expected);
            EXPECT_FLOAT_EQ(s, c.expectedS);
        }
        // A line parallel to the plane returns false and leaves s untouched. A ray pointing away
        // also returns false, but s is still written (-2 in the table).
        float untouched = 99.0f;
        EXPECT_FALSE(plane.intersectsLineAtOnePoint(Line<Vector3>(Vector3(0, 0, 0), Vector3(1, 0, 0), false), untouched));
        EXPECT_EQ(untouched, 99.0f);
    }

    TEST(Plane, GetLineIntersection_Table)
    {
        struct Case
        {
            std::string name;
            Line<Vector3> line;
            IntersectionType expected;
            Vector3 expectedPoint;
        };
        // Crossing case: (1,1,0) + s(1,0,4) reaches z = 2 at s = 0.5, which gives (1.5,1,2).
        const Plane plane(Vector3(0, 0, 2), Vector3(0, 0, 1));
        const std::vector<Case> cases = {
            {"crossing line", Line<Vector3>(Vector3(1, 1, 0), Vector3(1, 0, 4), false), IntersectionType::Point,
             Vector3(1.5f, 1, 2)},
            {"ray reaching the plane", Line<Vector3>(Vector3(1, 1, 0), Vector3(0, 0, 1), true), IntersectionType::Point,
             Vector3(1, 1, 2)},
            {"ray pointing away", Line<Vector3>(Vector3(1, 1, 4), Vector3(0, 0, 1), true), IntersectionType::None,
             Vector3()},
            {"line in the plane", Line<Vector3>(Vector3(1, 1, 2), Vector3(1, 0, 0), false), IntersectionType::Overlap,
             Vector3()},
            {"parallel line off the plane", Line<Vector3>(Vector3(1, 1, 3), Vector3(1, 0, 0), false),
             IntersectionType::None, Vector3()},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Vector3 q;
            const IntersectionType result = plane.getLineIntersection(c.line, q);
            // ASSERT stops on a wrong type, and q is only compared when the result is Point.
            ASSERT_EQ(result, c.expected);
            if (result == IntersectionType::Point)
            {
                EXPECT_TRUE(ApproxEqual(q, c.expectedPoint));
            }
        }
    }

    TEST(Plane, GetLineSegmentIntersection_Table)
    {
        struct Case
        {
            std::string name;
            LineSegment<Vector3> segment;
            IntersectionType expected;
            Vector3 expectedPoint;
        };
        // In the crossing case the segment from (0,0,0) to (2,0,4) meets z = 2 at its midpoint
        // (1,0,2). Endpoints lying exactly on the plane count as Point, and endpoints 0.1 short of
        // it or beyond it give None.
        const Plane plane(Vector3(0, 0, 2), Vector3(0, 0, 1));
        const std::vector<Case> cases = {
            {"crossing", LineSegment<Vector3>(Vector3(0, 0, 0), Vector3(2, 0, 4)), IntersectionType::Point,
             Vector3(1, 0, 2)},
            {"ending on the plane", LineSegment<Vector3>(Vector3(3, 3, 0), Vector3(3, 3, 2)), IntersectionType::Point,
             Vector3(3, 3, 2)},
            {"starting on the plane", LineSegment<Vector3>(Vector3(3, 3, 2), Vector3(3, 3, 5)), IntersectionType::Point,
             Vector3(3, 3, 2)},
            {"short of the plane", LineSegment<Vector3>(Vector3(0, 0, 0), Vector3(0, 0, 1.9f)), IntersectionType::None,
             Vector3()},
            {"beyond the plane", LineSegment<Vector3>(Vector3(0, 0, 2.1f), Vector3(0, 0, 5)), IntersectionType::None,
             Vector3()},
            {"lying in the plane", LineSegment<Vector3>(Vector3(0, 0, 2), Vector3(5, 1, 2)), IntersectionType::Overlap,
             Vector3()},
            {"parallel above", LineSegment<Vector3>(Vector3(0, 0, 3), Vector3(5, 1, 3)), IntersectionType::None,
             Vector3()},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Vector3 q;
            const IntersectionType result = plane.getLineSegmentIntersection(c.segment, q);
            ASSERT_EQ(result, c.expected);
            if (result == IntersectionType::Point)
            {
                EXPECT_TRUE(ApproxEqual(q, c.expectedPoint));
            }
        }
    }

    TEST(Plane, GetPlaneIntersection_ParallelAndCoincident)
    {
        const Plane base(Vector3(0, 0, 1), Vector3(0, 0, 1));
        // Parallel planes one unit apart do not meet.
        EXPECT_EQ(base.getPlaneIntersection(Plane(Vector3(0, 0, 3), Vector3(0, 0, 1))), IntersectionType::None);
        // Coincident planes give Plane even when the normals differ in length.
        EXPECT_EQ(base.getPlaneIntersection(Plane(Vector3(4, 4, 1), Vector3(0, 0, 2))), IntersectionType::Plane);
        Vector3 point;
        Vector3 direction;
        // The overload with point and direction outputs also reports Plane, here for an
        // opposite-facing normal.
        EXPECT_EQ(base.getPlaneIntersection(Plane(Vector3(4, 4, 1), Vector3(0, 0, -2)), point, direction),
                  IntersectionType::Plane);
    }

    TEST(Plane, GetPlaneIntersection_LineLiesOnBothPlanesForEveryFixedCoordinate)
    {
        struct Case
        {
            std::string name;
            Plane a;
            Plane b;
            Vector3::Coordinate fixed;
        };
        // The normals are chosen so that z, then y, then x is the coordinate
        // that can be fixed at zero; z is preferred whenever it can be.
        const std::vector<Case> cases = {
            {"z fixed", Plane(Vector3(1, 2, 3), Vector3(1, 0, 0)), Plane(Vector3(-1, 4, 0), Vector3(0, 1, 0)), Vector3::Z},
            {"z fixed although y could be", Plane(Vector3(1, 2, 3), Vector3(1, 0, 1)),
             Plane(Vector3(-1, 4, 5), Vector3(0, 1, 1)), Vector3::Z},
            {"y fixed", Plane(Vector3(1, 2, 3), Vector3(1, 0, 0)), Plane(Vector3(-1, 4, 5), Vector3(0, 0, 1)), Vector3::Y},
            {"y fixed although x could be", Plane(Vector3(1, 2, 3), Vector3(1, 1, 0)),
             Plane(Vector3(-1, 4, 5), Vector3(0, 0, 1)), Vector3::Y},
            {"x fixed", Plane(Vector3(1, 2, 3), Vector3(0, 1, 0)), Plane(Vector3(-1, 4, 5), Vector3(0, 0, 1)), Vector3::X},
        };
        // Directions from the cross product: z fixed gives (0,0,1), z over y gives (-1,-1,1), y
        // fixed gives (0,-1,0), y over x gives (1,-1,0), x fixed gives (1,0,0). A coordinate is
        // usable when the direction's component in it is non-zero.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Vector3 point;
            Vector3 direction;
            ASSERT_EQ(c.a.getPlaneIntersection(c.b, point, direction), IntersectionType::Line);
            EXPECT_TRUE(c.a.pointIsOnPlane(point));
            EXPECT_TRUE(c.b.pointIsOnPlane(point));
            EXPECT_TRUE(ApproxEqual(direction, c.a.N.cross(c.b.N)));
            // The chosen coordinate must be exactly zero, not just close to it.
            EXPECT_EQ(point[c.fixed], 0.0f);
        }
    }

    TEST(Plane, GetPlaneIntersection_RandomPlanesShareThePointAndDirection)
    {
        // A fixed seed makes every run draw the same 500 plane pairs.
        const unsigned seed = 5150u;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
        const auto randomVector = [&] { return DrawVector3(engine, coordinate); };
        for (int index = 0; index < 500; ++index)
        {
            const Vector3 pointA = randomVector();
            const Vector3 normalA = randomVector().normVector();
            const Vector3 pointB = randomVector();
            const Vector3 normalB = randomVector().normVector();
            const Plane a(pointA, normalA);
            const Plane b(pointB, normalB);
            // With unit normals, the cross product's norm is the sine of the angle between them.
            // Pairs under 0.2 are skipped, so only clearly crossing planes are checked.
            if (a.N.cross(b.N).norm() < 0.2f)
            {
                continue;
            }
            // The seed and pair index in the trace are enough to replay a failing pair.
            SCOPED_TRACE("seed " + std::to_string(seed) + ", pair " + std::to_string(index));
            Vector3 point;
            Vector3 direction;
            ASSERT_EQ(a.getPlaneIntersection(b, point, direction), IntersectionType::Line);
            // The tolerance grows with the point's distance from the origin, because float error
            // in the signed distance grows with the coordinates.
            EXPECT_NEAR(a.signedDistanceTo(point), 0.0f, 1e-4f * (1.0f + point.norm()));
            EXPECT_NEAR(b.signedDistanceTo(point), 0.0f, 1e-4f * (1.0f + point.norm()));
            EXPECT_TRUE(a.N.isOrthogonalTo(direction));
            EXPECT_TRUE(b.N.isOrthogonalTo(direction));
        }
    }
}
