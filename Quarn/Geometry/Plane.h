#pragma once

#include "Quarn/Geometry/IntersectionType.h"
#include "Quarn/Geometry/Line.h"
#include "Quarn/Geometry/LineSegment.h"
#include "Quarn/Math/Vector3.h"

namespace Quarn
{
    template <typename VectorType>
    class Triangle;

    /// Where a triangle lies relative to a plane.
    enum class TrianglePlaneRelation : int
    {
        /// Vertices more than 0.0001 from the plane on both sides.
        Straddles = 0,
        /// All three vertices within 0.0001 of the plane.
        Coplanar = 1,
        /// Some vertex more than 0.0001 on the side N points to, none on the other.
        PositiveSide = 2,
        /// Some vertex more than 0.0001 on the side away from N, none on the other.
        NegativeSide = 3
    };

    /// The plane through P with normal N. N is never normalised, so the
    /// signed distances are true distances only for a unit normal. The
    /// tolerances below are not: "within 0.0001" is a true distance whatever
    /// the length of N, and "parallel" means an angle whose sine is at most
    /// 0.0001. A zero normal makes every point lie on the plane.
    class Plane
    {
    public:
        /// A point of the plane.
        Vector3 P;
        /// The normal, of any length; its direction is the positive side.
        Vector3 N = Vector3::ZAxis();

        /// The xy plane through the origin, normal (0, 0, 1).
        Plane() = default;
        /// Stores both as given; normal is not normalised.
        Plane(const Vector3& point, const Vector3& normal);
        /// Normal u x v: u and v are directions lying in the plane, not
        /// points. Parallel u and v give a zero normal.
        Plane(const Vector3& point, const Vector3& u, const Vector3& v);

        /// Replaces P and N as given, like the constructor.
        void set(const Vector3& point, const Vector3& normal);
        /// N as stored, not normalised.
        [[nodiscard]] const Vector3& getNormal() const;
        /// Replaces N as given; P stays.
        void setNormal(const Vector3& normal);

        /// N . (q - P).
        [[nodiscard]] float signedDistanceTo(const Vector3& q) const;
        /// N . (q - (P + offset)): the same for the plane moved by offset.
        [[nodiscard]] float signedDistanceTo(const Vector3& q, const Vector3& offset) const;
        /// N . (q - P) / |N|, still signed.
        [[nodiscard]] float distanceTo(const Vector3& q) const;
        /// q within 0.0001 of the plane: |N . (q - P)| <= 0.0001 |N|.
        [[nodiscard]] bool pointIsOnPlane(const Vector3& q) const;
        /// q - (N . (q - P)) N: the orthogonal projection for a unit N.
        [[nodiscard]] Vector3 getProjection(const Vector3& q) const;
        /// The normals are parallel or opposite within a sine of 0.0001; a
        /// zero normal is parallel to everything.
        [[nodiscard]] bool isParallelTo(const Plane& other) const;
        /// Parallel and other.P within 0.0001 of this plane.
        [[nodiscard]] bool isCoplanarTo(const Plane& other) const;

        /// False for a line parallel to the plane within a sine of 0.0001 (s
        /// not written) and for a ray that meets the plane more than 0.0001
        /// behind its origin; s is the parameter of the crossing on the line.
        bool intersectsLineAtOnePoint(const Line<Vector3>& line, float& s) const;
        /// Point (q), Overlap when the line or the ray's origin lies in the
        /// plane, else None.
        IntersectionType getLineIntersection(const Line<Vector3>& line, Vector3& q) const;
        /// Point (q), Overlap for a segment lying in the plane, else None. The
        /// segment's ends are extended by 0.0001 along it.
        IntersectionType getLineSegmentIntersection(const LineSegment<Vector3>& segment, Vector3& q) const;
        /// None (parallel, distinct), Line or Plane (coincident).
        [[nodiscard]] IntersectionType getPlaneIntersection(const Plane& other) const;
        /// As above; for Line also a point on both planes and the direction
        /// N x other.N of the common line.
        IntersectionType getPlaneIntersection(const Plane& other, Vector3& point, Vector3& direction) const;

        /// The side of the plane the triangle lies on; a vertex within 0.0001
        /// of the plane counts for neither side.
        [[nodiscard]] TrianglePlaneRelation triangleIntersectionTest(const Triangle<Vector3>& triangle) const;
        /// Where the plane meets the triangle: None, Point (p1), LineSegment
        /// (p1, p2) or, for a triangle whose three vertices lie within 0.0001
        /// of the plane, Polygon.
        IntersectionType TriangleIntersection(const Triangle<Vector3>& triangle, Vector3& p1, Vector3& p2) const;
    };
}
