#pragma once

#include "Quarn/Geometry/GeometricTolerance.h"
#include "Quarn/Geometry/IntersectionType.h"
#include "Quarn/Geometry/Line.h"
#include "Quarn/Math/Float.h"
#include "Quarn/Math/Vector2.h"
#include "Quarn/Math/Vector3.h"

#include <utility>

namespace Quarn
{
    /// The segment from P1 to P2. VectorType is Vector2 or Vector3. Every
    /// tolerance bound is inclusive.
    template <typename VectorType>
    class LineSegment
    {
    public:
        /// @name Ends
        ///@{

        /// Start and end; the segment is P1 + s (P2 - P1) for s in [0, 1].
        VectorType P1;
        VectorType P2 = VectorType::XAxis();
        ///@}

        /// From the origin to the unit x point.
        LineSegment() = default;
        /// P1 = start, P2 = end.
        LineSegment(const VectorType& start, const VectorType& end);

        /// P1 == P2 within 0.0001 per component.
        [[nodiscard]] bool IsDegenerate() const;
        /// P2 - P1.
        [[nodiscard]] VectorType Vector() const;
        /// The line (or, with isRay, the ray from P1) through both ends, with
        /// direction P2 - P1, so parameter 1 lands on P2.
        [[nodiscard]] Line<VectorType> MakeLine(bool isRay) const;
        /// q within t x FLOAT_BASE_TOLERANCE of the segment's line and at most
        /// that distance before P1 or beyond P2. A degenerate segment
        /// contains nothing.
        [[nodiscard]] bool PointIsOnLineSegment(const VectorType& q, float t = DEFAULT_TOLERANCE) const;

        /// None, Point (p1), or for collinear segments the result of
        /// GetCollinearLineSegmentIntersection. Uses the default tolerance. A
        /// degenerate segment is the point P1: it meets the other segment
        /// where that segment contains it (or, degenerate too, equals it).
        /// Symmetric: a.GetLineSegmentIntersection(b) and
        /// b.GetLineSegmentIntersection(a) give the same result and points.
        IntersectionType GetLineSegmentIntersection(const LineSegment& other, VectorType& p1, VectorType& p2) const;
        /// True when the segments share at least one point; symmetric.
        [[nodiscard]] bool GetLineSegmentIntersection(const LineSegment& other) const;
        /// Only for collinear segments: the shared part as Point (p1) or
        /// LineSegment (p1, p2), else None.
        IntersectionType GetCollinearLineSegmentIntersection(const LineSegment& other, VectorType& p1,
                                                             VectorType& p2) const;
        /// Only for collinear segments: true when they share a point.
        [[nodiscard]] bool GetCollinearLineSegmentIntersection(const LineSegment& other) const;

    private:
        // Whether this segment comes before other in the exact lexicographic
        // order of the ends (P1, then P2).
        [[nodiscard]] bool ComesBefore(const LineSegment& other) const;
        // The segment intersection with this segment's line as the one the
        // crossing is found on.
        IntersectionType IntersectFromThisLine(const LineSegment& other, VectorType& p1, VectorType& p2) const;
    };

    template <typename VectorType>
    LineSegment<VectorType>::LineSegment(const VectorType& start, const VectorType& end)
        : P1(start), P2(end)
    {
    }

    template <typename VectorType>
    bool LineSegment<VectorType>::IsDegenerate() const
    {
        return P1 == P2;
    }

    template <typename VectorType>
    VectorType LineSegment<VectorType>::Vector() const
    {
        return P2 - P1;
    }

    template <typename VectorType>
    Line<VectorType> LineSegment<VectorType>::MakeLine(const bool isRay) const
    {
        return Line<VectorType>(P1, P2 - P1, isRay);
    }

    template <typename VectorType>
    bool LineSegment<VectorType>::PointIsOnLineSegment(const VectorType& q, const float t) const
    {
        const VectorType offset = q - P1;
        const VectorType direction = P2 - P1;
        if (!LiesAlong(direction, offset, t))
        {
            return false;
        }
        const float length = direction.norm();
        // Signed distance of q along the segment from P1; NaN for a
        // degenerate segment, which fails every comparison below.
        const float along = offset.dot(direction / length);
        if (along <= 0.0f && FNotZero(along, t))
        {
            return false;
        }
        return length > along || FIsZero(along - length, t);
    }

