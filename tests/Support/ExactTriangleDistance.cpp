/*
 * Computes exact squared distances between triangles given by float corners, using CGAL's
 * exact-construction kernel so that no rounding enters until the final conversion to double.
 * MakeShape turns each triangle into the point set it really is: a triangle, a segment or a single
 * point. Meet decides exactly whether two shapes touch. When they do not, SquaredDistance takes
 * the least of the corner-to-shape and edge-to-edge distances. ClassifyPair places that exact
 * value in the tolerance band, while Distance and PointDistance convert it to double and take the
 * square root.
 */
#include "tests/Support/ExactTriangleDistance.h"

#include "Quarn/Math/Float.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/intersections.h>
#include <CGAL/squared_distance_3.h>

#include <algorithm>
#include <cstddef>
#include <optional>

namespace Quarn::Testing::Exact
{
    namespace
    {
        using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
        using FT = Kernel::FT;
        using Point = Kernel::Point_3;
        using Segment = Kernel::Segment_3;
        using Triangle = Kernel::Triangle_3;

        // A float widens to double without loss and the exact number type takes that double as it
        // is, so the kernel starts from exactly the coordinates given.
        Point ToPoint(const Vector3& v)
        {
            return Point(v.x, v.y, v.z);
        }

        // A triangle as the point set it is: a triangle, the segment its
        // collinear corners span, or the point they share.
        struct Shape
        {
            std::array<Point, 3> corners;
            // At most one of triangle and segment is set; when both are empty all three corners
            // are the same point and corners[0] stands for the shape.
            std::optional<Triangle> triangle;
            std::optional<Segment> segment;
        };

        Shape MakeShape(const Corners& corners)
        {
            Shape shape{{ToPoint(corners[0]), ToPoint(corners[1]), ToPoint(corners[2])}, {}, {}};
            const std::array<Point, 3>& c = shape.corners;
            if (!CGAL::collinear(c[0], c[1], c[2]))
            {
                shape.triangle = Triangle(c[0], c[1], c[2]);
                return shape;
            }
            // The two extreme corners in lexicographic order span the rest.
            const auto [least, greatest] = std::minmax_element(c.begin(), c.end());
            // Equal extremes mean every corner is the same point, so no segment is made and the
            // distance and contact helpers fall back to corners[0].
            if (*least != *greatest)
            {
                shape.segment = Segment(*least, *greatest);
            }
            return shape;
        }

        FT SquaredDistanceToShape(const Point& point, const Shape& shape)
        {
            if (shape.triangle)
            {
                return CGAL::squared_distance(point, *shape.triangle);
            }
            if (shape.segment)
            {
                return CGAL::squared_distance(point, *shape.segment);
            }
            return CGAL::squared_distance(point, shape.corners[0]);
        }

        // Edges taken from the corners of a segment or point shape can have zero length, so each
        // such edge is measured as a point rather than built as a zero-length segment.
        FT SquaredDistanceBetweenEdges(const Point& p1, const Point& q1, const Point& p2, const Point& q2)
        {
            if (p1 == q1)
            {
                return p2 == q2 ? CGAL::squared_distance(p1, p2) : CGAL::squared_distance(p1, Segment(p2, q2));
            }
            if (p2 == q2)
            {
                return CGAL::squared_distance(p2, Segment(p1, q1));
            }
            return CGAL::squared_distance(Segment(p1, q1), Segment(p2, q2));
        }

        template <typename A>
        bool Meets(const A& a, const Shape& shape)
        {
            if (shape.triangle)
            {
                return CGAL::do_intersect(a, *shape.triangle);
            }
            if (shape.segment)
            {
                return CGAL::do_intersect(a, *shape.segment);
            }
            return CGAL::do_intersect(a, shape.corners[0]);
        }

        bool Meet(const Shape& first, const Shape& second)
        {
            if (first.triangle)
            {
                return Meets(*first.triangle, second);
            }
            if (first.segment)
            {
                return Meets(*first.segment, second);
            }
            // A point shape has no CGAL object of its own, so it meets the other shape exactly
            // when its exact squared distance to that shape is zero.
            return SquaredDistanceToShape(first.corners[0], second) == 0;
        }

        // Apart, the closest points lie on a corner of one and anywhere on
        // the other, or on an edge of each.
        FT SquaredDistance(const Corners& firstCorners, const Corners& secondCorners)
        {
            const Shape first = MakeShape(firstCorners);
            const Shape second = MakeShape(secondCorners);
            if (Meet(first, second))
            {
                return 0;
            }
            // Seeded with a real distance so the exact number type needs no infinite starting
            // value.
            FT least = SquaredDistanceToShape(first.corners[0], second);
            // Six corner-to-shape cases and nine edge pairs cover every place where the closest
            // points of two disjoint shapes can lie; the first corner case is computed again here,
            // which does not change the minimum.
            for (std::size_t index = 0; index < 3; ++index)
            {
                least = std::min(least, SquaredDistanceToShape(first.corners[index], second));
                least = std::min(least, SquaredDistanceToShape(second.corners[index], first));
                for (std::size_t otherIndex = 0; otherIndex < 3; ++otherIndex)
                {
                    least = std::min(least, SquaredDistanceBetweenEdges(
                                                first.corners[index], first.corners[(index + 1) % 3],
                                                second.corners[otherIndex], second.corners[(otherIndex + 1) % 3]));
                }
            }
            return least;
        }
    }

    Band ClassifyPair(const Corners& first, const Corners& second)
    {
        const FT squared = SquaredDistance(first, second);
        // The float tolerance goes through double into the exact type, so the bounds below are
        // exact functions of that value.
        const FT tolerance(static_cast<double>(FLOAT_BASE_TOLERANCE));
        // Squares are compared to avoid a square root: with tolerance t, a distance of at most t/2
        // means a squared distance of at most t^2/4, and a distance above 2t means a squared
        // distance above 4t^2. If t were 0.001, a squared distance of 2e-7 would be at most 2.5e-7
        // and give MustTouch.
        if (squared <= tolerance * tolerance / 4)
        {
            return Band::MustTouch;
        }
        return squared > 4 * tolerance * tolerance ? Band::MustNotTouch : Band::Either;
    }

    double Distance(const Corners& first, const Corners& second)
    {
        // The exact value is rounded once, by to_double, and the square root is then taken in
        // double.
        return std::sqrt(CGAL::to_double(SquaredDistance(first, second)));
    }

    double PointDistance(const Vector3& point, const Corners& triangle)
    {
        return std::sqrt(CGAL::to_double(SquaredDistanceToShape(ToPoint(point), MakeShape(triangle))));
    }
}
