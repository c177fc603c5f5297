/*
 * Tests LineSegment on Vector3 and Vector2: its default and derived values, the tolerance of the
 * point-on-segment test, and how a pair of segments is sorted into None, Point or LineSegment.
 * Each table row goes through CheckSegmentPair. That helper calls both overloads of
 * GetLineSegmentIntersection and compares output points only when the result says they are set. A
 * seeded random sweep checks that swapping the two segments never changes the answer near the
 * tolerance bound.
 */
#include "Quarn/Geometry/LineSegment.h"

#include "tests/Geometry/GeometryPrinters.h"
#include "tests/Support/Approx.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Quarn;
using Quarn::Testing::ApproxEqual;
using Quarn::Testing::DrawVector3;

namespace
{
    // Cases sit at half and at twice this distance from a boundary, so they pass only if the
    // library's bound lies between those two distances.
    const float EPSILON = FLOAT_BASE_TOLERANCE;

    TEST(LineSegment, ConstructionAndDerivedValues)
    {
        // The default-constructed segment is expected to run from the origin to the unit x point.
        const LineSegment<Vector3> unit;
        EXPECT_TRUE(unit.P1.PreciselyEqualTo(Vector3(0, 0, 0)));
        EXPECT_TRUE(unit.P2.PreciselyEqualTo(Vector3(1, 0, 0)));
        // Vector() is P2 - P1, so (4,6,3) - (1,2,3) gives (3,4,0).
        const LineSegment<Vector3> segment(Vector3(1, 2, 3), Vector3(4, 6, 3));
        EXPECT_TRUE(segment.Vector().PreciselyEqualTo(Vector3(3, 4, 0)));
        // The ray is expected to start at P1 and to take Vector() as its direction.
        const Line<Vector3> ray = segment.MakeLine(true);
        EXPECT_TRUE(ray.P.PreciselyEqualTo(Vector3(1, 2, 3)));
        EXPECT_TRUE(ray.V.PreciselyEqualTo(Vector3(3, 4, 0)));
        EXPECT_TRUE(ray.isRay);
        EXPECT_FALSE(segment.IsDegenerate());
        // Ends only 0.00009 apart in z must count as degenerate, so the degeneracy threshold has
        // to be larger than that gap.
        EXPECT_TRUE(LineSegment<Vector3>(Vector3(1, 2, 3), Vector3(1, 2, 3.00009f)).IsDegenerate());
    }