    template <typename VectorType>
    bool LineSegment<VectorType>::ComesBefore(const LineSegment& other) const
    {
        const Vector3 start(P1);
        const Vector3 otherStart(other.P1);
        return start < otherStart || (!(otherStart < start) && Vector3(P2) < Vector3(other.P2));
    }

    template <typename VectorType>
    IntersectionType LineSegment<VectorType>::GetLineSegmentIntersection(const LineSegment& other, VectorType& p1,
                                                                         VectorType& p2) const
    {
        // The crossing is found on the first segment's line and then tested
        // against both segments. Exactly, the order does not matter; in
        // floats a crossing within rounding of the tolerance can pass in one
        // order and fail in the other. A fixed order of the pair makes the
        // answer the same either way.
        if (other.ComesBefore(*this))
        {
            return other.IntersectFromThisLine(*this, p1, p2);
        }
        return IntersectFromThisLine(other, p1, p2);
    }

    template <typename VectorType>
    IntersectionType LineSegment<VectorType>::IntersectFromThisLine(const LineSegment& other, VectorType& p1,
                                                                    VectorType& p2) const
    {
        // A degenerate segment has no direction to decide collinearity by:
        // projected on its own line, every segment through the line would seem
        // to overlap it.
        if (IsDegenerate() || other.IsDegenerate())
        {
            const VectorType& point = IsDegenerate() ? P1 : other.P1;
            const LineSegment& segment = IsDegenerate() ? other : *this;
            if (segment.IsDegenerate() ? point == segment.P1 : segment.PointIsOnLineSegment(point, DEFAULT_TOLERANCE))
            {
                p1 = point;
                return IntersectionType::Point;
            }
            return IntersectionType::None;
        }
        VectorType crossing;
        VectorType unused;
        const IntersectionType lines =
            MakeLine(false).GetLineIntersection(other.MakeLine(false), crossing, unused, DEFAULT_TOLERANCE);
        if (lines == IntersectionType::Line)
        {
            return GetCollinearLineSegmentIntersection(other, p1, p2);
        }
        if (lines == IntersectionType::Point && PointIsOnLineSegment(crossing, DEFAULT_TOLERANCE) &&
            other.PointIsOnLineSegment(crossing, DEFAULT_TOLERANCE))
        {
            p1 = crossing;
            return IntersectionType::Point;
        }
        return IntersectionType::None;
    }

    template <typename VectorType>
    bool LineSegment<VectorType>::GetLineSegmentIntersection(const LineSegment& other) const
    {
        VectorType unused1;
        VectorType unused2;
        return GetLineSegmentIntersection(other, unused1, unused2) != IntersectionType::None;
    }

    template <typename VectorType>
    IntersectionType LineSegment<VectorType>::GetCollinearLineSegmentIntersection(const LineSegment& other,
                                                                                  VectorType& p1,
                                                                                  VectorType& p2) const
    {
        const VectorType direction = P2 - P1;
        const VectorType unitDirection = direction.normVector();
        const float length = direction.dot(unitDirection);
        // Positions of the other segment's ends along this segment, measured
        // from P1, put in ascending order.
        float nearPosition = (other.P1 - P1).dot(unitDirection);
        float farPosition = (other.P2 - P1).dot(unitDirection);
        VectorType nearEnd = other.P1;
        VectorType farEnd = other.P2;
        if (FGreaterThan(nearPosition, farPosition))
        {
            std::swap(nearPosition, farPosition);
            std::swap(nearEnd, farEnd);
        }
        if (FLessThan(farPosition, 0.0f) || FGreaterThan(nearPosition, length))
        {
            return IntersectionType::None;
        }
        p1 = FLessThan(nearPosition, 0.0f) ? P1 : nearEnd;
        p2 = (length > farPosition || FIsZero(farPosition - length)) ? farEnd : P2;
        return p1 == p2 ? IntersectionType::Point : IntersectionType::LineSegment;
    }

    template <typename VectorType>
    bool LineSegment<VectorType>::GetCollinearLineSegmentIntersection(const LineSegment& other) const
    {
        VectorType unused1;
        VectorType unused2;
        return GetCollinearLineSegmentIntersection(other, unused1, unused2) != IntersectionType::None;
    }
}
