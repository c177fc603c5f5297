#pragma once

#include "Quarn/Geometry/Detail/DoubleVector3.h"
#include "Quarn/Geometry/IntersectionType.h"
#include "Quarn/Math/Vector3.h"

#include <cstddef>
#include <vector>

namespace Quarn::Detail
{
    // The triangle-triangle kernel behind Triangle<Vector3>::TriangleIntersection.
    // Each triangle is given by its three corners (first points at three
    // consecutive Vector3s). Both functions work in double precision from the
    // float corners and are symmetric in their two triangles.

    // Whether the distance between the two triangles, as point sets, is at
    // most FLOAT_BASE_TOLERANCE (up to double rounding). A triangle with a
    // NaN or infinite corner touches nothing.
    [[nodiscard]] bool TrianglesTouch(const Vector3* first, const Vector3* second);

    // Closest points of two triangles and their squared distance, in double
    // precision: the measurement by which TrianglesTouch settles the pairs
    // its fast tests leave open, so a pair touches exactly when
    // TrianglesTouch says so and, apart from pairs within a rounding error of
    // the tolerance, when the distance is at most FLOAT_BASE_TOLERANCE. Pairs
    // are measured in one fixed order whichever comes first here, so swapping
    // the triangles swaps the points and keeps the distance. A triangle whose
    // smallest altitude is below a sixteenth of the tolerance (a sliver, a
    // segment or a point) is measured by its edges alone, which may add up
    // to that much to the distance. Corners must be finite.
    struct TriangleClosestPoints
    {
        double squaredDistance = 0.0;
        DoubleVector3 onFirst;
        DoubleVector3 onSecond;
    };
    [[nodiscard]] TriangleClosestPoints ClosestPointsOfTriangles(const Vector3* first, const Vector3* second);

    // The same for a segment from start to end (a point when they coincide),
    // given in double precision, against a triangle: the segment is measured
    // as a triangle collapsed onto it. onFirst lies on the segment.
    [[nodiscard]] TriangleClosestPoints ClosestPointsOfSegmentAndTriangle(const DoubleVector3& start,
                                                                          const DoubleVector3& end,
                                                                          const Vector3* triangle);

    // The most points a triangle pair's contact part holds before its
    // repeated points merge.
    inline constexpr std::size_t TOUCHING_PART_CAPACITY = 16;

    // For two triangles that TrianglesTouch says touch: where they meet, as a
    // Point, a LineSegment (its two ends) or a Polygon (its vertices), every
    // point within FLOAT_BASE_TOLERANCE of both. A polygon is ordered
    // counter-clockwise about orderingNormal from its lexicographically
    // smallest vertex, unless it is one of the triangles, which keeps its own
    // order. points is resized to the result, which never holds more than
    // TOUCHING_PART_CAPACITY points on its way: with that capacity reserved,
    // it allocates nothing.
    IntersectionType TouchingTrianglesPart(const Vector3* first, const Vector3* second, const Vector3& orderingNormal,
                                           std::vector<Vector3>& points);
}
