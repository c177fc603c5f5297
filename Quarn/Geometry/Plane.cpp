/*
 * Answers plane queries for points, lines, segments, other planes and triangles using only the
 * stored point P and the unnormalised normal N. Every side or distance test works with the scaled
 * distance N . (q - P) and compares it against a bound scaled by |N|, so the bound acts as a true
 * length whatever the length of N. Line and segment crossings solve for the line parameter s. The
 * plane-pair and triangle queries are built on the point and segment tests, so changing the
 * tolerance there changes their results too.
 */
#include "Quarn/Geometry/Plane.h"

#include "Quarn/Geometry/GeometricTolerance.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Float.h"

#include <cmath>
#include <cstddef>

namespace Quarn
{
    namespace
    {
        // N . (q - P) is |N| times the distance of q from the plane; a
        // parameter s along a line is |V| s long. Both are compared as lengths.
        bool IsWithinDistance(const float scaledDistance, const float scale)
        {
            // The scale is what turns the raw value into a length: |N| for a point's scaled
            // distance, and |N| |V| for the dot of the normal with a direction, which is their
            // lengths times the cosine of their angle.
            return FIsZero(scaledDistance, scale);
        }
    }

    Plane::Plane(const Vector3& point, const Vector3& normal)
        : P(point), N(normal)
    {
    }

    Plane::Plane(const Vector3& point, const Vector3& u, const Vector3& v)
        : P(point), N(u.cross(v))
    {
    }

    void Plane::set(const Vector3& point, const Vector3& normal)
    {
        P = point;
        N = normal;
    }

    const Vector3& Plane::getNormal() const
    {
        return N;
    }

    void Plane::setNormal(const Vector3& normal)
    {
        N = normal;
    }

    float Plane::signedDistanceTo(const Vector3& q) const
    {
        // This is the distance times |N|: with N = (0, 0, 2), P at the origin and q = (0, 0, 3) it
        // returns 6.
        return N.dot(q - P);
    }

    float Plane::signedDistanceTo(const Vector3& q, const Vector3& offset) const
    {
        // Only the plane's point moves, so the scaling by |N| is the same as in the one-argument
        // form.
        return N.dot(q - (P + offset));
    }

    float Plane::distanceTo(const Vector3& q) const
    {
        // With N = (0, 0, 2), P at the origin and q = (0, 0, 3) this gives 3, and a point below
        // the plane gives a negative value.
        return N.dot(q - P) / N.norm();
    }

    bool Plane::pointIsOnPlane(const Vector3& q) const
    {
        return IsWithinDistance(N.dot(q - P), N.norm());
    }

    Vector3 Plane::getProjection(const Vector3& q) const
    {
        // With N = (0, 0, 1), P at the origin and q = (1, 2, 3) the result is (1, 2, 0).
        return q - N.dot(q - P) * N;
    }

    bool Plane::isParallelTo(const Plane& other) const
    {
        return AreParallel(N, other.N);
    }

    bool Plane::isCoplanarTo(const Plane& other) const
    {
        // Being parallel alone would accept two distinct planes, so other.P is also tested against
        // this plane to tell coincident planes from parallel ones.
        return isParallelTo(other) && pointIsOnPlane(other.P);
    }

    bool Plane::intersectsLineAtOnePoint(const Line<Vector3>& line, float& s) const
    {
        // Near zero means the line runs along the plane, so no single crossing exists.
        const float approach = N.dot(line.V);
        if (IsWithinDistance(approach, N.norm() * line.V.norm()))
        {
            return false;
        }
        // Solves N . (line.P + s V - P) = 0 for s. With N = (0, 0, 1), P at the origin, line.P =
        // (0, 0, 2) and V = (0, 0, -1): approach is -1 and s = -2 / -1 = 2, which is the origin.
        s = N.dot(P - line.P) / approach;
        // A plain line accepts any s. A ray accepts forward crossings and ones behind its origin
        // by at most the tolerance in length, since s |V| is that length.
        return !line.isRay || s > 0.0f || IsWithinDistance(s * line.V.norm(), 1.0f);
    }

