#pragma once

#include "Quarn/Geometry/GeometricTolerance.h"
#include "Quarn/Geometry/IntersectionType.h"
#include "Quarn/Math/Float.h"
#include "Quarn/Math/Vector2.h"
#include "Quarn/Math/Vector3.h"

#include <cmath>
#include <type_traits>

namespace Quarn
{
    template <typename VectorType>
    class LineSegment;

    /// An infinite line through P along V, or, when isRay is set, the half-line
    /// P + s V with s >= 0. V may have any length and is never normalised.
    /// VectorType is Vector2 or Vector3. Tolerance factors t scale
    /// FLOAT_BASE_TOLERANCE; every bound is inclusive.
    template <typename VectorType>
    class Line
    {
    public:
        /// A point of the line; the origin of a ray.
        VectorType P;
        /// The direction, of any length: the parameter s of P + s V counts
        /// in lengths of V.
        VectorType V = VectorType::XAxis();
        /// When set, only s >= 0 belongs to the line.
        bool isRay = false;

        /// The x axis through the origin, as a whole line.
        Line() = default;
        /// Stores the three as given; direction is not normalised.
        Line(const VectorType& point, const VectorType& direction, bool ray);

        /// Every component of V exactly zero (no tolerance).
        [[nodiscard]] bool IsDegenerate() const;
        /// P + s V; a ray answers P for s < -0.0001.
        [[nodiscard]] VectorType GetPointOnLine(float s) const;
        /// q within t x FLOAT_BASE_TOLERANCE of the line and, for a ray, not
        /// more than that distance behind P.
        [[nodiscard]] bool IsPointOnLine(const VectorType& q, float t = DEFAULT_TOLERANCE) const;

        /// None, Point (at the closest point of this line, in p1), or for
        /// exactly parallel lines the result of GetParallelLineIntersection.
        /// Lines whose closest points are farther apart than t x
        /// FLOAT_BASE_TOLERANCE do not meet. A zero direction gives None.
        /// The 2-D form computes in 3-D (z = 0) and writes p1 for every
        /// result but None (the zero vector for Line and Overlap).
        IntersectionType GetLineIntersection(const Line& other, VectorType& p1, VectorType& p2,
                                             float t = DEFAULT_TOLERANCE) const;
        /// Only meaningful for parallel lines: Line for coincident lines,
        /// Overlap for a ray and a line or two rays sharing a half-line, Point
        /// for opposite rays from one origin, LineSegment between the origins
        /// of two rays pointing at each other, else None.
        IntersectionType GetParallelLineIntersection(const Line& other, VectorType& p1, VectorType& p2,
                                                     float t = DEFAULT_TOLERANCE) const;
        /// None, Point (p1) or LineSegment (p1, p2). The 2-D form computes in
        /// 3-D like GetLineIntersection.
        IntersectionType LineSegmentIntersection(const LineSegment<VectorType>& segment, VectorType& p1,
                                                 VectorType& p2, float t = DEFAULT_TOLERANCE) const;
        /// Only meaningful for a segment lying on this line: the part of the
        /// segment on the line or ray as LineSegment (p1, p2), else None.
        IntersectionType GetParallelLineSegmentIntersection(const LineSegment<VectorType>& segment,
                                                            VectorType& p1, VectorType& p2,
                                                            float t = DEFAULT_TOLERANCE) const;

    private:
        // The point of this line closest to the other, from the normal
        // equations of the least-distance problem (e.g. Eberly, "Distance
        // between lines"), and the lines' distance, taken from offsets rather
        // than from the points so that it keeps its precision far from the
        // origin; false when the lines are exactly parallel.
        [[nodiscard]] bool ComputeClosestPoints(const Line& other, VectorType& onThis, float& gap) const;
        // Spelled through VectorType so that LineSegment need be complete only
        // where the 2-D segment intersection is instantiated.
        using LiftedSegment = LineSegment<std::conditional_t<true, Vector3, VectorType>>;

