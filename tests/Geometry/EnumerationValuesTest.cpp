// The numbers behind the result enumerations are part of the interface:
// callers compare and store them. Each number is checked on what a query
// returns for a configuration worked out by hand, so a code that moves, or a
// query that answers with a neighbouring code, both show.

#include "Quarn/Geometry/IntersectionType.h"
#include "Quarn/Geometry/LineSegment.h"
#include "Quarn/Geometry/Plane.h"
#include "Quarn/Geometry/Polygon.h"
#include "Quarn/Geometry/Triangle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        // number is what a query returned, cast to int; expected is the fixed code it must have.
        struct ResultCode
        {
            std::string configuration;
            int number;
            int expected;
        };

        // Each code is checked with EXPECT under its configuration's name, so every mismatch in a
        // table is reported, not only the first.
        void ExpectNumbers(const std::vector<ResultCode>& codes)
        {
            for (const ResultCode& code : codes)
            {
                SCOPED_TRACE(code.configuration);
                EXPECT_EQ(code.number, code.expected);
            }
        }

        // Casts any enumeration to int, so codes compare as plain numbers.
        template <typename Enumeration>
        int Number(const Enumeration value)
        {
            return static_cast<int>(value);
        }

        // The plane z = 0 and the triangle lying in it, both seen from +z.
        const Plane& Ground()
        {
            // Built once on first call and shared by every test: the plane through the origin with
            // normal +z.
            static const Plane ground(Vector3(0, 0, 0), Vector3(0, 0, 1));
            return ground;
        }

        Triangle<Vector3> Flat()
        {
            // Its edges (2, 0, 0) and (0, 2, 0) have cross product (0, 0, 4), along +z, so it
            // winds counter-clockwise seen from above.
            return Triangle<Vector3>(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0));
        }

        int SegmentAgainstGround(const Vector3& start, const Vector3& end)
        {
            // The hit point is not checked; only the returned code is.
            Vector3 hit;
            return Number(Ground().getLineSegmentIntersection(LineSegment<Vector3>(start, end), hit));
        }

        // first and second receive the crossing's ends, but only the code is used here.
        int TriangleAgainstGround(const Triangle<Vector3>& triangle)
        {
            Vector3 first;
            Vector3 second;
            return Number(Ground().TriangleIntersection(triangle, first, second));
        }

        TEST(EnumerationValues, IntersectionTypeNumbersAsTheQueriesReturnThem)
        {
            // The expected numbers run 0 to 6 in the order None, Point, Line, LineSegment,
            // Overlap, Plane, Polygon. The Plane case passes through (5, 5, 0) with normal -z,
            // which is Ground itself.
            ExpectNumbers({
                {"segment wholly above the plane: None", SegmentAgainstGround(Vector3(0, 0, 1), Vector3(1, 0, 2)), 0},
                {"segment through the plane: Point", SegmentAgainstGround(Vector3(0, 0, -1), Vector3(0, 0, 1)), 1},
                {"planes z = 0 and x = 0: Line",
                 Number(Ground().getPlaneIntersection(Plane(Vector3(0, 0, 0), Vector3(1, 0, 0)))), 2},
                {"triangle standing across the plane: LineSegment",
                 TriangleAgainstGround(Triangle<Vector3>(Vector3(0, 0, -1), Vector3(1, 0, 1), Vector3(-1, 0, 1))), 3},
                {"segment lying in the plane: Overlap", SegmentAgainstGround(Vector3(0, 0, 0), Vector3(3, 4, 0)), 4},
                {"the plane against itself, other normal sense: Plane",
                 Number(Ground().getPlaneIntersection(Plane(Vector3(5, 5, 0), Vector3(0, 0, -1)))), 5},
                {"triangle lying in the plane: Polygon", TriangleAgainstGround(Flat()), 6},
            });
        }

        TEST(EnumerationValues, TrianglePlaneRelationNumbersAsTheQueryReturnsThem)
        {
            const auto relation = [](const Triangle<Vector3>& triangle) {
                return Number(Ground().triangleIntersectionTest(triangle));
            };
            // Codes 0 to 3 are Straddles, Coplanar, PositiveSide and NegativeSide, and
            // PositiveSide is the side +z points to.
            ExpectNumbers({
                {"straddling", relation(Triangle<Vector3>(Vector3(0, 0, -1), Vector3(1, 0, 1), Vector3(0, 1, 1))), 0},
                {"lying in the plane", relation(Flat()), 1},
                {"above, on the side the normal points to",
                 relation(Triangle<Vector3>(Vector3(0, 0, 1), Vector3(1, 0, 2), Vector3(0, 1, 3))), 2},
                {"below", relation(Triangle<Vector3>(Vector3(0, 0, -1), Vector3(1, 0, -2), Vector3(0, 1, -3))), 3},
            });
        }

        TEST(EnumerationValues, PolygonWindingNumbersAsTheQueryReturnsThem)
        {
            const Vector3 up(0, 0, 1);
            // Swapping Flat's last two vertices turns the normal to -z, giving Clockwise. Three
            // points on the x axis have no normal, giving Undefined, 2.
            ExpectNumbers({
                {"counter-clockwise seen from +z", Number(Flat().GetWinding(up)), 0},
                {"clockwise seen from +z",
                 Number(Triangle<Vector3>(Vector3(0, 0, 0), Vector3(0, 2, 0), Vector3(2, 0, 0)).GetWinding(up)), 1},
                {"collinear, no winding",
                 Number(Triangle<Vector3>(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)).GetWinding(up)), 2},
            });
        }
    }
}