    IntersectionType Plane::getLineIntersection(const Line<Vector3>& line, Vector3& q) const
    {
        float s = 0.0f;
        if (intersectsLineAtOnePoint(line, s))
        {
            q = line.GetPointOnLine(s);
            return IntersectionType::Point;
        }
        // After a refusal, Overlap depends only on the line's origin lying within 0.0001 of the
        // plane.
        return pointIsOnPlane(line.P) ? IntersectionType::Overlap : IntersectionType::None;
    }

    IntersectionType Plane::getLineSegmentIntersection(const LineSegment<Vector3>& segment, Vector3& q) const
    {
        // V runs from P1 to P2, so s = 1 is P2, and the range check below, not a ray flag, limits
        // s.
        const Line<Vector3> line = segment.MakeLine(false);
        const float approach = N.dot(line.V);
        const float length = line.V.norm();
        if (IsWithinDistance(approach, N.norm() * length))
        {
            // Only P1 is tested, so Overlap means that end lies in the plane.
            return pointIsOnPlane(segment.P1) ? IntersectionType::Overlap : IntersectionType::None;
        }
        // s runs from 0 at P1 to 1 at P2; the ends are extended by the
        // tolerance as a length.
        const float s = N.dot(P - line.P) / approach;
        // Dividing by |V| turns the length tolerance into parameter units: for a segment 2 long
        // the ends extend by half the tolerance in s, which is the full tolerance in length.
        const float tolerance = EffectiveTolerance<float>(DEFAULT_TOLERANCE) / length;
        if (s < -tolerance || s > 1.0f + tolerance)
        {
            return IntersectionType::None;
        }
        q = line.GetPointOnLine(s);
        return IntersectionType::Point;
    }

    IntersectionType Plane::getPlaneIntersection(const Plane& other) const
    {
        if (isParallelTo(other))
        {
            return pointIsOnPlane(other.P) ? IntersectionType::Plane : IntersectionType::None;
        }
        return IntersectionType::Line;
    }

    IntersectionType Plane::getPlaneIntersection(const Plane& other, Vector3& point, Vector3& direction) const
    {
        const IntersectionType result = getPlaneIntersection(other);
        if (result != IntersectionType::Line)
        {
            return result;
        }
        // Perpendicular to both normals; its length is |N| |other.N| times the sine of the angle
        // between them, not one.
        direction = N.cross(other.N);
        // Fix one coordinate at 0 and solve N . X = N . P, other.N . X =
        // other.N . other.P for the other two by Cramer's rule. The three
        // determinants are the components of N x other.N, so at least one
        // exceeds the tolerance (scaled by |N| |other.N|) when the planes are
        // not parallel.
        const Vector3& m = other.N;
        const float thisOffset = N.dot(P);
        const float otherOffset = m.dot(other.P);
        const float zFixedDeterminant = N.x * m.y - m.x * N.y;
        // With N = (0, 0, 1) through (0, 0, 1) and m = (1, 0, 0) through (2, 0, 0): the z-fixed
        // determinant is 0 and the y-fixed one is -1, so the second branch gives x = 2 and z = 1,
        // the point (2, 0, 1).
        const float yFixedDeterminant = N.x * m.z - m.x * N.z;
        const float scale = N.norm() * m.norm();
        if (!IsWithinDistance(zFixedDeterminant, scale))
        {
            point = Vector3((thisOffset * m.y - otherOffset * N.y) / zFixedDeterminant,
                            (N.x * otherOffset - m.x * thisOffset) / zFixedDeterminant, 0.0f);
        }
        else if (!IsWithinDistance(yFixedDeterminant, scale))
        {
            point = Vector3((thisOffset * m.z - otherOffset * N.z) / yFixedDeterminant, 0.0f,
                            (N.x * otherOffset - m.x * thisOffset) / yFixedDeterminant);
        }
        else
        {
            // Reached only when the other two determinants are within the tolerance, which leaves
            // this component to carry the cross product.
            const float xFixedDeterminant = N.y * m.z - m.y * N.z;
            point = Vector3(0.0f, (thisOffset * m.z - otherOffset * N.z) / xFixedDeterminant,
                            (N.y * otherOffset - m.y * thisOffset) / xFixedDeterminant);
        }
        return result;
    }

