/*
 * Implements a triangle's containment test, barycentric weights and its intersections with lines,
 * segments and other triangles, for 2D and 3D vertices. In 3D, line and segment queries first meet
 * the triangle's plane: a single crossing counts if it lies on the triangle, and a line or segment
 * lying in the plane goes to the coplanar forms, which are the only path in 2D. The coplanar forms
 * share FindEdgeCrossings, which gathers up to two distinct points where the edges meet the query,
 * and SetPoints and ReportPart, which write the result into the caller's list. 3D triangle pairs
 * go to Detail::TrianglesTouch and then Detail::TouchingTrianglesPart, while 2D pairs use
 * edge-pair tests plus containment of one vertex.
 */
#include "Quarn/Geometry/Triangle.h"

#include "Quarn/Geometry/Plane.h"
#include "Quarn/Geometry/Detail/ReorderCoplanarVertices.h"
#include "Quarn/Geometry/Detail/TrianglePair.h"
#include "Quarn/Math/Float.h"
#include "Quarn/Math/GetUniqueItems.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace Quarn
{
    template <typename VectorType>
    bool Triangle<VectorType>::IsWellDefined() const
    {
        return true;
    }

    template <typename VectorType>
    bool Triangle<VectorType>::AddPoint(const VectorType&)
    {
        return false;
    }

    template <typename VectorType>
    bool Triangle<VectorType>::IsValidTriangle(const VectorType& a, const VectorType& b, const VectorType& c,
                                               const float t)
    {
        // The cross product of two consecutive edges is twice the area: corners (0,0,0), (1,0,0),
        // (2,0,0) give (1,0,0) x (1,0,0), which is zero, so collinear corners fail.
        return !(b - a).cross(c - b).ApproximatelyEqualTo(Vector3::ZeroVector(), t);
    }

    template <typename VectorType>
    Vector3 Triangle<VectorType>::ComputeBarycentricCoordinates(const VectorType& q) const
    {
        // Each weight is the area of the sub-triangle at q opposite its vertex over the whole
        // area: for corners (0,0,0), (1,0,0), (0,1,0) and q = (0.25,0.5,0), area is 1, |edge2 x
        // offset| is 0.25 and |edge1 x offset| is 0.5, giving (0.25, 0.25, 0.5).
        const Vector3 origin(this->points[0]);
        const Vector3 edge1 = Vector3(this->points[1]) - origin;
        const Vector3 edge2 = Vector3(this->points[2]) - origin;
        const Vector3 offset = Vector3(q) - origin;
        const float area = edge1.cross(edge2).norm();
        const float weight1 = edge2.cross(offset).norm() / area;
        const float weight2 = edge1.cross(offset).norm() / area;
        return Vector3(1.0f - weight1 - weight2, weight1, weight2);
    }

    template <typename VectorType>
    VectorType Triangle<VectorType>::ComputeCentroid(const Triangle& first, const Triangle& second)
    {
        VectorType sum;
        for (std::size_t index = 0; index < 3; ++index)
        {
            // Each vertex counts once per triangle, so a vertex the two triangles share weighs
            // twice.
            sum += first[index];
            sum += second[index];
        }
        return sum / 6.0f;
    }

    template <typename VectorType>
    bool Triangle<VectorType>::PointIsOnPolygonCommonPath(const VectorType& q, const bool includeBoundary,
                                                          const float t) const
    {
        // Edges are checked first so that a point on the boundary is settled by includeBoundary
        // before any side test can misjudge it.
        for (std::size_t index = 0; index < 3; ++index)
        {
            if (GetEdge(index).PointIsOnLineSegment(q, t))
            {
                return includeBoundary;
            }
        }
        // Clear of every edge: inside exactly when q lies on the same side
        // of all three. Only a point within the tolerance of an edge's line
        // can get a wrong side from rounding, and such a point is either
        // near the edge itself (settled above) or beyond its ends, outside.
        // A triangle without area has no inner side.
        Vector3 reference;
        for (std::size_t index = 0; index < 3; ++index)
        {
            // side is edge index crossed with the step from its end to q: for corners (0,0,0),
            // (1,0,0), (0,1,0) and q = (0.2,0.2,0), the first two sides are (0,0,0.2) and
            // (0,0,0.6), both along +z, so they agree.
            const VectorType& end = this->points[Successor(index)];
            const Vector3 side = (end - this->points[index]).cross(q - end);
            if (index == 0)
            {
                reference = side;
            }
            else if (!(side.dot(reference) > 0.0f))
            {
                return false;
            }
        }
        return true;
    }

    template <typename VectorType>
    void Triangle<VectorType>::SetPoints(std::vector<VectorType>& points, const VectorType& only)
    {
        // Shrinking with resize keeps the vector's capacity, so a list reused across queries is
        // not reallocated.
        points.resize(1);
        points[0] = only;
    }

    template <typename VectorType>
    void Triangle<VectorType>::SetPoints(std::vector<VectorType>& points, const VectorType& first,
                                         const VectorType& second)
    {
        points.resize(2);
        points[0] = first;
        points[1] = second;
    }

    template <typename VectorType>
    IntersectionType Triangle<VectorType>::ReportPart(const IntersectionType result, const VectorType& first,
                                                      const VectorType& second, std::vector<VectorType>& points)
    {
        // None leaves points as they were, as the class promises.
        if (result == IntersectionType::Point)
        {
            SetPoints(points, first);
        }
        else if (result == IntersectionType::LineSegment)
        {
            SetPoints(points, first, second);
        }
        return result;
    }

    template <typename VectorType>
    template <typename CoplanarForm>
    IntersectionType Triangle<VectorType>::ResolvePlaneCrossing(const IntersectionType planeResult,
                                                                const VectorType& crossing,
                                                                std::vector<VectorType>& points,
                                                                const CoplanarForm& coplanarForm) const
    {
        // Overlap from the plane means the line or segment lies in the plane, so the edge-based
        // coplanar form decides; a crossing off the triangle, or none at all, gives None.
        if (planeResult == IntersectionType::Overlap)
        {
            return coplanarForm();
        }
        if (planeResult == IntersectionType::Point && this->PointIsOnPolygon(crossing, DEFAULT_TOLERANCE))
        {
            SetPoints(points, crossing);
            return IntersectionType::Point;
        }
        return IntersectionType::None;
    }

    template <typename VectorType>
    IntersectionType Triangle<VectorType>::LineIntersection(const Line<VectorType>& line,
                                                            std::vector<VectorType>& points) const
    {
        // Every 2D line already lies in the triangle's plane, so there is no plane crossing to
        // find.
        if constexpr (std::is_same_v<VectorType, Vector2>)
        {
            return CoplanarLineIntersection(line, points);
        }
        else
        {
            Vector3 crossing;
            const IntersectionType result = this->GetPlane().getLineIntersection(line, crossing);
            // The lambda defers the coplanar work so it runs only when the plane reports Overlap.
            return ResolvePlaneCrossing(result, crossing, points,
                                        [&] { return CoplanarLineIntersection(line, points); });
        }
    }

    template <typename VectorType>
    IntersectionType Triangle<VectorType>::LineSegmentIntersection(const LineSegment<VectorType>& segment,
                                                                   std::vector<VectorType>& points) const
    {
        if constexpr (std::is_same_v<VectorType, Vector2>)
        {
            return CoplanarLineSegmentIntersection(segment, points);
        }
        else
        {
            Vector3 crossing;
            const IntersectionType result = this->GetPlane().getLineSegmentIntersection(segment, crossing);
            return ResolvePlaneCrossing(result, crossing, points,
                                        [&] { return CoplanarLineSegmentIntersection(segment, points); });
        }
    }

    template <typename VectorType>
    template <typename EdgeTest>
    typename Triangle<VectorType>::EdgeCrossings Triangle<VectorType>::FindEdgeCrossings(const EdgeTest& edgeTest) const
    {
        // Stops at the second distinct point, since a line or segment meets a convex triangle in
        // at most one stretch, which two points bound; an edge overlapping the query returns that
        // overlap's two ends at once.
        EdgeCrossings crossings;
        for (std::size_t index = 0; index < 3; ++index)
        {
            VectorType hit1;
            VectorType hit2;
            const IntersectionType result = edgeTest(this->GetEdge(index), hit1, hit2);
            if (result == IntersectionType::LineSegment)
            {
                return {2, hit1, hit2};
            }
            if (result != IntersectionType::Point)
            {
                continue;
            }
            if (crossings.count == 0)
            {
                crossings.count = 1;
                crossings.first = hit1;
            }
            // A later crossing equal to the first is the vertex that two
            // edges share, met twice.
            else if (hit1 != crossings.first)
            {
                return {2, crossings.first, hit1};
            }
        }
        return crossings;
    }

    template <typename VectorType>
    IntersectionType Triangle<VectorType>::CoplanarLineIntersection(const Line<VectorType>& line,
                                                                    std::vector<VectorType>& points) const
    {
        const EdgeCrossings crossings =
            FindEdgeCrossings([&line](const LineSegment<VectorType>& edge, VectorType& hit1, VectorType& hit2) {
                return line.LineSegmentIntersection(edge, hit1, hit2, DEFAULT_TOLERANCE);
            });
        // Two crossings bound the chord of the line through the triangle; a single one is a line
        // touching the triangle at one point.
        if (crossings.count == 2)
        {
            SetPoints(points, crossings.first, crossings.second);
            return IntersectionType::LineSegment;
        }
        if (crossings.count == 1)
        {
            SetPoints(points, crossings.first);
            return IntersectionType::Point;
        }
        return IntersectionType::None;
    }

    template <typename VectorType>
    IntersectionType Triangle<VectorType>::CoplanarLineSegmentIntersection(const LineSegment<VectorType>& segment,
                                                                           std::vector<VectorType>& points) const
    {
        VectorType first;
        VectorType second;
        // Containment is handed over as a lambda so that CoplanarSegmentPart does not fix how a
        // segment end is judged to lie on the triangle.
        const IntersectionType result = CoplanarSegmentPart(
            segment, [this](const VectorType& q) { return this->PointIsOnPolygon(q, DEFAULT_TOLERANCE); }, first,
            second);
        return ReportPart(result, first, second, points);
    }

    template <typename VectorType>
    template <typename Contains>
    IntersectionType Triangle<VectorType>::CoplanarSegmentPart(const LineSegment<VectorType>& segment,
                                                               const Contains& contains, VectorType& first,
                                                               VectorType& second) const
    {
        // The common part of a segment and a (convex) triangle is one segment
        // or one point. Its ends are edge crossings or ends of the segment
        // that lie on the triangle: two distinct crossings bound it at once;
        // with one crossing, a segment end inside the triangle is the other
        // bound; with none, the segment lies wholly inside or wholly outside.
        const EdgeCrossings crossings =
            FindEdgeCrossings([&segment](const LineSegment<VectorType>& edge, VectorType& hit1, VectorType& hit2) {
                return segment.GetLineSegmentIntersection(edge, hit1, hit2);
            });
        if (crossings.count == 2)
        {
            first = crossings.first;
            second = crossings.second;
            return IntersectionType::LineSegment;
        }
        // For corners (0,0), (1,0), (0,1) and segment (0.2,0.2) to (2,0.2), only edge 1 crosses,
        // at (0.8,0.2); P1 is inside and differs from it, so the part is (0.2,0.2) to (0.8,0.2).
        const bool startInside = contains(segment.P1);
        const bool endInside = contains(segment.P2);
        if (crossings.count == 1)
        {
            // The inequality keeps an end that is itself the crossing from giving a zero-length
            // segment.
            if (startInside && segment.P1 != crossings.first)
            {
                first = segment.P1;
                second = crossings.first;
                return IntersectionType::LineSegment;
            }
            if (endInside && segment.P2 != crossings.first)
            {
                first = segment.P2;
                second = crossings.first;
                return IntersectionType::LineSegment;
            }
            // Neither end adds length, so the segment only touches the triangle at the crossing,
            // such as an end resting on an edge with the rest outside.
            first = crossings.first;
            return IntersectionType::Point;
        }
        if (!startInside || !endInside)
        {
            // One end outside with no crossing means the whole segment is outside.
            return IntersectionType::None;
        }
        first = segment.P1;
        second = segment.P2;
        // A segment no longer than the tolerance is a point.
        return segment.IsDegenerate() ? IntersectionType::Point : IntersectionType::LineSegment;
    }

    template <typename VectorType>
    bool Triangle<VectorType>::CoplanarTriangleIntersection(const Triangle& other) const
    {
        // Any edge of this triangle meeting any edge of the other, at a point or along a stretch,
        // means they touch.
        for (std::size_t index = 0; index < 3; ++index)
        {
            const LineSegment<VectorType> edge = this->GetEdge(index);
            for (std::size_t otherIndex = 0; otherIndex < 3; ++otherIndex)
            {
                if (edge.GetLineSegmentIntersection(other.GetEdge(otherIndex)))
                {
                    return true;
                }
            }
        }
        // No edges cross: one triangle holds the other entirely or they are
        // apart.
        return other.PointIsOnPolygon(this->points[0], DEFAULT_TOLERANCE) ||
               this->PointIsOnPolygon(other[0], DEFAULT_TOLERANCE);
    }

    template <typename VectorType>
    bool Triangle<VectorType>::TriangleIntersection(const Triangle& other) const
    {
        if constexpr (std::is_same_v<VectorType, Vector2>)
        {
            return CoplanarTriangleIntersection(other);
        }
        else
        {
            return Detail::TrianglesTouch(this->points.begin(), other.points.begin());
        }
    }

    template <typename VectorType>
    IntersectionType Triangle<VectorType>::TriangleIntersection(const Triangle& other,
                                                                std::vector<VectorType>& points) const
    {
        if constexpr (std::is_same_v<VectorType, Vector2>)
        {
            return CoplanarTriangleIntersection(other, points);
        }
        else
        {
            // Running the yes-or-no test first makes None match it exactly, and
            // TouchingTrianglesPart is only asked about triangles that touch.
            if (!TriangleIntersection(other))
            {
                return IntersectionType::None;
            }
            return Detail::TouchingTrianglesPart(this->points.begin(), other.points.begin(), this->normal, points);
        }
    }

    template <typename VectorType>
    IntersectionType Triangle<VectorType>::CoplanarTriangleIntersection(const Triangle& other,
                                                                        std::vector<VectorType>& points) const
    {
        // The region is convex; its vertices are among the edge crossings and
        // the vertices of each triangle lying on the other.
        std::vector<VectorType> candidates;
        candidates.reserve(12);
        for (std::size_t index = 0; index < 3; ++index)
        {
            const LineSegment<VectorType> edge = this->GetEdge(index);
            for (std::size_t otherIndex = 0; otherIndex < 3; ++otherIndex)
            {
                VectorType hit1;
                VectorType hit2;
                const IntersectionType result = edge.GetLineSegmentIntersection(other.GetEdge(otherIndex), hit1, hit2);
                // Edges that overlap give both ends of their shared stretch.
                if (result == IntersectionType::Point)
                {
                    candidates.push_back(hit1);
                }
                else if (result == IntersectionType::LineSegment)
                {
                    candidates.push_back(hit1);
                    candidates.push_back(hit2);
                }
            }
        }
        if (candidates.empty())
        {
            // No edges meet, so as in the yes-or-no form the triangles are apart or one lies on
            // the other; this triangle is tried first, and the inner one is returned as its own
            // corners in its own order.
            const Triangle* inner = nullptr;
            if (other.PointIsOnPolygon(this->points[0], DEFAULT_TOLERANCE))
            {
                inner = this;
            }
            else if (this->PointIsOnPolygon(other[0], DEFAULT_TOLERANCE))
            {
                inner = &other;
            }
            if (inner == nullptr)
            {
                return IntersectionType::None;
            }
            points.assign(inner->points.begin(), inner->points.end());
            return IntersectionType::Polygon;
        }
        // Vertices of each triangle lying on the other are the overlap's remaining corners beside
        // the edge crossings.
        for (std::size_t index = 0; index < 3; ++index)
        {
            if (other.PointIsOnPolygon(this->points[index], DEFAULT_TOLERANCE))
            {
                candidates.push_back(this->points[index]);
            }
        }
        for (std::size_t index = 0; index < 3; ++index)
        {
            if (this->PointIsOnPolygon(other[index], DEFAULT_TOLERANCE))
            {
                candidates.push_back(other[index]);
            }
        }
        // A single candidate needs no deduplication or ordering.
        if (candidates.size() == 1)
        {
            SetPoints(points, candidates[0]);
            return IntersectionType::Point;
        }
        std::vector<VectorType> unique;
        std::vector<std::uint64_t> indexMap;
        GetUniqueItems(candidates, unique, indexMap);
        // Candidates are ordered counter-clockwise about this triangle's normal, each read as a
        // Vector3 so that 2D points can be ordered too.
        ReorderCoplanarVertices(unique, this->normal, PolygonWinding::CounterClockwise,
                                [](const VectorType& point) { return Vector3(point); });
        points = unique;
        // The type comes from the count after GetUniqueItems: 1 is a Point, 2 a LineSegment, 3 or
        // more a Polygon.
        if (points.size() == 1)
        {
            return IntersectionType::Point;
        }
        return points.size() == 2 ? IntersectionType::LineSegment : IntersectionType::Polygon;
    }

    // These explicit instantiations match the extern declarations in the header, so the member
    // definitions here are compiled once for each vertex type.
    template class Triangle<Vector2>;
    template class Triangle<Vector3>;
}
