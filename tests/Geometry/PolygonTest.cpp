/*
 * Tests for Polygon, and for Triangle where it shares the same queries, over both Vector3 and
 * Vector2 vertices. They cover AddPoint's rule that only points on the polygon's plane are kept,
 * and the normal it derives. They also cover edges, the centroid, the plane, winding about an
 * axis, self-intersection, point containment and polygon-polygon intersection. Several cases were
 * found by fuzzing and are pinned as regression inputs. Random points are checked against a
 * double-precision winding-number reference defined in this file.
 */
#include "Quarn/Geometry/Polygon.h"
#include "Quarn/Geometry/Triangle.h"

#include "tests/Geometry/GeometryPrinters.h"
#include "tests/Support/Approx.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Quarn;
using Quarn::Testing::ApproxEqual;
using Quarn::Testing::DrawVector2;

namespace
{
    // Builds a polygon and fails the current test if any point is refused. It is used for both
    // vector types.
    template <typename VectorType>
    Polygon<VectorType> MakePolygon(const std::vector<VectorType>& points)
    {
        Polygon<VectorType> polygon;
        for (const VectorType& point : points)
        {
            EXPECT_TRUE(polygon.AddPoint(point));
        }
        return polygon;
    }

    // The unit square in z = 0, counter-clockwise seen from +z.
    Polygon<Vector3> UnitSquare()
    {
        return MakePolygon<Vector3>({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)});
    }

    TEST(Polygon, AddPoint_RefusesAFourthPointOffThePlane)
    {
        Polygon<Vector3> polygon = MakePolygon<Vector3>({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0)});
        // The triangle's edges (1,0,0) and (0,1,0) give a unit +z normal.
        EXPECT_TRUE(polygon.Normal().PreciselyEqualTo(Vector3(0, 0, 1)));
        EXPECT_TRUE(polygon.IsWellDefined());

        // A point five units off the plane is refused, and neither the point count nor the normal
        // changes.
        EXPECT_FALSE(polygon.AddPoint(Vector3(0, 1, 5)));
        EXPECT_EQ(polygon.NumPoints(), 3u);
        EXPECT_TRUE(polygon.Normal().PreciselyEqualTo(Vector3(0, 0, 1)));

        // The same tolerance band as Plane: half the tolerance off the plane is kept, twice it is
        // not.
        EXPECT_TRUE(polygon.AddPoint(Vector3(0, 1, 0.5f * FLOAT_BASE_TOLERANCE)));
        EXPECT_FALSE(polygon.AddPoint(Vector3(-1, 0.5f, 2 * FLOAT_BASE_TOLERANCE)));
        EXPECT_EQ(polygon.NumPoints(), 4u);
        // The points past the inline storage are kept as well.
        EXPECT_TRUE(polygon.AddPoint(Vector3(-1, 0.5f, 0)));
        EXPECT_TRUE(polygon.AddPoint(Vector3(-1, 0.25f, 0)));
        // Six points are kept in insertion order, which the first and last indices confirm.
        ASSERT_EQ(polygon.NumPoints(), 6u);
        EXPECT_TRUE(polygon[0].PreciselyEqualTo(Vector3(0, 0, 0)));
        EXPECT_TRUE(polygon[5].PreciselyEqualTo(Vector3(-1, 0.25f, 0)));
    }

    TEST(Polygon, AddPoint_ASliverHasAPlaneToo)
    {
        // Found by fuzzing: the sliver's cross product (6e-5) is below the
        // tolerance, but its third point lies 0.0005 off the first edge's
        // line, so the points span a plane and a point far off it is refused.
        Polygon<Vector3> polygon =
            MakePolygon<Vector3>({Vector3(0, -0.125f, 0), Vector3(0, 0, 0), Vector3(0.00048828125f, 0, 0)});
        // The sliver's normal is tiny, so it is compared by direction only and not by exact value.
        EXPECT_TRUE(AreParallel(polygon.Normal(), Vector3(0, 0, 1)));
        EXPECT_FALSE(polygon.AddPoint(Vector3(0, -0.0015869140625f, 0.375f)));
        EXPECT_EQ(polygon.NumPoints(), 3u);
        // A point in z = 0 is still accepted.
        EXPECT_TRUE(polygon.AddPoint(Vector3(0.0001f, -0.1f, 0)));
    }

    TEST(Polygon, EveryVertexIsOnItsPolygon_Table)
    {
        struct Case
        {
            std::string name;
            std::vector<Vector3> added;
            std::size_t kept;
        };
        const std::vector<Case> cases = {
            // Found by fuzzing: the normal taken at the needle's tip, where
            // the edges are nearly opposite, tilted enough to put the tip
            // 0.0002 off the plane, and the tip was not on its own polygon.
            {"needle", {Vector3(0, -0.0006103515625f, 0), Vector3(4, 64, 6.375f), Vector3(0.00390625f, 0, 0)}, 3},
            // Found by fuzzing: the fourth point lies within the tolerance of
            // the plane, but the normal at the short edges it makes turns the
            // plane by 2e-6, which leaves the vertex 192 away 0.0004 off it.
            {"a point that would turn the plane",
             {Vector3(-34, 4, 0), Vector3(0.00317382812f, 0, 192), Vector3(0, 0, 2), Vector3(0, 0, 0.001953125f)},
             3},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Polygon<Vector3> polygon;
            for (const Vector3& point : c.added)
            {
                // Some additions here are meant to fail, so each result is ignored and the kept
                // count below is checked instead.
                static_cast<void>(polygon.AddPoint(point));
            }
            ASSERT_EQ(polygon.NumPoints(), c.kept);
            ASSERT_TRUE(polygon.IsWellDefined());
            for (std::size_t index = 0; index < polygon.NumPoints(); ++index)
            {
                SCOPED_TRACE(index);
                // Each vertex must count as on the polygon, where the boundary is included, but
                // not as within it, where only the strict interior counts.
                EXPECT_TRUE(polygon.PointIsOnPolygon(polygon[index]));
                EXPECT_FALSE(polygon.PointIsWithinPolygon(polygon[index]));
            }
        }
    }

    TEST(Polygon, AddPoint_AcceptsAnyPointWhileTheNormalIsZero)
    {
        // Three collinear points give a zero normal, so the polygon is not well defined and has no
        // winding.
        Polygon<Vector3> polygon = MakePolygon<Vector3>({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)});
        EXPECT_TRUE(polygon.Normal().PreciselyEqualTo(Vector3(0, 0, 0)));
        EXPECT_FALSE(polygon.IsWellDefined());
        EXPECT_EQ(polygon.GetWinding(Vector3(0, 0, 1)), PolygonWinding::Undefined);
        EXPECT_TRUE(polygon.AddPoint(Vector3(2, 0, 3)));
        // The first non-collinear vertex is vertex 2 with edges (1,0,0), (0,0,3).
        EXPECT_TRUE(polygon.Normal().PreciselyEqualTo(Vector3(0, -3, 0)));
    }

    TEST(Polygon, EdgesMidpointsCentroidAndPlane)
    {
        const Polygon<Vector3> square = UnitSquare();
        // The last edge wraps from vertex 3 back to vertex 0.
        const LineSegment<Vector3> lastEdge = square.GetEdge(3);
        EXPECT_TRUE(lastEdge.P1.PreciselyEqualTo(Vector3(0, 1, 0)));
        EXPECT_TRUE(lastEdge.P2.PreciselyEqualTo(Vector3(0, 0, 0)));
        EXPECT_TRUE(ApproxEqual(square.MidpointOfEdge(3), Vector3(0, 0.5f, 0)));
        // The centroid here equals the mean of the four vertices, (0.5,0.5,0).
        EXPECT_TRUE(ApproxEqual(square.Centroid(), Vector3(0.5f, 0.5f, 0)));
        EXPECT_TRUE(square.CrossAtVertex(0).PreciselyEqualTo(Vector3(0, 0, 1)));
        // The plane's point is the first vertex.
        EXPECT_TRUE(square.GetPlane().P.PreciselyEqualTo(Vector3(0, 0, 0)));

        const Polygon<Vector3> empty;
        // With no vertices, the centroid and plane point are the zero vector. Nothing lies on an
        // empty polygon, even when the boundary is included.
        EXPECT_TRUE(empty.Centroid().PreciselyEqualTo(Vector3(0, 0, 0)));
        EXPECT_TRUE(empty.GetPlane().P.PreciselyEqualTo(Vector3(0, 0, 0)));
        EXPECT_FALSE(empty.PointIsOnPolygon(Vector3(0, 0, 0), true));

        const Polygon<Vector2> flat = MakePolygon<Vector2>({Vector2(0, 0), Vector2(2, 0), Vector2(0, 2)});
        // A 2D polygon reports a Vector3 normal as if lifted into z = 0: (2,0,0) x (0,2,0) =
        // (0,0,4).
        EXPECT_TRUE(flat.Normal().PreciselyEqualTo(Vector3(0, 0, 4)));
        EXPECT_TRUE(ApproxEqual(flat.GetPlane().P, Vector3(0, 0, 0)));
    }

    TEST(Polygon, GetWinding_AboutBothSignsOfTheAxisAndAnUnrelatedAxis)
    {
        struct Case
        {
            std::string name;
            std::vector<Vector3> points;
        };
        // In the second outline, the first vertex (2,1) lies on the line between its neighbours
        // (2,0) and (2,2), so the cross product there is zero, yet the winding must still come out
        // counter-clockwise.
        const std::vector<Case> counterClockwise = {
            {"square", {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)}},
            {"collinear at the extreme vertex",
             {Vector3(2, 1, 0), Vector3(2, 2, 0), Vector3(0, 2, 0), Vector3(0, 0, 0), Vector3(2, 0, 0)}},
            {"concave", {Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(1, 1, 0), Vector3(3, 2, 0), Vector3(0, 2, 0)}},
        };
        for (const Case& c : counterClockwise)
        {
            SCOPED_TRACE(c.name);
            Polygon<Vector3> polygon = MakePolygon<Vector3>(c.points);
            EXPECT_EQ(polygon.GetWinding(Vector3(0, 0, 1)), PolygonWinding::CounterClockwise);
            // Only the axis's sign matters, not its length. An axis lying in the plane, such as x,
            // gives Undefined.
            EXPECT_EQ(polygon.GetWinding(Vector3(0, 0, -3)), PolygonWinding::Clockwise);
            EXPECT_EQ(polygon.GetWinding(Vector3(1, 0, 0)), PolygonWinding::Undefined);
            polygon.Reverse();
            EXPECT_EQ(polygon.GetWinding(Vector3(0, 0, 1)), PolygonWinding::Clockwise);
            EXPECT_EQ(polygon.GetWinding(Vector3(0, 0, -3)), PolygonWinding::CounterClockwise);

            // The same outline is dropped to Vector2 to check that the 2D version agrees.
            std::vector<Vector2> flatPoints;
            for (const Vector3& point : c.points)
            {
                flatPoints.emplace_back(point.x, point.y);
            }
            Polygon<Vector2> flat = MakePolygon<Vector2>(flatPoints);
            EXPECT_EQ(flat.GetWinding(Vector3(0, 0, 1)), PolygonWinding::CounterClockwise);
            EXPECT_EQ(flat.GetWinding(Vector3(0, 0, -1)), PolygonWinding::Clockwise);
            EXPECT_EQ(flat.GetWinding(Vector3(0, 1, 0)), PolygonWinding::Undefined);
            flat.Reverse();
            EXPECT_EQ(flat.GetWinding(Vector3(0, 0, 1)), PolygonWinding::Clockwise);
        }
        Polygon<Vector3> square = UnitSquare();
        square.Reverse();
        // Reverse negates the normal and reverses the vertex order, so the former last vertex
        // (0,1,0) comes first.
        EXPECT_TRUE(square.Normal().PreciselyEqualTo(Vector3(0, 0, -1)));
        EXPECT_TRUE(square[0].PreciselyEqualTo(Vector3(0, 1, 0)));
    }

    TEST(Polygon, GetWinding_CollinearTriangleIsUndefined)
    {
        const Triangle<Vector3> collinear(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0));
        // A collinear triangle still reports IsWellDefined as true, but its winding is Undefined.
        EXPECT_TRUE(collinear.IsWellDefined());
        EXPECT_EQ(collinear.GetWinding(Vector3(0, 0, 1)), PolygonWinding::Undefined);
    }

    TEST(Polygon, IsSelfIntersecting_Table)
    {
        struct Case
        {
            std::string name;
            std::vector<Vector2> points;
            bool expected;
        };
        // Doubling back overlaps the first edge along (1,0)-(2,0). In the touching case, vertex
        // (2,0) lies on the first edge from (0,0) to (4,0). Both count as self-intersecting.
        const std::vector<Case> cases = {
            {"bow-tie", {Vector2(0, 0), Vector2(1, 1), Vector2(1, 0), Vector2(0, 1)}, true},
            {"convex quadrilateral", {Vector2(0, 0), Vector2(2, 0), Vector2(3, 2), Vector2(0, 1)}, false},
            {"concave pentagon", {Vector2(0, 0), Vector2(3, 0), Vector2(1, 1), Vector2(3, 2), Vector2(0, 2)}, false},
            {"doubling back along an edge", {Vector2(0, 0), Vector2(2, 0), Vector2(1, 0), Vector2(1, 1)}, true},
            {"vertex touching another edge", {Vector2(0, 0), Vector2(4, 0), Vector2(4, 2), Vector2(2, 0), Vector2(0, 2)},
             true},
            {"collinear points only", {Vector2(0, 0), Vector2(1, 0), Vector2(2, 0)}, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Polygon<Vector2> flat;
            std::vector<Vector3> lifted;
            for (const Vector2& point : c.points)
            {
                // Each case runs on a 2D polygon and on its copy lifted to 3D, and both must agree
                // with the table.
                flat.AddPoint(point);
                lifted.emplace_back(point);
            }
            EXPECT_EQ(flat.IsSelfIntersecting(), c.expected);
            EXPECT_EQ(MakePolygon<Vector3>(lifted).IsSelfIntersecting(), c.expected);
        }
        EXPECT_FALSE(Triangle<Vector3>(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)).IsSelfIntersecting());
    }

    TEST(Polygon, PointInPolygon_UnitSquare)
    {
        struct Case
        {
            std::string name;
            Vector3 q;
            bool onPolygon;
            bool withinPolygon;
        };
        const std::vector<Case> cases = {
            {"centre", Vector3(0.5f, 0.5f, 0), true, true},
            {"on an edge", Vector3(1, 0.5f, 0), true, false},
            {"on the first edge", Vector3(0.5f, 0, 0), true, false},
            {"at a vertex", Vector3(0, 0, 0), true, false},
            {"at the opposite vertex", Vector3(1, 1, 0), true, false},
            {"outside beside an edge", Vector3(2, 0.5f, 0), false, false},
            {"outside in line with an edge", Vector3(2, 0, 0), false, false},
            {"above the plane", Vector3(0.5f, 0.5f, 1), false, false},
        };
        const Polygon<Vector3> square = UnitSquare();
        const Polygon<Vector2> flat =
            MakePolygon<Vector2>({Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)});
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(square.PointIsOnPolygon(c.q), c.onPolygon);
            EXPECT_EQ(square.PointIsWithinPolygon(c.q), c.withinPolygon);
            // With the boundary flag set to false, PointIsOnPolygon must match
            // PointIsWithinPolygon.
            EXPECT_EQ(square.PointIsOnPolygon(c.q, false), c.withinPolygon);
            // Only points in z = 0 have a 2D counterpart.
            if (c.q.z == 0.0f)
            {
                EXPECT_EQ(flat.PointIsOnPolygon(Vector2(c.q.x, c.q.y)), c.onPolygon);
                EXPECT_EQ(flat.PointIsWithinPolygon(Vector2(c.q.x, c.q.y)), c.withinPolygon);
            }
        }
    }

    // Winding number of a closed polyline around q, in double precision.
    int WindingNumber(const std::vector<Vector2>& points, const double qx, const double qy)
    {
        // Edges are half-open in y: a.y <= qy < b.y counts upward edges and the reverse counts
        // downward ones, so a vertex exactly at qy is counted once. For the unit square and q =
        // (0.5,0.5), only the right edge counts (side 0.5 > 0), which gives 1.
        int winding = 0;
        for (std::size_t index = 0; index < points.size(); ++index)
        {
            const Vector2& a = points[index];
            const Vector2& b = points[(index + 1) % points.size()];
            // side is the cross product (b - a) x (q - a). It is positive when q is left of the
            // edge.
            const double side = (double(b.x) - a.x) * (qy - a.y) - (qx - a.x) * (double(b.y) - a.y);
            if (a.y <= qy && b.y > qy && side > 0)
            {
                ++winding;
            }
            else if (a.y > qy && b.y <= qy && side < 0)
            {
                --winding;
            }
        }
        return winding;
    }

    // Projects q onto segment ab, clamps the parameter to [0,1] so the nearest point stays on the
    // segment, and returns the distance. a must differ from b, because the squared length is a
    // divisor.
    double DistanceToSegment(const Vector2& a, const Vector2& b, const double qx, const double qy)
    {
        const double dx = double(b.x) - a.x;
        const double dy = double(b.y) - a.y;
        double s = ((qx - a.x) * dx + (qy - a.y) * dy) / (dx * dx + dy * dy);
        s = s < 0 ? 0 : (s > 1 ? 1 : s);
        return std::hypot(a.x + s * dx - qx, a.y + s * dy - qy);
    }

    TEST(Polygon, PointIsOnPolygon_AgreesWithWindingNumberOnRandomPoints)
    {
        // A concave polygon whose vertices share coordinates, so that rays
        // along the first edge often pass through vertices.
        const std::vector<Vector2> outline = {Vector2(0, 0), Vector2(4, 0), Vector2(4, 3), Vector2(3, 3),
                                              Vector2(3, 1), Vector2(1, 1), Vector2(1, 3), Vector2(0, 3)};
        const Polygon<Vector2> flat = MakePolygon<Vector2>(outline);
        std::vector<Vector3> lifted;
        for (const Vector2& point : outline)
        {
            lifted.emplace_back(point);
        }
        const Polygon<Vector3> spatial = MakePolygon<Vector3>(lifted);
        const unsigned seed = 777u;
        std::mt19937 engine(seed);
        // Quarter steps hit vertex rows and columns exactly.
        std::uniform_int_distribution<int> quarter(-4, 20);
        std::uniform_real_distribution<float> anywhere(-1.0f, 5.0f);
        for (int index = 0; index < 2000; ++index)
        {
            // Even draws use the quarter grid and odd draws use continuous coordinates.
            const bool onGrid = index % 2 == 0;
            const Vector2 q = onGrid ? DrawVector2(engine, quarter) * 0.25f : DrawVector2(engine, anywhere);
            double boundaryDistance = 1e9;
            for (std::size_t edge = 0; edge < outline.size(); ++edge)
            {
                boundaryDistance = std::min(
                    boundaryDistance, DistanceToSegment(outline[edge], outline[(edge + 1) % outline.size()], q.x, q.y));
            }
            // Points within 1e-3 of the boundary are skipped, because boundary hits and float
            // rounding make inside or outside ambiguous there.
            if (boundaryDistance < 1e-3)
            {
                continue;
            }
            // A non-zero winding number means inside.
            const bool inside = WindingNumber(outline, q.x, q.y) != 0;
            SCOPED_TRACE("seed " + std::to_string(seed) + ", q (" + std::to_string(q.x) + ", " + std::to_string(q.y) +
                         ")");
            EXPECT_EQ(flat.PointIsOnPolygon(q), inside);
            EXPECT_EQ(spatial.PointIsOnPolygon(Vector3(q)), inside);
        }
    }

    TEST(Polygon, Intersects_DetectsCrossingEdgesOnly)
    {
        const Polygon<Vector3> square = UnitSquare();
        const Polygon<Vector3> shifted =
            MakePolygon<Vector3>({Vector3(0.5f, 0.5f, 0), Vector3(2, 0.5f, 0), Vector3(2, 2, 0)});
        const Polygon<Vector3> inner =
            MakePolygon<Vector3>({Vector3(0.2f, 0.2f, 0), Vector3(0.8f, 0.2f, 0), Vector3(0.5f, 0.8f, 0)});
        const Polygon<Vector3> apart = MakePolygon<Vector3>({Vector3(3, 3, 0), Vector3(4, 3, 0), Vector3(4, 4, 0)});
        // Found by fuzzing: an edge of each meets the other's about the
        // tolerance beyond its end, which counted in one order only.
        const Polygon<Vector3> steep =
            MakePolygon<Vector3>({Vector3(0.00305175781f, 0, -12.75f), Vector3(0, 0, 0.5f), Vector3(0, -16, 2)});
        const Polygon<Vector3> fan = MakePolygon<Vector3>(
            {Vector3(-0.0148925781f, -0.0148925781f, -0.0148925781f), Vector3(0.00390625f, 0, 0.00390625f),
             Vector3(4, 4, 4), Vector3(0, 4, 0), Vector3(0, 192, 0), Vector3(0, 0, 0)});
        const std::vector<std::pair<const Polygon<Vector3>*, bool>> others = {
            {&shifted, true}, {&inner, false}, {&apart, false}};
        for (const auto& [other, expected] : others)
        {
            // Each pair is checked in both call orders.
            EXPECT_EQ(square.Intersects(*other), expected);
            EXPECT_EQ(other->Intersects(square), expected);
        }
        // For the fuzzed pair, only symmetry is required, not any particular answer.
        EXPECT_EQ(steep.Intersects(fan), fan.Intersects(steep));
    }
}
