// Every tolerance is an absolute length (0.0001) or an angle, never the raw
// product of vectors whose size grows with the shapes, so an answer clear of
// the tolerance must not depend on the size or placement of a configuration;
// within a few tolerances of a boundary it may, since the same length is a
// different share of configurations of different sizes. These tests run the
// same questions at unit size and at the demo's size (solids of 5 to 15
// inside +-130) and under random similarities.

#include "Quarn/Geometry/LineSegment.h"
#include "Quarn/Geometry/Plane.h"
#include "Quarn/Geometry/Triangle.h"

#include "tests/Geometry/GeometryPrinters.h"
#include "tests/Geometry/TriangleReference.h"
#include "tests/Support/Approx.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Quarn;
using namespace Quarn::Testing::Reference;
using Quarn::Testing::DescribePair;
using Quarn::Testing::DrawVector2;
using Quarn::Testing::DrawVector3;

namespace
{
    using Triangle3 = Triangle<Vector3>;

    // The library's tolerance, as a length.
    constexpr double TOLERANCE = 1e-4;

    Triangle3 Scaled(const Triangle3& triangle, const float factor)
    {
        return Triangle3(triangle[0] * factor, triangle[1] * factor, triangle[2] * factor);
    }

    TEST(GeometryScale, ReportedFaultsAtTheDemosScale)
    {
        // Clearly interpenetrating triangles of the demo's size: the common
        // segment is 48 units long.
        const Triangle3 a(Vector3(40, -89, -43), Vector3(-51, 91, -42), Vector3(-50, 59, 10));
        const Triangle3 b(Vector3(98, 41, -100), Vector3(-88, 75, -71), Vector3(4, 30, 94));
        EXPECT_TRUE(a.TriangleIntersection(b));
        EXPECT_TRUE(b.TriangleIntersection(a));
        EXPECT_TRUE(Scaled(a, 0.1f).TriangleIntersection(Scaled(b, 0.1f)));
        std::vector<Vector3> points;
        ASSERT_EQ(a.TriangleIntersection(b, points), IntersectionType::LineSegment);
        EXPECT_NEAR(points[0].distanceTo(points[1]), 48.0f, 1.0f);

        // Segments of length 100 crossing at right angles at (3000, 900) / 109.
        const Vector3 crossing(3000.0f / 109.0f, 900.0f / 109.0f, 0.0f);
        Vector3 hit;
        Vector3 unused;
        EXPECT_EQ(LineSegment<Vector3>(Vector3(0, 0, 0), Vector3(100, 30, 0))
                      .GetLineSegmentIntersection(LineSegment<Vector3>(Vector3(0, 100, 0), Vector3(30, 0, 0)), hit,
                                                  unused),
                  IntersectionType::Point);
        EXPECT_LT(hit.distanceTo(crossing), 1e-3f);
        Vector2 flatHit;
        Vector2 flatUnused;
        EXPECT_EQ(LineSegment<Vector2>(Vector2(0, 0), Vector2(100, 30))
                      .GetLineSegmentIntersection(LineSegment<Vector2>(Vector2(0, 100), Vector2(30, 0)), flatHit,
                                                  flatUnused),
                  IntersectionType::Point);
        EXPECT_LT(Vector3(flatHit).distanceTo(crossing), 1e-3f);

        // Coplanar triangles each holding the other's centroid.
        const Triangle3 first(Vector3(15, 26, 0), Vector3(67, 11, 0), Vector3(38, 99, 0));
        const Triangle3 second(Vector3(8, 53, 0), Vector3(78, 2, 0), Vector3(51, 95, 0));
        EXPECT_TRUE(first.TriangleIntersection(second));
        EXPECT_TRUE(second.TriangleIntersection(first));
    }

