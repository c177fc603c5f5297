#pragma once

#include "Quarn/Geometry/GeometricTolerance.h"
#include "Quarn/Geometry/LineSegment.h"
#include "Quarn/Geometry/Plane.h"
#include "Quarn/Geometry/Detail/SmallVector.h"
#include "Quarn/Math/Vector2.h"
#include "Quarn/Math/Vector3.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace Quarn
{
    /// Turning sense of a polygon about an axis; counter-clockwise follows
    /// the right-hand rule about the axis.
    enum class PolygonWinding : int
    {
        CounterClockwise = 0,
        Clockwise = 1,
        Undefined = 2
    };

    /// A planar polygon given by its ordered vertices; edge i runs from
    /// points[i] to points[(i + 1) mod n]. VectorType is Vector2 or Vector3.
    /// The normal is cached, never normalised, and for 2-D polygons is
    /// (0, 0, z). Polygons are values: there is deliberately no virtual
    /// destructor, they are never deleted through a base pointer. The first
    /// four points are kept inside the object.
    template <typename VectorType>
    class Polygon
    {
    public:
        /// No points and a zero normal.
        Polygon() = default;

        /// More than two points and a normal that is not the zero vector
        /// (tolerant).
        [[nodiscard]] virtual bool IsWellDefined() const;
        /// Appends p and recomputes the normal. Once the polygon holds three
        /// or more points that are not all collinear, a p more than 0.0001
        /// off its plane is refused (false) and nothing changes. So is a p
        /// that would turn the recomputed plane so far that some point lies
        /// more than 0.0001 off it: every vertex stays on the plane.
        virtual bool AddPoint(const VectorType& p);

        /// The vertices held, which is also the number of edges.
        [[nodiscard]] std::size_t NumPoints() const;
        /// Unchecked.
        [[nodiscard]] VectorType& operator[](std::size_t index);
        /// Unchecked.
        [[nodiscard]] const VectorType& operator[](std::size_t index) const;
        /// From points[i] to points[(i + 1) mod n]; i must be below NumPoints().
        [[nodiscard]] LineSegment<VectorType> GetEdge(std::size_t index) const;
        /// i must be below NumPoints().
        [[nodiscard]] VectorType MidpointOfEdge(std::size_t index) const;
        /// Mean of the points; the zero vector for an empty polygon.
        [[nodiscard]] VectorType Centroid() const;
        /// The cached normal: unnormalised, zero with fewer than three points
        /// or only collinear ones.
        [[nodiscard]] const Vector3& Normal() const;
        /// Through points[0] (the origin when empty, z = 0 in 2-D) with the
        /// cached normal.
        [[nodiscard]] Plane GetPlane() const;
        /// Reverses the order of the points and negates the normal.
        void Reverse();
        /// The cross product at the vertex whose two edges meet at the widest
        /// angle (largest sine; the first of equals from vertex 1 on) among
        /// those whose edges are not collinear (the outgoing edge ends more
        /// than 0.0001 off the incoming edge's line), unnormalised; exactly
        /// zero with fewer than three points or when all vertices are
        /// collinear. At a needle's tip the edges are nearly opposite and
        /// their cross product is mostly rounding.
        void UpdateNormal();
        /// (points[i] - points[i-1]) x (points[i+1] - points[i]), indices
        /// modulo n; i must be below NumPoints().
        [[nodiscard]] Vector3 CrossAtVertex(std::size_t index) const;
        /// Undefined when the polygon is not well defined or the axis is not
        /// parallel to the normal (within a sine of 0.0001).
        [[nodiscard]] PolygonWinding GetWinding(const Vector3& axis) const;
        /// Edges crossing or overlapping anywhere but at the vertex that two
        /// neighbouring edges share. Edges of zero length are ignored.
        [[nodiscard]] bool IsSelfIntersecting() const;
        /// Some edge of this polygon meets some edge of other; a polygon
        /// inside the other without crossing edges is not detected.
        [[nodiscard]] bool Intersects(const Polygon& other) const;
        /// q inside or on the boundary, on the polygon's plane within 0.0001
        /// (3-D) or inside its bounding rectangle (2-D).
        [[nodiscard]] bool PointIsOnPolygon(const VectorType& q, float t = DEFAULT_TOLERANCE) const;
        /// q strictly inside: the boundary, within t, does not count.
        [[nodiscard]] bool PointIsWithinPolygon(const VectorType& q, float t = DEFAULT_TOLERANCE) const;
        /// As PointIsOnPolygon with the boundary rule chosen by the caller,
        /// and without the well-defined check; false with fewer than two
        /// points.
        [[nodiscard]] bool PointIsOnPolygon(const VectorType& q, bool includeBoundary,
                                            float t = DEFAULT_TOLERANCE) const;

    protected:
        /// Three points and a zero normal, for a derived class that works
        /// out its normal itself.
        Polygon(const VectorType& a, const VectorType& b, const VectorType& c) : points(a, b, c), numPoints(3) {}

        /// The containment test shared by the three public forms: ray
        /// crossing along the direction of the first edge.
        [[nodiscard]] virtual bool PointIsOnPolygonCommonPath(const VectorType& q, bool includeBoundary,
                                                              float t) const;

        /// The vertices in order.
        SmallVector<VectorType, 4> points;
        /// Always points.size(); a derived class that fills points itself
        /// sets it too.
        std::size_t numPoints = 0;
        /// Kept by UpdateNormal and Reverse; see Normal().
        Vector3 normal;

    private:
        [[nodiscard]] std::size_t Next(std::size_t index) const;
        [[nodiscard]] std::size_t Previous(std::size_t index) const;
        [[nodiscard]] bool IsInPlaneOrBounds(const VectorType& q) const;
        [[nodiscard]] bool AllPointsOnPlane() const;
        [[nodiscard]] bool EdgesIntersectAtForbiddenPoint(std::size_t first, std::size_t second) const;
    };

    template <typename VectorType>
    inline std::size_t Polygon<VectorType>::NumPoints() const
    {
        return numPoints;
    }

    template <typename VectorType>
    inline VectorType& Polygon<VectorType>::operator[](const std::size_t index)
    {
        return points[index];
    }

    template <typename VectorType>
    inline const VectorType& Polygon<VectorType>::operator[](const std::size_t index) const
    {
        return points[index];
    }

    template <typename VectorType>
    inline std::size_t Polygon<VectorType>::Next(const std::size_t index) const
    {
        return (index + 1) % numPoints;
    }

    template <typename VectorType>
    inline std::size_t Polygon<VectorType>::Previous(const std::size_t index) const
    {
        return (index + numPoints - 1) % numPoints;
    }

    template <typename VectorType>
    inline LineSegment<VectorType> Polygon<VectorType>::GetEdge(const std::size_t index) const
    {
        return LineSegment<VectorType>(points[index], points[Next(index)]);
    }

    template <typename VectorType>
    inline const Vector3& Polygon<VectorType>::Normal() const
    {
        return normal;
    }

    template <typename VectorType>
    inline Plane Polygon<VectorType>::GetPlane() const
    {
        return Plane(numPoints == 0 ? Vector3::ZeroVector() : Vector3(points[0]), normal);
    }

    template <typename VectorType>
    inline bool Polygon<VectorType>::IsInPlaneOrBounds(const VectorType& q) const
    {
        if constexpr (std::is_same_v<VectorType, Vector2>)
        {
            const auto [minX, maxX] = std::minmax_element(points.begin(), points.end(),
                                                          [](const Vector2& a, const Vector2& b) { return a.x < b.x; });
            const auto [minY, maxY] = std::minmax_element(points.begin(), points.end(),
                                                          [](const Vector2& a, const Vector2& b) { return a.y < b.y; });
            return q.x >= minX->x && q.x <= maxX->x && q.y >= minY->y && q.y <= maxY->y;
        }
        else
        {
            return GetPlane().pointIsOnPlane(q);
        }
    }

    template <typename VectorType>
    inline bool Polygon<VectorType>::PointIsOnPolygon(const VectorType& q, const float t) const
    {
        return IsWellDefined() && PointIsOnPolygon(q, true, t);
    }

    template <typename VectorType>
    inline bool Polygon<VectorType>::PointIsOnPolygon(const VectorType& q, const bool includeBoundary, const float t) const
    {
        // Fewer than two points give the ray no direction: such a polygon
        // contains nothing.
        return numPoints >= 2 && IsInPlaneOrBounds(q) && PointIsOnPolygonCommonPath(q, includeBoundary, t);
    }

    // Compiled once in the library for the two vertex types. The accessors
    // and the point containment test stay inline: the triangle tests call
    // the latter on a Triangle, whose own containment test the compiler then
    // calls directly instead of through the virtual table.
    extern template class Polygon<Vector2>;
    extern template class Polygon<Vector3>;
}
