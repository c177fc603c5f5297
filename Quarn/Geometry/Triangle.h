#pragma once

#include "Quarn/Geometry/IntersectionType.h"
#include "Quarn/Geometry/Line.h"
#include "Quarn/Geometry/LineSegment.h"
#include "Quarn/Geometry/Plane.h"
#include "Quarn/Geometry/Polygon.h"
#include "Quarn/Math/Float.h"
#include "Quarn/Math/Vector2.h"
#include "Quarn/Math/Vector3.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace Quarn
{
    /// The three-vertex polygon on which collision runs. Its points always
    /// live inside the object: a triangle never touches the heap.
    /// Intersection results follow IntersectionType; point lists are resized
    /// to the result's points on any result but None and left alone on None.
    template <typename VectorType>
    class Triangle final : public Polygon<VectorType>
    {
    public:
        /// No points.
        Triangle() = default;
        /// Normal (b - a) x (c - b), unnormalised.
        Triangle(const VectorType& a, const VectorType& b, const VectorType& c);

        /// Always true, even for collinear vertices.
        [[nodiscard]] bool IsWellDefined() const override;
        /// A triangle keeps its three points: always false.
        bool AddPoint(const VectorType& p) override;

        /// (b - a) x (c - b) is not within t x FLOAT_BASE_TOLERANCE of zero
        /// per component.
        [[nodiscard]] static bool IsValidTriangle(const VectorType& a, const VectorType& b, const VectorType& c,
                                                  float t = DEFAULT_TOLERANCE);
        /// Weights (w0, w1, w2) of the vertices from unsigned areas: the
        /// barycentric coordinates for points inside the triangle only.
        [[nodiscard]] Vector3 ComputeBarycentricCoordinates(const VectorType& q) const;
        /// Mean of the six vertices of two triangles.
        [[nodiscard]] static VectorType ComputeCentroid(const Triangle& first, const Triangle& second);

        /// None, Point or LineSegment (a line in the triangle's plane).
        IntersectionType LineIntersection(const Line<VectorType>& line, std::vector<VectorType>& points) const;
        /// None, Point or LineSegment (a segment in the triangle's plane).
        IntersectionType LineSegmentIntersection(const LineSegment<VectorType>& segment,
                                                 std::vector<VectorType>& points) const;
        /// For a line in the triangle's plane: where it meets the edges.
        IntersectionType CoplanarLineIntersection(const Line<VectorType>& line, std::vector<VectorType>& points) const;
        /// For a segment in the triangle's plane: the part of the segment
        /// that lies on the triangle, boundary included.
        IntersectionType CoplanarLineSegmentIntersection(const LineSegment<VectorType>& segment,
                                                         std::vector<VectorType>& points) const;
        /// Whether the triangles share a point (boundaries within 0.0001).
        /// Allocates nothing.
        [[nodiscard]] bool TriangleIntersection(const Triangle& other) const;
        /// For two triangles in one plane.
        [[nodiscard]] bool CoplanarTriangleIntersection(const Triangle& other) const;

    protected:
        /// Same-side test: q lies on the inner side of every edge whose line
        /// it is not on (within t, unnormalised cross products).
        [[nodiscard]] bool PointIsOnPolygonCommonPath(const VectorType& q, bool includeBoundary,
                                                      float t) const override;

    private:
        static void SetPoints(std::vector<VectorType>& points, const VectorType& only);
        static void SetPoints(std::vector<VectorType>& points, const VectorType& first, const VectorType& second);
    };

    template <typename VectorType>
    Triangle<VectorType>::Triangle(const VectorType& a, const VectorType& b, const VectorType& c)
    {
        this->points.push_back(a);
        this->points.push_back(b);
        this->points.push_back(c);
        this->numPoints = 3;
        this->normal = (b - a).cross(c - b);
    }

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
            const VectorType& end = this->points[(index + 1) % 3];
            const Vector3 side = (end - start).cross(q - end);
            if (side.ApproximatelyEqualTo(Vector3::ZeroVector(), t))
            {
                if (!includeBoundary)
                {
                    return false;
                }
                continue;
            }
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
        return true;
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
            if (result == IntersectionType::Overlap)
            {
                return CoplanarLineIntersection(line, points);
            }
            if (result == IntersectionType::Point && this->PointIsOnPolygon(crossing, DEFAULT_TOLERANCE))
            {
                SetPoints(points, crossing);
                return IntersectionType::Point;
            }
            return IntersectionType::None;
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
            if (result == IntersectionType::Overlap)
            {
                return CoplanarLineSegmentIntersection(segment, points);
            }
            if (result == IntersectionType::Point && this->PointIsOnPolygon(crossing, DEFAULT_TOLERANCE))
            {
                SetPoints(points, crossing);
                return IntersectionType::Point;
            }
            return IntersectionType::None;
        }
    }

    template <typename VectorType>
    IntersectionType Triangle<VectorType>::CoplanarLineIntersection(const Line<VectorType>& line,
                                                                    std::vector<VectorType>& points) const
    {
        VectorType firstCrossing;
        bool haveFirstCrossing = false;
        for (std::size_t index = 0; index < 3; ++index)
        {
            VectorType hit1;
            VectorType hit2;
            const IntersectionType result = line.LineSegmentIntersection(this->GetEdge(index), hit1, hit2, DEFAULT_TOLERANCE);
            if (result == IntersectionType::LineSegment)
            {
                SetPoints(points, hit1, hit2);
                return IntersectionType::LineSegment;
            }
            if (result != IntersectionType::Point)
            {
                continue;
            }
            if (!haveFirstCrossing)
            {
                firstCrossing = hit1;
                haveFirstCrossing = true;
            }
            else if (hit1 != firstCrossing)
            {
                SetPoints(points, firstCrossing, hit1);
                return IntersectionType::LineSegment;
            }
        }
        if (!haveFirstCrossing)
        {
            return IntersectionType::None;
        }
        SetPoints(points, firstCrossing);
        return IntersectionType::Point;
    }

    template <typename VectorType>
    IntersectionType Triangle<VectorType>::CoplanarLineSegmentIntersection(const LineSegment<VectorType>& segment,
                                                                           std::vector<VectorType>& points) const
    {
        // The common part of a segment and a (convex) triangle is one segment
        // or one point. Its ends are edge crossings or ends of the segment
        // that lie on the triangle: two distinct crossings bound it at once;
        // with one crossing, a segment end inside the triangle is the other
        // bound; with none, the segment lies wholly inside or wholly outside.
        VectorType firstCrossing;
        bool haveFirstCrossing = false;
        for (std::size_t index = 0; index < 3; ++index)
        {
            VectorType hit1;
            VectorType hit2;
            const IntersectionType result = segment.GetLineSegmentIntersection(this->GetEdge(index), hit1, hit2);
            if (result == IntersectionType::LineSegment)
            {
                SetPoints(points, hit1, hit2);
                return IntersectionType::LineSegment;
            }
            if (result != IntersectionType::Point)
            {
                continue;
            }
            if (!haveFirstCrossing)
            {
                firstCrossing = hit1;
                haveFirstCrossing = true;
            }
            else if (hit1 != firstCrossing)
            {
                SetPoints(points, firstCrossing, hit1);
                return IntersectionType::LineSegment;
            }
        }
        const bool startInside = this->PointIsOnPolygon(segment.P1, DEFAULT_TOLERANCE);
        const bool endInside = this->PointIsOnPolygon(segment.P2, DEFAULT_TOLERANCE);
        if (haveFirstCrossing)
        {
            if (startInside && segment.P1 != firstCrossing)
            {
                SetPoints(points, segment.P1, firstCrossing);
                return IntersectionType::LineSegment;
            }
            if (endInside && segment.P2 != firstCrossing)
            {
                SetPoints(points, segment.P2, firstCrossing);
                return IntersectionType::LineSegment;
            }
            SetPoints(points, firstCrossing);
            return IntersectionType::Point;
        }
        if (startInside && endInside)
        {
            SetPoints(points, segment.P1, segment.P2);
            return IntersectionType::LineSegment;
        }
        return IntersectionType::None;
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
            const Plane thisPlane = this->GetPlane();
            const Plane otherPlane = other.GetPlane();
            const IntersectionType planes = thisPlane.getPlaneIntersection(otherPlane);
            if (planes == IntersectionType::None)
            {
                return false;
            }
            if (planes == IntersectionType::Plane)
            {
                return CoplanarTriangleIntersection(other);
            }
            // The planes meet in a line; the triangles touch exactly when an
            // edge of one pierces (or touches) the other.
            Vector3 crossing;
            for (std::size_t index = 0; index < 3; ++index)
            {
                if (otherPlane.getLineSegmentIntersection(this->GetEdge(index), crossing) == IntersectionType::Point &&
                    other.PointIsOnPolygon(crossing, DEFAULT_TOLERANCE))
                {
                    return true;
                }
            }
            for (std::size_t index = 0; index < 3; ++index)
            {
                if (thisPlane.getLineSegmentIntersection(other.GetEdge(index), crossing) == IntersectionType::Point &&
                    this->PointIsOnPolygon(crossing, DEFAULT_TOLERANCE))
                {
                    return true;
                }
            }
            return false;
        }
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
}