    TEST(GeometryScale, CoplanarTrianglesOnATiltedPlane)
    {
        // All on the plane z = 0.1 x + 0.2 y.
        const Triangle3 outer(Vector3(0, 0, 0), Vector3(10, 0, 1), Vector3(0, 10, 2));
        const Triangle3 inner(Vector3(1, 1, 0.3f), Vector3(8, 1, 1), Vector3(1, 8, 1.7f));
        const Triangle3 apart(Vector3(1, 11, 2.3f), Vector3(9, 11, 3.1f), Vector3(1, 19, 3.9f));

        EXPECT_TRUE(outer.TriangleIntersection(inner));
        EXPECT_TRUE(inner.TriangleIntersection(outer));
        std::vector<Vector3> points;
        ASSERT_EQ(outer.TriangleIntersection(inner, points), IntersectionType::Polygon);
        ASSERT_EQ(points.size(), 3u);
        for (std::size_t index = 0; index < 3; ++index)
        {
            EXPECT_LT(points[index].distanceTo(inner[index]), 1e-3f) << index;
        }

        EXPECT_FALSE(outer.TriangleIntersection(apart));
        EXPECT_FALSE(apart.TriangleIntersection(outer));
        EXPECT_EQ(outer.TriangleIntersection(apart, points), IntersectionType::None);
        EXPECT_EQ(apart.TriangleIntersection(outer, points), IntersectionType::None);
    }