    TEST(LineSegment, PointIsOnLineSegment_AtAndBeyondTheTolerance)
    {
        // One row of the table: the name shown in the trace, the query point, and whether it
        // should lie on the segment.
        struct Case
        {
            std::string name;
            Vector3 q;
            bool expected;
        };
        // Segment of length 2 along x from (1, 0, 0).
        const std::vector<Case> cases = {
            {"interior", Vector3(2, 0, 0), true},
            {"at P1", Vector3(1, 0, 0), true},
            {"at P2", Vector3(3, 0, 0), true},
            {"half tolerance before P1", Vector3(1 - 0.5f * EPSILON, 0, 0), true},
            {"twice tolerance before P1", Vector3(1 - 2 * EPSILON, 0, 0), false},
            {"half tolerance beyond P2", Vector3(3 + 0.5f * EPSILON, 0, 0), true},
            {"twice tolerance beyond P2", Vector3(3 + 2 * EPSILON, 0, 0), false},
            {"off the line", Vector3(2, 2 * EPSILON, 0), false},
            {"far beyond P2", Vector3(10, 0, 0), false},
        };
        const LineSegment<Vector3> segment(Vector3(1, 0, 0), Vector3(3, 0, 0));
        // The same segment in 2D. Every query has z equal to 0, so dropping z must give the same
        // answers.
        const LineSegment<Vector2> flat(Vector2(1, 0), Vector2(3, 0));
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(segment.PointIsOnLineSegment(c.q, 1.0f), c.expected);
            EXPECT_EQ(flat.PointIsOnLineSegment(Vector2(c.q.x, c.q.y), 1.0f), c.expected);
        }
        // A zero-length segment rejects even its own endpoint when the default argument is used.
        EXPECT_FALSE(LineSegment<Vector3>(Vector3(1, 0, 0), Vector3(1, 0, 0)).PointIsOnLineSegment(Vector3(1, 0, 0)));
    }

    // expectedP1 is checked only when the result is not None, and expectedP2 only for LineSegment.
    // Rows fill the unused fields with the origin.
    struct SegmentPairCase
    {
        std::string name;
        LineSegment<Vector3> s;
        LineSegment<Vector3> t;
        IntersectionType expected;
        Vector3 expectedP1;
        Vector3 expectedP2;
    };

    LineSegment<Vector3> OnXAxis(const float from, const float to)
    {
        return LineSegment<Vector3>(Vector3(from, 0, 0), Vector3(to, 0, 0));
    }

    void CheckSegmentPair(const SegmentPairCase& c)
    {
        SCOPED_TRACE(c.name);
        Vector3 p1;
        Vector3 p2;
        const IntersectionType result = c.s.GetLineSegmentIntersection(c.t, p1, p2);
        // ASSERT ends the row early so that points are never compared after a wrong
        // classification.
        ASSERT_EQ(result, c.expected);
        // The bool overload must be true exactly when the classification is not None.
        EXPECT_EQ(c.s.GetLineSegmentIntersection(c.t), c.expected != IntersectionType::None);
        if (result != IntersectionType::None)
        {
            EXPECT_TRUE(ApproxEqual(p1, c.expectedP1));
        }
        if (result == IntersectionType::LineSegment)
        {
            EXPECT_TRUE(ApproxEqual(p2, c.expectedP2));
        }
    }

    TEST(LineSegment, CollinearOverlaps_Table)
    {
        const Vector3 origin(0, 0, 0);
        // In "inside" and "covered reversed", t runs backwards, yet the overlap is expected in s's
        // direction, e.g. s 0..4 with t 3..1 gives 1 then 3. Ends touching, or a gap of half a
        // tolerance, give a Point at s's end (1,0,0).
        const std::vector<SegmentPairCase> cases = {
            {"touching end to end", OnXAxis(0, 1), OnXAxis(1, 2), IntersectionType::Point, Vector3(1, 0, 0), origin},
            {"overlapping the far end", OnXAxis(0, 1), OnXAxis(0.5f, 3), IntersectionType::LineSegment,
             Vector3(0.5f, 0, 0), Vector3(1, 0, 0)},
            {"covering the whole segment", OnXAxis(0, 1), OnXAxis(-1, 3), IntersectionType::LineSegment, origin,
             Vector3(1, 0, 0)},
            {"covered reversed", OnXAxis(0, 1), OnXAxis(3, -1), IntersectionType::LineSegment, origin, Vector3(1, 0, 0)},
            {"inside", OnXAxis(0, 4), OnXAxis(3, 1), IntersectionType::LineSegment, Vector3(1, 0, 0), Vector3(3, 0, 0)},
            {"overlapping the near end", OnXAxis(0, 1), OnXAxis(-2, 0.25f), IntersectionType::LineSegment, origin,
             Vector3(0.25f, 0, 0)},
            {"after", OnXAxis(0, 1), OnXAxis(2, 3), IntersectionType::None, origin, origin},
            {"before", OnXAxis(0, 1), OnXAxis(-3, -2), IntersectionType::None, origin, origin},
            {"half a tolerance apart", OnXAxis(0, 1), OnXAxis(1 + 0.5f * EPSILON, 2), IntersectionType::Point,
             Vector3(1, 0, 0), origin},
        };
        for (const SegmentPairCase& c : cases)
        {
            CheckSegmentPair(c);
        }
    }

    TEST(LineSegment, DegenerateSegmentsArePoints_Table)
    {
        // Found by fuzzing: a segment shorter than the tolerance lying on the
        // line of another, beyond its end, was taken for an overlap when it
        // came first, because everything projects onto its own line.
        const Vector3 origin(0, 0, 0);
        // At length 1e-30 this segment behaves as a point at the origin. beyond lies on the z axis
        // from 2 to 1, so its line passes the origin but the segment does not reach it. through
        // covers z from -1 to 1.
        const LineSegment<Vector3> point(origin, Vector3(1e-30f, 0, 0));
        const LineSegment<Vector3> beyond(Vector3(0, 0, 2), Vector3(0, 0, 1));
        const LineSegment<Vector3> through(Vector3(0, 0, -1), Vector3(0, 0, 1));
        // Each degenerate pairing appears in both orders, because the fault found by fuzzing
        // depended on which segment came first. The two distinct points are 1 apart in y.
        const std::vector<SegmentPairCase> cases = {
            {"point on the line beyond the segment", point, beyond, IntersectionType::None, origin, origin},
            {"segment whose line passes the point", beyond, point, IntersectionType::None, origin, origin},
            {"point inside the segment", point, through, IntersectionType::Point, origin, origin},
            {"segment through the point", through, point, IntersectionType::Point, origin, origin},
            {"two equal points", point, LineSegment<Vector3>(origin, origin), IntersectionType::Point, origin, origin},
            {"two distinct points", point, LineSegment<Vector3>(Vector3(0, 1, 0), Vector3(0, 1, 0)),
             IntersectionType::None, origin, origin},
        };
        for (const SegmentPairCase& c : cases)
        {
            CheckSegmentPair(c);
        }
    }

    TEST(LineSegment, CrossingSegments_Table)
    {
        const Vector3 origin(0, 0, 0);
        // The first pair lies in the plane z = 1 and crosses at both midpoints, (1,1,1). In
        // "skew", the segments cross when seen from above at (1,0) but are 1 apart in z. In "lines
        // cross beyond", the lines meet at (3,0,0), which is past t's end at x = 2.
        const std::vector<SegmentPairCase> cases = {
            {"crossing interiors", LineSegment<Vector3>(Vector3(0, 0, 1), Vector3(2, 2, 1)),
             LineSegment<Vector3>(Vector3(0, 2, 1), Vector3(2, 0, 1)), IntersectionType::Point, Vector3(1, 1, 1), origin},
            {"end on the other's interior", LineSegment<Vector3>(Vector3(1, 0, 0), Vector3(1, 1, 0)), OnXAxis(0, 2),
             IntersectionType::Point, Vector3(1, 0, 0), origin},
            {"sharing an end", LineSegment<Vector3>(Vector3(1, 0, 0), Vector3(1, 1, 0)), OnXAxis(0, 1),
             IntersectionType::Point, Vector3(1, 0, 0), origin},
            {"lines cross beyond the segments", LineSegment<Vector3>(Vector3(3, -1, 0), Vector3(3, 1, 0)), OnXAxis(0, 2),
             IntersectionType::None, origin, origin},
            {"skew", LineSegment<Vector3>(Vector3(1, -1, 1), Vector3(1, 1, 1)), OnXAxis(0, 2), IntersectionType::None,
             origin, origin},
            {"parallel apart", LineSegment<Vector3>(Vector3(0, 1, 0), Vector3(2, 1, 0)), OnXAxis(0, 2),
             IntersectionType::None, origin, origin},
        };
        for (const SegmentPairCase& c : cases)
        {
            CheckSegmentPair(c);
        }
    }

    TEST(LineSegment, EitherOrderGivesTheSameAnswerNearTheTolerance)
    {
        // Segments whose crossing lies about the tolerance beyond an end,
        // where a crossing found on one segment's line or on the other's
        // can round to either side of the bound. The first pair was found
        // by fuzzing (two polygons' edges met in one order only).
        std::vector<std::pair<LineSegment<Vector3>, LineSegment<Vector3>>> pairs = {
            {LineSegment<Vector3>(Vector3(0.00305175781f, 0, -12.75f), Vector3(0, 0, 0.5f)),
             LineSegment<Vector3>(Vector3(0, 0, 0), Vector3(-0.0148925781f, -0.0148925781f, -0.0148925781f))}};
        // A fixed seed makes the random pairs repeatable, and the trace prints it along with the
        // pair index.
        const unsigned seed = 20261216;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> coordinate(-130.0f, 130.0f);
        // The gap is drawn within 1% of EPSILON, so each crossing sits right at the tolerance
        // bound, on one side or the other.
        std::uniform_real_distribution<float> beyond(0.99f * EPSILON, 1.01f * EPSILON);
        const auto draw = [&] { return DrawVector3(engine, coordinate); };
        for (int trial = 0; trial < 2000; ++trial)
        {
            const Vector3 start = draw();
            const Vector3 end = draw();
            const Vector3 farEnd = draw();
            const float distance = beyond(engine);
            // The second segment starts on the first segment's line, moved outward past end by the
            // drawn distance, and runs to a random far end.
            const Vector3 nearEnd = end + (end - start).normVector() * distance;
            pairs.emplace_back(LineSegment<Vector3>(start, end), LineSegment<Vector3>(nearEnd, farEnd));
        }
        for (std::size_t index = 0; index < pairs.size(); ++index)
        {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", pair " << index);
            const LineSegment<Vector3>& a = pairs[index].first;
            const LineSegment<Vector3>& b = pairs[index].second;
            Vector3 ab1;
            Vector3 ab2;
            Vector3 ba1;
            Vector3 ba2;
            const IntersectionType ab = a.GetLineSegmentIntersection(b, ab1, ab2);
            const IntersectionType ba = b.GetLineSegmentIntersection(a, ba1, ba2);
            // ASSERT stops at the first pair whose classification depends on order, and the trace
            // identifies that pair.
            ASSERT_EQ(ab, ba);
            // The bool overload must also be symmetric and agree with the classification.
            ASSERT_EQ(a.GetLineSegmentIntersection(b), b.GetLineSegmentIntersection(a));
            ASSERT_EQ(a.GetLineSegmentIntersection(b), ab != IntersectionType::None);
            if (ab != IntersectionType::None)
            {
                // PreciselyEqualTo, which is stricter than the ApproxEqual used elsewhere,
                // requires the meeting point to come out identical in both orders, not merely
                // close.
                EXPECT_TRUE(ab1.PreciselyEqualTo(ba1));
            }
        }
    }

    TEST(LineSegment, TwoDimensionalSegmentsIntersectLikeTheirLifts)
    {
        // The two diagonals of the square from (0,0) to (2,2) cross at its centre, (1,1).
        const LineSegment<Vector2> a(Vector2(0, 0), Vector2(2, 2));
        const LineSegment<Vector2> b(Vector2(0, 2), Vector2(2, 0));
        Vector2 p1;
        Vector2 p2;
        ASSERT_EQ(a.GetLineSegmentIntersection(b, p1, p2), IntersectionType::Point);
        EXPECT_TRUE(ApproxEqual(p1, Vector2(1, 1)));

        // c lies on a's line, from (1,1) to (5,5), so the shared part is (1,1) to (2,2).
        const LineSegment<Vector2> c(Vector2(1, 1), Vector2(5, 5));
        ASSERT_EQ(a.GetLineSegmentIntersection(c, p1, p2), IntersectionType::LineSegment);
        EXPECT_TRUE(ApproxEqual(p1, Vector2(1, 1)));
        EXPECT_TRUE(ApproxEqual(p2, Vector2(2, 2)));
        // The single-argument collinear check is expected to report this overlapping pair.
        EXPECT_TRUE(a.GetCollinearLineSegmentIntersection(c));
        // The vertical segment at x = 3 misses a, which ends at x = 2.
        EXPECT_FALSE(a.GetLineSegmentIntersection(LineSegment<Vector2>(Vector2(3, 0), Vector2(3, 5))));
    }
}
