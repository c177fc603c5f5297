#include "Quarn/Geometry/Triangle.h"

#include "Quarn/Geometry/Plane.h"
#include "Quarn/Geometry/Detail/ReorderCoplanarVertices.h"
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
        return !(b - a).cross(c - b).ApproximatelyEqualTo(Vector3::ZeroVector(), t);
    }

    template <typename VectorType>
    Vector3 Triangle<VectorType>::ComputeBarycentricCoordinates(const VectorType& q) const
    {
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
            sum += first[index];
            sum += second[index];
        }
        return sum / 6.0f;
    }

    template <typename VectorType>
    bool Triangle<VectorType>::PointIsOnPolygonCommonPath(const VectorType& q, const bool includeBoundary,
                                                          const float t) const
    {
        Vector3 reference;
        bool haveReference = false;
        for (std::size_t index = 0; index < 3; ++index)
        {
            const VectorType& start = this->points[index];
            const VectorType& end = this->points[Successor(index)];
            const VectorType edge = end - start;
            const VectorType offset = q - end;
            if (LiesAlong(edge, offset, t))
            {
                if (!includeBoundary)
                {
                    return false;
                }
                // On the edge itself: on the boundary. On its line beyond the
                // edge: the other edges decide.
                if (LineSegment<VectorType>(start, end).PointIsOnLineSegment(q, t))
                {
                    return true;
                }
                continue;
            }
            const Vector3 side = edge.cross(offset);
            if (!haveReference)
            {
                reference = side;
                haveReference = true;
            }
            else if (!side.goesTheSameWayAs(reference))
            {
                return false;
            }
        }
        // Near every edge's line but on no edge: beyond the ends of a
        // triangle too thin to have an inside.
        return haveReference;
    }

    template <typename VectorType>
    void Triangle<VectorType>::SetPoints(std::vector<VectorType>& points, const VectorType& only)
    {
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
        if constexpr (std::is_same_v<VectorType, Vector2>)
        {
            return CoplanarLineIntersection(line, points);
        }
        else
        {
            Vector3 crossing;
            const IntersectionType result = this->GetPlane().getLineIntersection(line, crossing);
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
        const bool startInside = contains(segment.P1);
        const bool endInside = contains(segment.P2);
        if (crossings.count == 1)
        {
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
            first = crossings.first;
            return IntersectionType::Point;
        }
        if (!startInside || !endInside)
        {
            return IntersectionType::None;
        }
        first = segment.P1;
        second = segment.P2;
        // A segment no longer than the tolerance is a point.
        return segment.IsDegenerate() ? IntersectionType::Point : IntersectionType::LineSegment;
    }

    template <typename VectorType>
    LineSegment<VectorType> Triangle<VectorType>::LongestEdge() const
    {
        std::size_t longest = 0;
        float longestLength = GetEdge(0).Vector().squaredNorm();
        for (std::size_t index = 1; index < 3; ++index)
        {
            const float length = GetEdge(index).Vector().squaredNorm();
            if (length > longestLength)
            {
                longest = index;
                longestLength = length;
            }
        }
        return GetEdge(longest);
    }

    template <typename VectorType>
    VectorType Triangle<VectorType>::PlaneCrossing(const VectorType& start, const VectorType& end,
                                                   const float startDistance, const float endDistance)
    {
        const float s = std::clamp(startDistance / (startDistance - endDistance), 0.0f, 1.0f);
        return start + s * (end - start);
    }

    template <typename VectorType>
    IntersectionType Triangle<VectorType>::DegenerateIntersection(const Triangle& other, VectorType& first,
                                                                  VectorType& second) const
    {
        if (!HasNoPlane())
        {
            return SegmentPart(other.LongestEdge(), first, second);
        }
        const LineSegment<VectorType> segment = LongestEdge();
        if (!other.HasNoPlane())
        {
            return other.SegmentPart(segment, first, second);
        }
        return segment.GetLineSegmentIntersection(other.LongestEdge(), first, second);
    }

    template <typename VectorType>
    IntersectionType Triangle<VectorType>::SegmentPart(const LineSegment<VectorType>& segment, VectorType& first,
                                                       VectorType& second) const
    {
        const VectorType& origin = this->points[0];
        const float startDistance = this->normal.dot(Vector3(segment.P1 - origin));
        const float endDistance = this->normal.dot(Vector3(segment.P2 - origin));
        const float tolerance = ScaledTolerance();
        if (std::abs(startDistance) <= tolerance && std::abs(endDistance) <= tolerance)
        {
            return CoplanarSegmentPart(
                segment,
                [this](const VectorType& q) { return PointIsOnPolygonCommonPath(q, true, DEFAULT_TOLERANCE); },
                first, second);
        }
        if ((startDistance > tolerance && endDistance > tolerance) ||
            (startDistance < -tolerance && endDistance < -tolerance))
        {
            return IntersectionType::None;
        }
        first = PlaneCrossing(segment.P1, segment.P2, startDistance, endDistance);
        return ContainsPointOfItsPlane(first) ? IntersectionType::Point : IntersectionType::None;
    }

    template <typename VectorType>
    bool Triangle<VectorType>::ContainsPointOfItsPlane(const VectorType& q) const
    {
        // For q in the plane, (edge x (q - end)) . normal is |edge| |normal|
        // times q's distance from the edge's line, positive on the inner
        // side; the squares compare it with the tolerance without a root.
        const float toleranceSquared = FLOAT_BASE_TOLERANCE * FLOAT_BASE_TOLERANCE * this->normal.squaredNorm();
        bool insideSomeEdge = false;
        for (std::size_t index = 0; index < 3; ++index)
        {
            const VectorType& start = this->points[index];
            const VectorType& end = this->points[Successor(index)];
            const VectorType edge = end - start;
            const float side = Vector3(edge).cross(Vector3(q - end)).dot(this->normal);
            if (side * side <= toleranceSquared * edge.squaredNorm())
            {
                // On the edge itself: on the boundary. On its line beyond the
                // edge: the other edges decide.
                if (LineSegment<VectorType>(start, end).PointIsOnLineSegment(q, DEFAULT_TOLERANCE))
                {
                    return true;
                }
                continue;
            }
            if (side < 0.0f)
            {
                return false;
            }
            insideSomeEdge = true;
        }
        return insideSomeEdge;
    }

    template <typename VectorType>
    bool Triangle<VectorType>::CoplanarSegmentMeets(const VectorType& start, const VectorType& end) const
    {
        if (PointIsOnPolygonCommonPath(start, true, DEFAULT_TOLERANCE) ||
            PointIsOnPolygonCommonPath(end, true, DEFAULT_TOLERANCE))
        {
            return true;
        }
        const LineSegment<VectorType> segment(start, end);
        for (std::size_t index = 0; index < 3; ++index)
        {
            if (segment.GetLineSegmentIntersection(GetEdge(index)))
            {
                return true;
            }
        }
        return false;
    }

    template <typename VectorType>
    bool Triangle<VectorType>::AnEdgeMeets(const Triangle& other, const ScaledPlaneDistances& fromOtherPlane) const
    {
        const std::array<float, 3>& distances = fromOtherPlane.distances;
        const float tolerance = fromOtherPlane.tolerance;
        for (std::size_t index = 0; index < 3; ++index)
        {
            const std::size_t next = Successor(index);
            const float startDistance = distances[index];
            const float endDistance = distances[next];
            const VectorType& start = this->points[index];
            const VectorType& end = this->points[next];
            const bool startInPlane = std::abs(startDistance) <= tolerance;
            const bool endInPlane = std::abs(endDistance) <= tolerance;
            if (startInPlane && endInPlane)
            {
                if (other.CoplanarSegmentMeets(start, end))
                {
                    return true;
                }
                continue;
            }
            if ((startDistance > tolerance && endDistance > tolerance) ||
                (startDistance < -tolerance && endDistance < -tolerance))
            {
                continue;
            }
            // The edge crosses the plane, or one end lies on it: the crossing
            // lies in the plane, where only the same-side test remains to be
            // done.
            if (other.ContainsPointOfItsPlane(PlaneCrossing(start, end, startDistance, endDistance)))
            {
                return true;
            }
        }
        return false;
    }

    template <typename VectorType>
    bool Triangle<VectorType>::CoplanarTriangleIntersection(const Triangle& other) const
    {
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
    IntersectionType Triangle<VectorType>::TriangleIntersection(const Triangle& other,
                                                                std::vector<VectorType>& points) const
    {
        if constexpr (std::is_same_v<VectorType, Vector2>)
        {
            return CoplanarTriangleIntersection(other, points);
        }
        else
        {
            if (HasNoPlane() || other.HasNoPlane())
            {
                VectorType first;
                VectorType second;
                return ReportPart(DegenerateIntersection(other, first, second), first, second, points);
            }
            Vector3 cut1;
            Vector3 cut2;
            const IntersectionType cut = this->GetPlane().TriangleIntersection(other, cut1, cut2);
            if (cut == IntersectionType::Polygon)
            {
                return CoplanarTriangleIntersection(other, points);
            }
            if (cut == IntersectionType::Point)
            {
                if (!this->PointIsOnPolygon(cut1, DEFAULT_TOLERANCE))
                {
                    return IntersectionType::None;
                }
                SetPoints(points, cut1);
                return IntersectionType::Point;
            }
            if (cut != IntersectionType::LineSegment)
            {
                return IntersectionType::None;
            }
            // Both triangles meet the common line of the planes in a segment;
            // the triangles share the overlap of the two segments.
            const LineSegment<Vector3> otherCut(cut1, cut2);
            Vector3 thisCut1;
            Vector3 thisCut2;
            const IntersectionType thisCut = other.GetPlane().TriangleIntersection(*this, thisCut1, thisCut2);
            if (thisCut == IntersectionType::Point)
            {
                if (!otherCut.PointIsOnLineSegment(thisCut1, DEFAULT_TOLERANCE))
                {
                    return IntersectionType::None;
                }
                SetPoints(points, thisCut1);
                return IntersectionType::Point;
            }
            if (thisCut == IntersectionType::Polygon)
            {
                // This triangle lies in the other's plane although the other
                // does not lie in this one's (a sliver's plane is the less
                // certain): the common part is the other's cut within this
                // triangle.
                return CoplanarLineSegmentIntersection(otherCut, points);
            }
            if (thisCut != IntersectionType::LineSegment)
            {
                return IntersectionType::None;
            }
            // Both cuts lie on the line where the planes meet, so they are
            // overlapped as collinear segments. Asking first whether their
            // lines cross would be ill-conditioned: rounding makes the two
            // lines nearly parallel but rarely exactly so, and their closest
            // points then land anywhere, which loses most overlaps.
            Vector3 shared1;
            Vector3 shared2;
            const IntersectionType shared = otherCut.GetCollinearLineSegmentIntersection(
                LineSegment<Vector3>(thisCut1, thisCut2), shared1, shared2);
            if (shared == IntersectionType::LineSegment)
            {
                SetPoints(points, shared1, shared2);
            }
            else if (shared == IntersectionType::Point)
            {
                SetPoints(points, shared1);
            }
            return shared;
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
        if (candidates.size() == 1)
        {
            SetPoints(points, candidates[0]);
            return IntersectionType::Point;
        }
        std::vector<VectorType> unique;
        std::vector<std::uint64_t> indexMap;
        GetUniqueItems(candidates, unique, indexMap);
        ReorderCoplanarVertices(unique, this->normal, PolygonWinding::CounterClockwise,
                                [](const VectorType& point) { return Vector3(point); });
        points = unique;
        if (points.size() == 1)
        {
            return IntersectionType::Point;
        }
        return points.size() == 2 ? IntersectionType::LineSegment : IntersectionType::Polygon;
    }

    template class Triangle<Vector2>;
    template class Triangle<Vector3>;
}