        [[nodiscard]] Line<Vector3> Lifted() const;
        static void CopyLiftedResult(IntersectionType result, const Vector3& lifted1, const Vector3& lifted2,
                                     Vector2& p1, Vector2& p2);
    };

    template <typename VectorType>
    Line<VectorType>::Line(const VectorType& point, const VectorType& direction, const bool ray)
        : P(point), V(direction), isRay(ray)
    {
    }

    template <typename VectorType>
    bool Line<VectorType>::IsDegenerate() const
    {
        return V.PreciselyEqualTo(VectorType::ZeroVector());
    }

    template <typename VectorType>
    VectorType Line<VectorType>::GetPointOnLine(const float s) const
    {
        if (isRay && FLessThan(s, 0.0f))
        {
            return P;
        }
        return P + s * V;
    }

    template <typename VectorType>
    bool Line<VectorType>::IsPointOnLine(const VectorType& q, const float t) const
    {
        const VectorType offset = q - P;
        if (!LiesAlong(V, offset, t))
        {
            return false;
        }
        if (!isRay)
        {
            return true;
        }
        // offset . V is |V| times the signed distance of q along the ray.
        const float along = offset.dot(V);
        return along > 0.0f || FIsZero(along, t * V.norm());
    }

    template <typename VectorType>
    bool Line<VectorType>::ComputeClosestPoints(const Line& other, VectorType& onThis, float& gap) const
    {
        // With n = V x other.V, the determinant a c - b^2 of the normal
        // equations is n . n and its numerators are triple products
        // (Lagrange's identity); written so, they do not cancel for long,
        // nearly parallel lines the way the dot-product form does.
        const VectorType w = P - other.P;
        const Vector3 n = V.cross(other.V);
        const float determinant = n.dot(n);
        if (determinant == 0.0f)
        {
            return false;
        }
        onThis = P + (other.V.cross(w).dot(n) / determinant) * V;
        // The lines' distance is w's component along their common normal.
        gap = std::abs(Vector3(w).dot(n)) / std::sqrt(determinant);
        return true;
    }

    template <typename VectorType>
    Line<Vector3> Line<VectorType>::Lifted() const
    {
        return Line<Vector3>(Vector3(P), Vector3(V), isRay);
    }

    template <typename VectorType>
    void Line<VectorType>::CopyLiftedResult(const IntersectionType result, const Vector3& lifted1,
                                            const Vector3& lifted2, Vector2& p1, Vector2& p2)
    {
        if (result == IntersectionType::None)
        {
            return;
        }
        p1 = Vector2(lifted1.x, lifted1.y);
        if (result == IntersectionType::LineSegment)
        {
            p2 = Vector2(lifted2.x, lifted2.y);
        }
    }

    template <typename VectorType>
    IntersectionType Line<VectorType>::GetLineIntersection(const Line& other, VectorType& p1, VectorType& p2,
                                                           const float t) const
    {
        if constexpr (std::is_same_v<VectorType, Vector2>)
        {
            Vector3 lifted1;
            Vector3 lifted2;
            const IntersectionType result = Lifted().GetLineIntersection(other.Lifted(), lifted1, lifted2, t);
            CopyLiftedResult(result, lifted1, lifted2, p1, p2);
            return result;
        }
        else
        {
            if (IsDegenerate() || other.IsDegenerate())
            {
                return IntersectionType::None;
            }
            VectorType closestOnThis;
            float gap = 0.0f;
            if (!ComputeClosestPoints(other, closestOnThis, gap))
            {
                return GetParallelLineIntersection(other, p1, p2, t);
            }
            if (FNotZero(gap, t))
            {
                return IntersectionType::None;
            }
            if (isRay && !IsPointOnLine(closestOnThis, t))
            {
                return IntersectionType::None;
            }
            if (other.isRay && !other.IsPointOnLine(closestOnThis, t))
            {
                return IntersectionType::None;
            }
            p1 = closestOnThis;
            return IntersectionType::Point;
        }
    }

