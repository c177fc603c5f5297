#include "Quarn/Geometry/Polygon.h"

#include "Quarn/Geometry/IntersectionType.h"
#include "Quarn/Geometry/Line.h"
#include "Quarn/Math/Float.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace Quarn
{
    template <typename VectorType>
    bool Polygon<VectorType>::IsWellDefined() const
    {
        return numPoints > 2 && normal != Vector3::ZeroVector();
    }

    template <typename VectorType>
    bool Polygon<VectorType>::AddPoint(const VectorType& p)
    {
        // A sliver's cross product can be shorter than the tolerance while its
        // points still span a plane: only an exactly zero normal means none.
        if (numPoints >= 3 && !normal.PreciselyEqualTo(Vector3::ZeroVector()) &&
            !GetPlane().pointIsOnPlane(Vector3(p)))
        {
            return false;
        }
        points.push_back(p);
        ++numPoints;
        const Vector3 previousNormal = normal;
        UpdateNormal();
        // A point accepted within the tolerance of the plane can still turn
        // it: the normal comes from one vertex's two edges, and a short edge
        // tilted by the tolerance tilts the plane enough to leave a far
        // vertex off it.
        if (!AllPointsOnPlane())
        {
            points.pop_back();
            --numPoints;
            normal = previousNormal;
            return false;
        }
        return true;
    }

    template <typename VectorType>
    bool Polygon<VectorType>::AllPointsOnPlane() const
    {
        const Plane plane = GetPlane();
        return std::all_of(points.begin(), points.end(),
                           [&plane](const VectorType& point) { return plane.pointIsOnPlane(Vector3(point)); });
    }

    template <typename VectorType>
    VectorType Polygon<VectorType>::MidpointOfEdge(const std::size_t index) const
    {
        return points[index] + (points[Next(index)] - points[index]) / 2.0f;
    }

    template <typename VectorType>
    VectorType Polygon<VectorType>::Centroid() const
    {
        VectorType sum;
        if (numPoints == 0)
        {
            return sum;
        }
        for (const VectorType& point : points)
        {
            sum += point;
        }
        return sum / static_cast<float>(numPoints);
    }

    template <typename VectorType>
    void Polygon<VectorType>::Reverse()
    {
        std::reverse(points.begin(), points.end());
        normal = -normal;
    }

    template <typename VectorType>
    void Polygon<VectorType>::UpdateNormal()
    {
        normal = Vector3::ZeroVector();
        if (numPoints < 3)
        {
            return;
        }
        float widestSine = 0.0f;
        for (std::size_t index = 0; index < numPoints; ++index)
        {
            const std::size_t vertex = Next(index);
            const VectorType incoming = points[vertex] - points[Previous(vertex)];
            const VectorType outgoing = points[Next(vertex)] - points[vertex];
            if (incoming == VectorType::ZeroVector() || LiesAlong(incoming, outgoing))
            {
                continue;
            }
            const Vector3 cross = incoming.cross(outgoing);
            const float sine = cross.norm() / (incoming.norm() * outgoing.norm());
            if (sine > widestSine)
            {
                widestSine = sine;
                normal = cross;
            }
        }
    }

    template <typename VectorType>
    Vector3 Polygon<VectorType>::CrossAtVertex(const std::size_t index) const
    {
        const VectorType incoming = points[index] - points[Previous(index)];
        const VectorType outgoing = points[Next(index)] - points[index];
        return incoming.cross(outgoing);
    }

    template <typename VectorType>
    PolygonWinding Polygon<VectorType>::GetWinding(const Vector3& axis) const
    {
        if (!IsWellDefined() || !AreParallel(axis, normal))
        {
            return PolygonWinding::Undefined;
        }
        if constexpr (std::is_same_v<VectorType, Vector2>)
        {
            // Twice the signed area in the xy plane (shoelace formula).
            float twiceArea = 0.0f;
            for (std::size_t index = 0; index < numPoints; ++index)
            {
                twiceArea += points[index].cross(points[Next(index)] - points[index]).z;
            }
            if (twiceArea > 0.0f)
            {
                return axis.z > 0.0f ? PolygonWinding::CounterClockwise : PolygonWinding::Clockwise;
            }
            return axis.z > 0.0f ? PolygonWinding::Clockwise : PolygonWinding::CounterClockwise;
        }
        else
        {
            // The vertex of largest x is convex, so the turn there gives the
            // winding; collinear neighbours are passed over backwards.
            std::size_t vertex = 0;
            for (std::size_t index = 1; index < numPoints; ++index)
            {
                if (points[index].x > points[vertex].x)
                {
                    vertex = index;
                }
            }
            // A triangle counts as well defined even with collinear vertices,
            // so the search is bounded by one full turn.
            for (std::size_t step = 0; step < numPoints; ++step)
            {
                const Vector3 turn = CrossAtVertex(vertex);
                if (!turn.ApproximatelyEqualTo(Vector3::ZeroVector(), DEFAULT_TOLERANCE))
                {
                    return turn.goesTheSameWayAs(axis) ? PolygonWinding::CounterClockwise : PolygonWinding::Clockwise;
                }
                vertex = Previous(vertex);
            }
            return PolygonWinding::Undefined;
        }
    }

    template <typename VectorType>
    bool Polygon<VectorType>::EdgesIntersectAtForbiddenPoint(const std::size_t first, const std::size_t second) const
    {
        const LineSegment<VectorType> firstEdge = GetEdge(first);
        const LineSegment<VectorType> secondEdge = GetEdge(second);
        if (firstEdge.P1.PreciselyEqualTo(firstEdge.P2) || secondEdge.P1.PreciselyEqualTo(secondEdge.P2))
        {
            return false;
        }
        VectorType crossing;
        VectorType unused;
        const IntersectionType result = firstEdge.GetLineSegmentIntersection(secondEdge, crossing, unused);
        if (result == IntersectionType::LineSegment)
        {
            return true;
        }
        if (result != IntersectionType::Point)
        {
            return false;
        }
        const auto isEndOf = [&crossing](const LineSegment<VectorType>& edge) {
            return crossing.ApproximatelyEqualTo(edge.P1, DEFAULT_TOLERANCE) ||
                   crossing.ApproximatelyEqualTo(edge.P2, DEFAULT_TOLERANCE);
        };
        const bool neighbours = Next(first) == second || Next(second) == first;
        return !(isEndOf(firstEdge) && isEndOf(secondEdge) && neighbours);
    }

    template <typename VectorType>
    bool Polygon<VectorType>::IsSelfIntersecting() const
    {
        if (!IsWellDefined())
        {
            return false;
        }
        for (std::size_t first = 0; first + 1 < numPoints; ++first)
        {
            for (std::size_t second = first + 1; second < numPoints; ++second)
            {
                if (EdgesIntersectAtForbiddenPoint(first, second))
                {
                    return true;
                }
            }
        }
        return false;
    }

    template <typename VectorType>
    bool Polygon<VectorType>::Intersects(const Polygon& other) const
    {
        for (std::size_t first = 0; first < numPoints; ++first)
        {
            const LineSegment<VectorType> edge = GetEdge(first);
            for (std::size_t second = 0; second < other.numPoints; ++second)
            {
                if (edge.GetLineSegmentIntersection(other.GetEdge(second)))
                {
                    return true;
                }
            }
        }
        return false;
    }

    template <typename VectorType>
    bool Polygon<VectorType>::PointIsWithinPolygon(const VectorType& q, const float t) const
    {
        return IsWellDefined() && PointIsOnPolygon(q, false, t);
    }

    template <typename VectorType>
    bool Polygon<VectorType>::PointIsOnPolygonCommonPath(const VectorType& q, const bool includeBoundary,
                                                         const float t) const
    {
        // The boundary first: at a vertex between two edges that are parallel
        // within the angular tolerance (a needle's tip), the ray below can
        // take both edges for parallel lines apart from it and miss q.
        for (std::size_t index = 0; index < numPoints; ++index)
        {
            if (q.ApproximatelyEqualTo(points[index], t) || GetEdge(index).PointIsOnLineSegment(q, t))
            {
                return includeBoundary;
            }
        }
        // Jordan curve test: count the edges crossed by a ray from q.
        const Line<VectorType> ray(q, points[1] - points[0], true);
        std::size_t crossings = 0;
        for (std::size_t index = 0; index < numPoints; ++index)
        {
            const LineSegment<VectorType> edge = GetEdge(index);
            VectorType hit1;
            VectorType hit2;
            const IntersectionType result = ray.LineSegmentIntersection(edge, hit1, hit2, t);
            if (result == IntersectionType::Point)
            {
                if (hit1.ApproximatelyEqualTo(q, t))
                {
                    return includeBoundary;
                }
                const bool atStart = hit1.ApproximatelyEqualTo(edge.P1, t);
                const bool atEnd = hit1.ApproximatelyEqualTo(edge.P2, t);
                if (!atStart && !atEnd)
                {
                    ++crossings;
                }
                else
                {
                    // A ray through a vertex counts the edge only when its far
                    // end lies on the positive side of the ray, so the two
                    // edges at that vertex add one crossing in total exactly
                    // when they lie on opposite sides.
                    const VectorType farEnd = atStart ? edge.P2 : edge.P1;
                    if (ray.V.cross(farEnd - q).goesTheSameWayAs(normal))
                    {
                        ++crossings;
                    }
                }
            }
            else if (result == IntersectionType::LineSegment)
            {
                if (hit1.ApproximatelyEqualTo(q, t) || hit2.ApproximatelyEqualTo(q, t))
                {
                    return includeBoundary;
                }
            }
        }
        return crossings % 2 == 1;
    }

    template class Polygon<Vector2>;
    template class Polygon<Vector3>;
}