    TrianglePlaneRelation Plane::triangleIntersectionTest(const Triangle<Vector3>& triangle) const
    {
        bool someAbove = false;
        bool someBelow = false;
        // Scaled by |N| so that comparing it against raw N . (v - P) is a true distance test.
        const float tolerance = EffectiveTolerance<float>(N.norm());
        for (std::size_t index = 0; index < 3; ++index)
        {
            const float scaledDistance = N.dot(triangle[index] - P);
            someAbove = someAbove || scaledDistance > tolerance;
            someBelow = someBelow || scaledDistance < -tolerance;
            if (someAbove && someBelow)
            {
                return TrianglePlaneRelation::Straddles;
            }
        }
        if (someBelow)
        {
            return TrianglePlaneRelation::NegativeSide;
        }
        // Coplanar only when every vertex stays inside the band; band vertices combined with
        // others on a single side give that side.
        return someAbove ? TrianglePlaneRelation::PositiveSide : TrianglePlaneRelation::Coplanar;
    }

    IntersectionType Plane::TriangleIntersection(const Triangle<Vector3>& triangle, Vector3& p1, Vector3& p2) const
    {
        // Decided by the vertices' distances rather than by the angle of the
        // normals: a large triangle tilted by less than the angular tolerance
        // still reaches well beyond 0.0001 on either side of the plane.
        const float tolerance = EffectiveTolerance<float>(N.norm());
        std::size_t within = 0;
        std::size_t above = 0;
        for (std::size_t index = 0; index < 3; ++index)
        {
            const float scaledDistance = N.dot(triangle[index] - P);
            within += std::abs(scaledDistance) <= tolerance ? 1 : 0;
            above += scaledDistance > tolerance ? 1 : 0;
        }
        if (within == 3)
        {
            // p1 and p2 are not written in this case.
            return IntersectionType::Polygon;
        }
        // All vertices strictly on one side means no contact. Band vertices or vertices on both
        // sides go on to the edge search.
        if (within == 0 && (above == 0 || above == 3))
        {
            return IntersectionType::None;
        }
        p1 = Vector3::ZeroVector();
        p2 = Vector3::ZeroVector();
        std::size_t pointsFound = 0;
        for (std::size_t index = 0; index < 3; ++index)
        {
            const LineSegment<Vector3> edge = triangle.GetEdge(index);
            Vector3 crossing;
            const IntersectionType result = getLineSegmentIntersection(edge, crossing);
            if (result == IntersectionType::Overlap)
            {
                // An edge lying in the plane is the whole answer, reported as its two ends.
                p1 = edge.P1;
                p2 = edge.P2;
                pointsFound = 2;
                break;
            }
            if (result != IntersectionType::Point)
            {
                continue;
            }
            if (pointsFound == 0)
            {
                p1 = crossing;
                pointsFound = 1;
            }
            else
            {
                p2 = crossing;
                pointsFound = 2;
                // Two edges meeting the plane at their shared vertex give the same crossing twice,
                // so the loop goes on and lets the next edge overwrite p2 with a different point.
                if (p2 != p1)
                {
                    break;
                }
            }
        }
        if (pointsFound == 0)
        {
            return IntersectionType::None;
        }
        // A single crossing (two edges at a shared vertex disagreeing at the
        // tolerance bound) is reported as the point it is.
        if (pointsFound == 1 || p1 == p2)
        {
            return IntersectionType::Point;
        }
        return IntersectionType::LineSegment;
    }
}