    template <typename VectorType>
    IntersectionType Line<VectorType>::GetParallelLineIntersection(const Line& other, VectorType& p1, VectorType& p2,
                                                                   const float t) const
    {
        if (!isRay && !other.isRay)
        {
            return other.IsPointOnLine(P, t) ? IntersectionType::Line : IntersectionType::None;
        }
        if (!isRay)
        {
            return IsPointOnLine(other.P, t) ? IntersectionType::Overlap : IntersectionType::None;
        }
        if (!other.isRay)
        {
            return other.IsPointOnLine(P, t) ? IntersectionType::Overlap : IntersectionType::None;
        }
        const bool thisOriginOnOther = other.IsPointOnLine(P, t);
        const bool otherOriginOnThis = IsPointOnLine(other.P, t);
        if (!thisOriginOnOther && !otherOriginOnThis)
        {
            return IntersectionType::None;
        }
        if (P.ApproximatelyEqualTo(other.P, t))
        {
            if (V.goesTheSameWayAs(other.V))
            {
                return IntersectionType::Overlap;
            }
            p1 = P;
            return IntersectionType::Point;
        }
        if (thisOriginOnOther && otherOriginOnThis)
        {
            p1 = P;
            p2 = other.P;
            return IntersectionType::LineSegment;
        }
        return IntersectionType::Overlap;
    }

    template <typename VectorType>
    IntersectionType Line<VectorType>::LineSegmentIntersection(const LineSegment<VectorType>& segment,
                                                               VectorType& p1, VectorType& p2, const float t) const
    {
        if constexpr (std::is_same_v<VectorType, Vector2>)
        {
            const LiftedSegment liftedSegment(Vector3(segment.P1), Vector3(segment.P2));
            Vector3 lifted1;
            Vector3 lifted2;
            const IntersectionType result = Lifted().LineSegmentIntersection(liftedSegment, lifted1, lifted2, t);
            CopyLiftedResult(result, lifted1, lifted2, p1, p2);
            return result;
        }
        else
        {
            const Line segmentLine = segment.MakeLine(false);
            if (IsDegenerate() || segmentLine.IsDegenerate())
            {
                return IntersectionType::None;
            }
            VectorType closestOnThis;
            float gap = 0.0f;
            if (ComputeClosestPoints(segmentLine, closestOnThis, gap))
            {
                if (FNotZero(gap, t))
                {
                    return IntersectionType::None;
                }
                if (isRay && !IsPointOnLine(closestOnThis, t))
                {
                    return IntersectionType::None;
                }
                if (!segment.PointIsOnLineSegment(closestOnThis, t))
                {
                    return IntersectionType::None;
                }
                p1 = closestOnThis;
                return IntersectionType::Point;
            }
            // The segment's line is a whole line, never a ray, so the parallel
            // test can only report Line, Overlap or None.
            VectorType unused1;
            VectorType unused2;
            const IntersectionType parallel = GetParallelLineIntersection(segmentLine, unused1, unused2, t);
            if (parallel == IntersectionType::Line || parallel == IntersectionType::Overlap)
            {
                return GetParallelLineSegmentIntersection(segment, p1, p2, t);
            }
            return IntersectionType::None;
        }
    }

    template <typename VectorType>
    IntersectionType Line<VectorType>::GetParallelLineSegmentIntersection(const LineSegment<VectorType>& segment,
                                                                          VectorType& p1, VectorType& p2,
                                                                          const float t) const
    {
        if (!isRay)
        {
            p1 = segment.P1;
            p2 = segment.P2;
            return IntersectionType::LineSegment;
        }
        const bool startOnRay = IsPointOnLine(segment.P1, t);
        const bool endOnRay = IsPointOnLine(segment.P2, t);
        if (startOnRay && endOnRay)
        {
            p1 = segment.P1;
            p2 = segment.P2;
        }
        else if (startOnRay)
        {
            p1 = segment.P1;
            p2 = P;
        }
        else if (endOnRay)
        {
            p1 = segment.P2;
            p2 = P;
        }
        else
        {
            return IntersectionType::None;
        }
        return IntersectionType::LineSegment;
    }
}