    // Near-touching pairs at unit size and at size 10, half the tolerance
    // and twice the tolerance away: the early rejection and the edge tests
    // must agree on the band.
    TEST(GeometryScale, NearTouchingPairsAtTheToleranceBand)
    {
        const float halfTolerance = 0.5e-4f;
        const float twiceTolerance = 2e-4f;
        for (const float size : {1.0f, 10.0f})
        {
            const Triangle3 base(Vector3(-size, -size, 0), Vector3(size, -size, 0), Vector3(0, size, 0));
            struct Case
            {
                std::string name;
                Triangle3 other;
                bool expected;
            };
            // A vertex gap above the interior (below for a negative gap), the
            // rest of the triangle farther away on the same side.
            const auto above = [&](const float gap) {
                const float side = gap > 0 ? size : -size;
                return Triangle3(Vector3(0, 0, gap), Vector3(size, 0, side), Vector3(0, size / 2, side));
            };
            // An edge parallel to the base's plane, gap above it, over its
            // interior; the triangle rises away from the plane.
            const auto edgeAbove = [&](const float gap) {
                return Triangle3(Vector3(-size / 2, 0, gap), Vector3(size / 2, 0, gap), Vector3(0, size / 4, size));
            };
            // In the base's plane, gap beyond its right edge along the
            // edge's outward normal.
            const Vector3 outward = Vector3(2 * size, size, 0).normVector();
            const Vector3 edgeMidpoint(size / 2, 0, 0);
            const auto beside = [&](const float gap) {
                const Vector3 tip = edgeMidpoint + outward * gap;
                return Triangle3(tip, tip + Vector3(size, 0, 0), tip + Vector3(size / 2, -size / 2, 0) + outward * size);
            };
            const std::vector<Case> cases = {
                {"vertex half a tolerance above the interior", above(halfTolerance), true},
                {"vertex twice the tolerance above the interior", above(twiceTolerance), false},
                {"vertex half a tolerance below the interior", above(-halfTolerance), true},
                {"vertex twice the tolerance below the interior", above(-twiceTolerance), false},
                {"edge half a tolerance above the interior", edgeAbove(halfTolerance), true},
                {"edge twice the tolerance above the interior", edgeAbove(twiceTolerance), false},
                {"coplanar, half a tolerance beside an edge", beside(halfTolerance), true},
                {"coplanar, twice the tolerance beside an edge", beside(twiceTolerance), false},
            };
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.name + " at size " + std::to_string(size));
                EXPECT_EQ(base.TriangleIntersection(c.other), c.expected);
                EXPECT_EQ(c.other.TriangleIntersection(base), c.expected);
            }
        }
    }

    // A similarity: uniform scale, rotation (a unit quaternion), translation,
    // applied in double precision and rounded to float once.
    struct Similarity
    {
        double scale;
        std::array<double, 4> rotation;
        Point3 translation;

        [[nodiscard]] Point3 Rotate(const Point3& p) const
        {
            const double w = rotation[0];
            const Point3 axis{rotation[1], rotation[2], rotation[3]};
            const Point3 t = 2.0 * Cross(axis, p);
            return p + w * t + Cross(axis, t);
        }

        [[nodiscard]] Vector3 Apply(const Vector3& v) const
        {
            const Point3 mapped = scale * Rotate(ToPoint(v)) + translation;
            return Vector3(static_cast<float>(mapped.x), static_cast<float>(mapped.y), static_cast<float>(mapped.z));
        }

        [[nodiscard]] Triangle3 Apply(const Triangle3& t) const
        {
            return Triangle3(Apply(t[0]), Apply(t[1]), Apply(t[2]));
        }

        [[nodiscard]] std::string Describe() const
        {
            std::ostringstream text;
            text << "scale " << scale << ", rotation (" << rotation[0] << ", " << rotation[1] << ", " << rotation[2]
                 << ", " << rotation[3] << "), translation (" << translation.x << ", " << translation.y << ", "
                 << translation.z << ")";
            return text.str();
        }
    };

    Similarity RandomSimilarity(std::mt19937& engine)
    {
        std::uniform_real_distribution<double> logScale(std::log(0.1), std::log(100.0));
        std::normal_distribution<double> gaussian;
        std::uniform_real_distribution<double> shift(-500.0, 500.0);
        Similarity similarity{};
        similarity.scale = std::exp(logScale(engine));
        double length = 0.0;
        for (double& component : similarity.rotation)
        {
            component = gaussian(engine);
            length += component * component;
        }
        for (double& component : similarity.rotation)
        {
            component /= std::sqrt(length);
        }
        const double x = shift(engine);
        const double y = shift(engine);
        const double z = shift(engine);
        similarity.translation = {x, y, z};
        return similarity;
    }

    // A pair of unit-size triangles: a random pair, or (one time in three) a
    // pair lying in one random plane.
    std::array<Triangle3, 2> RandomUnitPair(std::mt19937& engine)
    {
        std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
        std::uniform_real_distribution<float> offset(-1.2f, 1.2f);
        std::uniform_int_distribution<int> kind(0, 2);
        if (kind(engine) != 0)
        {
            const Vector3 shift = DrawVector3(engine, offset);
            const Vector3 a0 = DrawVector3(engine, coordinate);
            const Vector3 a1 = DrawVector3(engine, coordinate);
            const Vector3 a2 = DrawVector3(engine, coordinate);
            const Vector3 b0 = DrawVector3(engine, coordinate);
            const Vector3 b1 = DrawVector3(engine, coordinate);
            const Vector3 b2 = DrawVector3(engine, coordinate);
            return {Triangle3(a0, a1, a2), Triangle3(b0 + shift, b1 + shift, b2 + shift)};
        }
        // In the plane z = slopeX x + slopeY y.
        const float slopeX = coordinate(engine);
        const float slopeY = coordinate(engine);
        std::array<Vector3, 6> vertices{};
        for (Vector3& vertex : vertices)
        {
            const Vector2 p = 1.5f * DrawVector2(engine, coordinate);
            vertex = Vector3(p.x, p.y, slopeX * p.x + slopeY * p.y);
        }
        return {Triangle3(vertices[0], vertices[1], vertices[2]), Triangle3(vertices[3], vertices[4], vertices[5])};
    }

    // The point-returning form is built on where each triangle's plane cuts
    // the other, which is well posed only for planes at a clear angle and
    // triangles that are not slivers (the plane of a sliver turns a long way
    // under rounding). The boolean form is checked on every pair.
    bool PointFormIsWellPosed(const Triangle3& a, const Triangle3& b)
    {
        const ReferenceTriangle ta = ToReference(a);
        const ReferenceTriangle tb = ToReference(b);
        const auto wellShaped = [](const ReferenceTriangle& t) {
            const double longest = std::max({Length(t[1] - t[0]), Length(t[2] - t[1]), Length(t[0] - t[2])});
            return Length(Cross(t[1] - t[0], t[2] - t[1])) > 0.1 * longest * longest;
        };
        const Point3 normalA = Cross(ta[1] - ta[0], ta[2] - ta[1]);
        const Point3 normalB = Cross(tb[1] - tb[0], tb[2] - tb[1]);
        return wellShaped(ta) && wellShaped(tb) &&
               Length(Cross(normalA, normalB)) > 0.2 * Length(normalA) * Length(normalB);
    }

    double Longest(const Triangle3& triangle)
    {
        const ReferenceTriangle t = ToReference(triangle);
        return std::max({Length(t[1] - t[0]), Length(t[2] - t[1]), Length(t[0] - t[2])});
    }

    // The smallest height of the triangle: how far its plane may be trusted.
    double Thickness(const Triangle3& triangle)
    {
        const ReferenceTriangle t = ToReference(triangle);
        return Length(Cross(t[1] - t[0], t[2] - t[1])) / Longest(triangle);
    }

    double Diagonal(const Triangle3& a, const Triangle3& b)
    {
        Vector3 low = a[0];
        Vector3 high = a[0];
        for (const Triangle3* triangle : {&a, &b})
        {
            for (std::size_t index = 0; index < 3; ++index)
            {
                const Vector3& v = (*triangle)[index];
                low = Vector3(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
                high = Vector3(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
            }
        }
        return low.distanceTo(high);
    }

    TEST(GeometryScale, TriangleTestsAreInvariantUnderSimilarities)
    {
        const unsigned seed = 20261216u;
        std::mt19937 engine(seed);
        int decided = 0;
        int intersecting = 0;
        for (int index = 0; index < 6000; ++index)
        {
            const auto [a, b] = RandomUnitPair(engine);
            const Similarity similarity = RandomSimilarity(engine);
            const double size = Diagonal(a, b);
            // Clearly apart: farther than 1e-3 of the configuration's size and
            // than three tolerances once scaled (the tolerance is an absolute
            // length, so no answer within it can be scale-free).
            const PairClass decision =
                ClassifyPair(a, b, std::max(1e-3 * size, 3 * TOLERANCE / similarity.scale), 1e-9);
            // A sliver only a few tolerances thick has no reliable plane once
            // its coordinates are rounded far from the origin.
            const double thinnest = std::min(Thickness(a), Thickness(b)) * similarity.scale;
            if (decision == PairClass::Unclear || thinnest < 20 * TOLERANCE)
            {
                continue;
            }
            ++decided;
            const bool expected = decision == PairClass::Intersecting;
            intersecting += expected ? 1 : 0;
            const Triangle3 mappedA = similarity.Apply(a);
            const Triangle3 mappedB = similarity.Apply(b);
            const std::string context = "seed " + std::to_string(seed) + ", case " + std::to_string(index) + ": " +
                                        DescribePair(a, b) + " under " + similarity.Describe();
            ASSERT_EQ(a.TriangleIntersection(b), expected) << context;
            ASSERT_EQ(b.TriangleIntersection(a), expected) << context;
            ASSERT_EQ(mappedA.TriangleIntersection(mappedB), expected) << context;
            ASSERT_EQ(mappedB.TriangleIntersection(mappedA), expected) << context;

            if (!PointFormIsWellPosed(a, b))
            {
                continue;
            }
            std::vector<Vector3> points;
            std::vector<Vector3> mappedPoints;
            const IntersectionType result = a.TriangleIntersection(b, points);
            const IntersectionType mappedResult = mappedA.TriangleIntersection(mappedB, mappedPoints);
            ASSERT_EQ(result != IntersectionType::None, expected) << context;
            ASSERT_EQ(mappedResult != IntersectionType::None, expected) << context;
            if (result == IntersectionType::LineSegment && mappedResult == IntersectionType::LineSegment)
            {
                const double allowed = 1e-3 * similarity.scale * size + 1e-3;
                const auto gap = [&](const Vector3& p, const Vector3& q) {
                    return Length(ToPoint(similarity.Apply(p)) - ToPoint(q));
                };
                const double straight = std::max(gap(points[0], mappedPoints[0]), gap(points[1], mappedPoints[1]));
                const double swapped = std::max(gap(points[0], mappedPoints[1]), gap(points[1], mappedPoints[0]));
                EXPECT_LT(std::min(straight, swapped), allowed) << context;
            }
        }
        EXPECT_GT(decided, 3000);
        EXPECT_GT(intersecting, 500);
    }

    // One seeded case of the segment, point and plane tests below: a random
    // similarity; a unit-size triangle; two segments in its plane, given by
    // plane coordinates (s, t) of their ends; a point (u, v) of its plane; and
    // a segment anywhere near it. Each test walks the same cases and checks
    // one query on them.
    struct PlaneCase
    {
        Similarity similarity;
        // How far from a decision boundary an answer may be trusted: 1e-3 of
        // the unit size, or three tolerances once scaled.
        double margin = 0.0;
        Vector3 a0;
        Vector3 a1;
        Vector3 a2;
        std::array<double, 8> segmentEnds{};
        double u = 0.0;
        double v = 0.0;
        Vector3 start;
        Vector3 end;
        std::string context;

        [[nodiscard]] Triangle3 GetTriangle() const
        {
            return Triangle3(a0, a1, a2);
        }

        [[nodiscard]] Vector3 InPlane(const double s, const double t) const
        {
            const Point3 p = ToPoint(a0) + s * (ToPoint(a1) - ToPoint(a0)) + t * (ToPoint(a2) - ToPoint(a0));
            return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        }

        [[nodiscard]] double NormalLength() const
        {
            return Length(Cross(ToPoint(a1) - ToPoint(a0), ToPoint(a2) - ToPoint(a0)));
        }
    };

    std::vector<PlaneCase> PlaneCases()
    {
        const unsigned seed = 77001u;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<PlaneCase> cases(6000);
        for (std::size_t index = 0; index < cases.size(); ++index)
        {
            PlaneCase& c = cases[index];
            c.similarity = RandomSimilarity(engine);
            c.margin = std::max(1e-3, 3 * TOLERANCE / c.similarity.scale);
            c.context = "seed " + std::to_string(seed) + ", case " + std::to_string(index) + " under " +
                        c.similarity.Describe();
            c.a0 = DrawVector3(engine, coordinate);
            c.a1 = DrawVector3(engine, coordinate);
            c.a2 = DrawVector3(engine, coordinate);
            for (double& parameter : c.segmentEnds)
            {
                parameter = unit(engine);
            }
            c.u = 1.6 * unit(engine) - 0.3;
            c.v = 1.6 * unit(engine) - 0.3;
            c.start = DrawVector3(engine, coordinate);
            c.end = DrawVector3(engine, coordinate);
        }
        return cases;
    }

    // Two segments in one plane (the triangle's), decided by the 2-D crossing
    // parameters of their lines.
    TEST(GeometryScale, SegmentCrossingsAreInvariantUnderSimilarities)
    {
        int crossingSegments = 0;
        for (const PlaneCase& c : PlaneCases())
        {
            const Similarity& similarity = c.similarity;
            const double margin = c.margin;
            const std::string& context = c.context;
            const auto [s0, t0, s1, t1, s2, t2, s3, t3] = c.segmentEnds;
            const LineSegment<Vector3> first(c.InPlane(s0, t0), c.InPlane(s1, t1));
            const LineSegment<Vector3> second(c.InPlane(s2, t2), c.InPlane(s3, t3));
            const double firstLength = Length(ToPoint(first.P2) - ToPoint(first.P1));
            const double secondLength = Length(ToPoint(second.P2) - ToPoint(second.P1));
            const double gap = SegmentSegmentDistance(ToPoint(first.P1), ToPoint(first.P2), ToPoint(second.P1),
                                                      ToPoint(second.P2));
            const auto shrunk = [](const LineSegment<Vector3>& segment) {
                const Point3 middle = 0.5 * (ToPoint(segment.P1) + ToPoint(segment.P2));
                return std::array<Point3, 2>{middle + 0.99 * (ToPoint(segment.P1) - middle),
                                             middle + 0.99 * (ToPoint(segment.P2) - middle)};
            };
            const std::array<Point3, 2> firstShrunk = shrunk(first);
            const std::array<Point3, 2> secondShrunk = shrunk(second);
            const bool clearlyCrossing =
                SegmentSegmentDistance(firstShrunk[0], firstShrunk[1], secondShrunk[0], secondShrunk[1]) < 1e-9 &&
                Length(Cross(ToPoint(first.Vector()), ToPoint(second.Vector()))) > 0.05 * firstLength * secondLength;
            if (!clearlyCrossing && gap <= margin)
            {
                continue;
            }
            crossingSegments += clearlyCrossing ? 1 : 0;
            EXPECT_EQ(first.GetLineSegmentIntersection(second), clearlyCrossing) << context;
            // Rounding leaves two segments of one plane up to 5e-5 apart near
            // +-500, half the tolerance; at the demo's +-130 that is four
            // times less.
            Similarity nearer = similarity;
            nearer.translation = (130.0 / 500.0) * similarity.translation;
            const LineSegment<Vector3> mappedFirst(nearer.Apply(first.P1), nearer.Apply(first.P2));
            const LineSegment<Vector3> mappedSecond(nearer.Apply(second.P1), nearer.Apply(second.P2));
            EXPECT_EQ(mappedFirst.GetLineSegmentIntersection(mappedSecond), clearlyCrossing) << context;
            EXPECT_EQ(mappedSecond.GetLineSegmentIntersection(mappedFirst), clearlyCrossing) << context;
            // In the plane every pair of lines meets, so the full range
            // applies: the 2-D image of the pair (its plane coordinates).
            const double angle = std::atan2(similarity.rotation[3], similarity.rotation[0]) * 2.0;
            const auto flat = [&](const double u, const double v) {
                const double x = similarity.scale * (std::cos(angle) * u - std::sin(angle) * v);
                const double y = similarity.scale * (std::sin(angle) * u + std::cos(angle) * v);
                return Vector2(static_cast<float>(x + similarity.translation.x),
                               static_cast<float>(y + similarity.translation.y));
            };
            const LineSegment<Vector2> flatFirst(flat(s0, t0), flat(s1, t1));
            const LineSegment<Vector2> flatSecond(flat(s2, t2), flat(s3, t3));
            const LineSegment<Vector2> unitFirst(Vector2(static_cast<float>(s0), static_cast<float>(t0)),
                                                 Vector2(static_cast<float>(s1), static_cast<float>(t1)));
            const LineSegment<Vector2> unitSecond(Vector2(static_cast<float>(s2), static_cast<float>(t2)),
                                                  Vector2(static_cast<float>(s3), static_cast<float>(t3)));
            // The plane coordinates are an affine image of the segments,
            // which may bring them nearer; decide again in the plane.
            const double flatGap = SegmentSegmentDistance({s0, t0, 0}, {s1, t1, 0}, {s2, t2, 0}, {s3, t3, 0});
            if (clearlyCrossing || flatGap > margin)
            {
                EXPECT_EQ(unitFirst.GetLineSegmentIntersection(unitSecond), clearlyCrossing) << context;
                EXPECT_EQ(flatFirst.GetLineSegmentIntersection(flatSecond), clearlyCrossing) << context;
                EXPECT_EQ(flatSecond.GetLineSegmentIntersection(flatFirst), clearlyCrossing) << context;
            }
        }
        EXPECT_GT(crossingSegments, 50);
    }

    // A point of the triangle's plane, decided by its barycentric coordinates
    // in double precision.
    TEST(GeometryScale, PointInTriangleIsInvariantUnderSimilarities)
    {
        int pointsInside = 0;
        for (const PlaneCase& c : PlaneCases())
        {
            const Triangle3 triangle = c.GetTriangle();
            const Vector3 q = c.InPlane(c.u, c.v);
            const double w = 1.0 - c.u - c.v;
            const double normalLength = c.NormalLength();
            const double edgeLength =
                std::max({Length(ToPoint(c.a1) - ToPoint(c.a0)), Length(ToPoint(c.a2) - ToPoint(c.a0)),
                          Length(ToPoint(c.a2) - ToPoint(c.a1))});
            // The distance from an edge is its barycentric weight times the
            // triangle's height on that edge, at least area / longest edge.
            const double minimumHeight = normalLength / edgeLength;
            const double boundaryGap = std::min({std::abs(c.u), std::abs(c.v), std::abs(w)}) * minimumHeight;
            if (boundaryGap <= c.margin || normalLength <= 0.05)
            {
                continue;
            }
            const bool inside = c.u > 0 && c.v > 0 && w > 0;
            pointsInside += inside ? 1 : 0;
            EXPECT_EQ(triangle.PointIsOnPolygon(q), inside) << c.context;
            EXPECT_EQ(c.similarity.Apply(triangle).PointIsOnPolygon(c.similarity.Apply(q)), inside) << c.context;
        }
        EXPECT_GT(pointsInside, 300);
    }

    // The triangle's plane against a random segment.
    TEST(GeometryScale, PlaneCrossingsAreInvariantUnderSimilarities)
    {
        int planeCrossings = 0;
        for (const PlaneCase& c : PlaneCases())
        {
            const Similarity& similarity = c.similarity;
            const double margin = c.margin;
            const double normalLength = c.NormalLength();
            const Point3 unitNormal =
                (1.0 / normalLength) * Cross(ToPoint(c.a1) - ToPoint(c.a0), ToPoint(c.a2) - ToPoint(c.a0));
            const double startDistance = Dot(unitNormal, ToPoint(c.start) - ToPoint(c.a0));
            const double endDistance = Dot(unitNormal, ToPoint(c.end) - ToPoint(c.a0));
            if (std::abs(startDistance) <= margin || std::abs(endDistance) <= margin || normalLength <= 0.05 ||
                std::abs(startDistance - endDistance) <= 0.2 * Length(ToPoint(c.end) - ToPoint(c.start)))
            {
                continue;
            }
            const bool crosses = (startDistance > 0) != (endDistance > 0);
            planeCrossings += crosses ? 1 : 0;
            const Triangle3 triangle = c.GetTriangle();
            const Triangle3 mappedTriangle = similarity.Apply(triangle);
            Vector3 hit;
            Vector3 mappedHit;
            const IntersectionType result =
                triangle.GetPlane().getLineSegmentIntersection(LineSegment<Vector3>(c.start, c.end), hit);
            const IntersectionType mappedResult = mappedTriangle.GetPlane().getLineSegmentIntersection(
                LineSegment<Vector3>(similarity.Apply(c.start), similarity.Apply(c.end)), mappedHit);
            const IntersectionType expected = crosses ? IntersectionType::Point : IntersectionType::None;
            EXPECT_EQ(result, expected) << c.context;
            EXPECT_EQ(mappedResult, expected) << c.context;
            if (crosses && mappedResult == IntersectionType::Point)
            {
                // Coordinates near 500 carry rounding errors of 3e-5, which
                // the crossing's parameter can magnify fivefold.
                EXPECT_LT(Length(ToPoint(similarity.Apply(hit)) - ToPoint(mappedHit)), 1e-3 * similarity.scale + 2e-3)
                    << c.context;
            }
        }
        EXPECT_GT(planeCrossings, 300);
    }

    // Random pairs as the demo makes them: triangles of size 5 to 15 near
    // each other anywhere inside +-130, including pairs on one tilted plane.
    TEST(GeometryScale, AgreesWithADoublePrecisionReferenceAtTheDemosScale)
    {
        const unsigned seed = 130515u;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> position(-130.0f, 130.0f);
        std::uniform_real_distribution<float> sizes(5.0f, 15.0f);
        std::uniform_real_distribution<float> unitCoordinate(-0.5f, 0.5f);
        int clearlyApart = 0;
        int clearlyIntersecting = 0;
        int coplanar = 0;
        for (int index = 0; index < 20000; ++index)
        {
            const Vector3 centre = DrawVector3(engine, position);
            const float size = sizes(engine);
            const bool onOnePlane = index % 4 == 0;
            const float slopeX = unitCoordinate(engine);
            const float slopeY = unitCoordinate(engine);
            std::array<Vector3, 6> vertices{};
            for (std::size_t vertex = 0; vertex < vertices.size(); ++vertex)
            {
                const Vector3 offset = DrawVector3(engine, unitCoordinate) * size;
                const Vector3 shifted = vertex >= 3 && !onOnePlane ? offset + Vector3(0.3f * size, 0, 0) : offset;
                vertices[vertex] = onOnePlane ? centre + Vector3(shifted.x, shifted.y,
                                                                 slopeX * shifted.x + slopeY * shifted.y)
                                              : centre + shifted;
            }
            const Triangle3 a(vertices[0], vertices[1], vertices[2]);
            const Triangle3 b(vertices[3], vertices[4], vertices[5]);
            // Rounded to float near +-130, the plane of a coplanar sliver
            // thinner than 2% of its length tilts by more than the tolerance
            // over that length: such a pair is no longer coplanar.
            if (onOnePlane && std::min(Thickness(a) / Longest(a), Thickness(b) / Longest(b)) < 0.02)
            {
                continue;
            }
            // Rounding the plane's z to float leaves vertices up to about
            // 1e-5 off the common plane, well inside the tolerance.
            const PairClass reference = ClassifyPair(a, b, 1e-3, onOnePlane ? 2.5e-5 : 1e-9);
            if (reference == PairClass::Unclear)
            {
                continue;
            }
            const bool expected = reference == PairClass::Intersecting;
            clearlyApart += expected ? 0 : 1;
            clearlyIntersecting += expected ? 1 : 0;
            coplanar += expected && onOnePlane ? 1 : 0;
            const std::string context =
                "seed " + std::to_string(seed) + ", pair " + std::to_string(index) + ": " + DescribePair(a, b);
            EXPECT_EQ(a.TriangleIntersection(b), expected) << context;
            EXPECT_EQ(b.TriangleIntersection(a), expected) << context;
            if (PointFormIsWellPosed(a, b))
            {
                std::vector<Vector3> points;
                EXPECT_EQ(a.TriangleIntersection(b, points) != IntersectionType::None, expected) << context;
            }
        }
        EXPECT_GT(clearlyApart, 3000);
        EXPECT_GT(clearlyIntersecting, 3000);
        EXPECT_GT(coplanar, 500);
    }
}
