/*
 * Answers meeting or missing for two triangles in double precision, independently of the code
 * under test. ToReference widens Triangle<Vector3> corners into Point3 triples.
 * ReferenceIntersects tests each of the six edges as a segment against the other triangle.
 * ReferenceDistance returns zero on a hit, and otherwise the smallest vertex-to-triangle or
 * edge-to-edge distance. ClassifyPair calls ReferenceDistance twice, once on the given corners and
 * once on copies shrunk toward their centroids, and sorts the pair into Apart, Intersecting or
 * Unclear.
 */
#pragma once

#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Vector3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace Quarn::Testing::Reference
{
    // An independent reference in double precision, written from the usual
    // textbook constructions (Moller-Trumbore for segment against triangle,
    // Ericson's closest points for the distances).
    struct Point3
    {
        double x;
        double y;
        double z;
    };

    inline Point3 operator+(const Point3& a, const Point3& b)
    {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }

    inline Point3 operator-(const Point3& a, const Point3& b)
    {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }

    inline Point3 operator*(const double s, const Point3& a)
    {
        return {s * a.x, s * a.y, s * a.z};
    }

    inline double Dot(const Point3& a, const Point3& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }

    inline Point3 Cross(const Point3& a, const Point3& b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }

    inline double Length(const Point3& a)
    {
        return std::sqrt(Dot(a, a));
    }

    using ReferenceTriangle = std::array<Point3, 3>;

    // Solves start + s * direction = t[0] + u * edge1 + v * edge2 by Cramer's rule written with
    // cross products. A determinant under 1e-15 in size means the segment is parallel to the
    // plane, including a segment lying in it, and that counts as a miss.
    inline bool SegmentHitsTriangle(const Point3& start, const Point3& end, const ReferenceTriangle& t)
    {
        const Point3 direction = end - start;
        const Point3 edge1 = t[1] - t[0];
        const Point3 edge2 = t[2] - t[0];
        const Point3 p = Cross(direction, edge2);
        const double determinant = Dot(edge1, p);
        if (std::abs(determinant) < 1e-15)
        {
            return false;
        }
        const Point3 offset = start - t[0];
        const double u = Dot(offset, p) / determinant;
        const Point3 q = Cross(offset, edge1);
        const double v = Dot(direction, q) / determinant;
        const double s = Dot(edge2, q) / determinant;
        // The bounds are inclusive, so a segment that only reaches an edge, a corner or the plane
        // at one of its own ends still counts as a hit.
        return u >= 0 && v >= 0 && u + v <= 1 && s >= 0 && s <= 1;
    }

    // Two triangles that are not coplanar meet exactly when an edge of one crosses the other. So
    // all three edges of each are tried, and the loop returns at the first hit.
    inline bool ReferenceIntersects(const ReferenceTriangle& a, const ReferenceTriangle& b)
    {
        for (int index = 0; index < 3; ++index)
        {
            if (SegmentHitsTriangle(a[index], a[(index + 1) % 3], b) || SegmentHitsTriangle(b[index], b[(index + 1) % 3], a))
            {
                return true;
            }
        }
        return false;
    }

    // Walks the regions around the triangle in a fixed order: corner 0, corner 1, edge 01, corner
    // 2, edge 02, edge 12, then the interior. It returns the length from p to the closest point of
    // the first region that contains p's projection.
    inline double PointTriangleDistance(const Point3& p, const ReferenceTriangle& t)
    {
        const Point3 ab = t[1] - t[0];
        const Point3 ac = t[2] - t[0];
        const Point3 ap = p - t[0];
        const double d1 = Dot(ab, ap);
        const double d2 = Dot(ac, ap);
        if (d1 <= 0 && d2 <= 0)
        {
            return Length(ap);
        }
        const Point3 bp = p - t[1];
        const double d3 = Dot(ab, bp);
        const double d4 = Dot(ac, bp);
        if (d3 >= 0 && d4 <= d3)
        {
            return Length(bp);
        }
        const double vc = d1 * d4 - d3 * d2;
        if (vc <= 0 && d1 >= 0 && d3 <= 0)
        {
            // Example with the unit triangle and p = (0.5, -1, 0): d1 = 0.5, d2 = -1, d3 = -0.5,
            // d4 = -1, so vc = -1 and this branch is taken. The closest point is t[0] + 0.5 * ab =
            // (0.5, 0, 0), at distance 1.
            return Length(p - (t[0] + (d1 / (d1 - d3)) * ab));
        }
        const Point3 cp = p - t[2];
        const double d5 = Dot(ab, cp);
        const double d6 = Dot(ac, cp);
        if (d6 >= 0 && d5 <= d6)
        {
            return Length(cp);
        }
        const double vb = d5 * d2 - d1 * d6;
        if (vb <= 0 && d2 >= 0 && d6 <= 0)
        {
            return Length(p - (t[0] + (d2 / (d2 - d6)) * ac));
        }
        const double va = d3 * d6 - d5 * d4;
        if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        {
            return Length(p - (t[1] + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (t[2] - t[1])));
        }
        // Inside the face, va, vb and vc are proportional to the barycentric weights. Dividing by
        // their sum gives the weights of ab and ac.
        const double denominator = 1 / (va + vb + vc);
        return Length(p - (t[0] + (vb * denominator) * ab + (vc * denominator) * ac));
    }

    // Finds the parameters s on the first segment and t on the second for the closest points,
    // clamps each to [0, 1], and recomputes s whenever t is clamped. Example: (0,0,0)-(1,0,0)
    // against (0.5,1,-1)-(0.5,1,1) gives s = t = 0.5 and distance 1.
    inline double SegmentSegmentDistance(const Point3& p1, const Point3& q1, const Point3& p2, const Point3& q2)
    {
        const Point3 d1 = q1 - p1;
        const Point3 d2 = q2 - p2;
        const Point3 r = p1 - p2;
        const double a = Dot(d1, d1);
        const double e = Dot(d2, d2);
        const double f = Dot(d2, r);
        const double c = Dot(d1, r);
        const double b = Dot(d1, d2);
        const double denominator = a * e - b * b;
        // A denominator of at most 1e-18 means the segments are parallel. Any s then serves, so s
        // starts at 0 and t follows from it.
        double s = denominator > 1e-18 ? std::clamp((b * f - c * e) / denominator, 0.0, 1.0) : 0.0;
        double t = (b * s + f) / e;
        if (t < 0)
        {
            t = 0;
            s = std::clamp(-c / a, 0.0, 1.0);
        }
        else if (t > 1)
        {
            t = 1;
            s = std::clamp((b - c) / a, 0.0, 1.0);
        }
        return Length((p1 + s * d1) - (p2 + t * d2));
    }

    // Coplanar overlaps that the hit test misses still come out near zero. Overlapping coplanar
    // triangles either have crossing edges, caught by the edge-to-edge distances, or one holds a
    // corner of the other, caught by the vertex-to-triangle distances.
    inline double ReferenceDistance(const ReferenceTriangle& a, const ReferenceTriangle& b)
    {
        if (ReferenceIntersects(a, b))
        {
            return 0.0;
        }
        // 1e300 exceeds any distance between finite float corners, so the first of the six vertex
        // and nine edge-pair distances always replaces it.
        double distance = 1e300;
        for (int index = 0; index < 3; ++index)
        {
            distance = std::min(distance, PointTriangleDistance(a[index], b));
            distance = std::min(distance, PointTriangleDistance(b[index], a));
            for (int other = 0; other < 3; ++other)
            {
                distance = std::min(distance, SegmentSegmentDistance(a[index], a[(index + 1) % 3], b[other],
                                                                     b[(other + 1) % 3]));
            }
        }
        return distance;
    }

    inline ReferenceTriangle ToReference(const Triangle<Vector3>& triangle)
    {
        ReferenceTriangle result{};
        for (std::size_t index = 0; index < 3; ++index)
        {
            result[index] = {triangle[index].x, triangle[index].y, triangle[index].z};
        }
        return result;
    }

    // Moves each corner toward the centroid, ending at the fraction factor of its former offset.
    // With 0.99 every corner comes 1% closer to the centroid.
    inline ReferenceTriangle ShrunkAboutCentroid(const ReferenceTriangle& t, const double factor)
    {
        const Point3 centroid = (1.0 / 3.0) * (t[0] + t[1] + t[2]);
        ReferenceTriangle result{};
        for (std::size_t index = 0; index < 3; ++index)
        {
            result[index] = centroid + factor * (t[index] - centroid);
        }
        return result;
    }

    inline Point3 ToPoint(const Vector3& v)
    {
        return {v.x, v.y, v.z};
    }

    enum class PairClass
    {
        Apart,
        Intersecting,
        Unclear
    };

    // Only pairs clear of the boundary between meeting and missing have a
    // trustworthy answer. Clearly apart: farther than apartDistance. Clearly
    // intersecting: closer than touchingDistance even after both triangles
    // shrink by 1% about their centroids. Anything between is Unclear.
    inline PairClass ClassifyPair(const Triangle<Vector3>& a, const Triangle<Vector3>& b, const double apartDistance,
                                  const double touchingDistance)
    {
        const ReferenceTriangle referenceA = ToReference(a);
        const ReferenceTriangle referenceB = ToReference(b);
        if (ReferenceDistance(referenceA, referenceB) > apartDistance)
        {
            return PairClass::Apart;
        }
        if (ReferenceDistance(ShrunkAboutCentroid(referenceA, 0.99), ShrunkAboutCentroid(referenceB, 0.99)) <
            touchingDistance)
        {
            return PairClass::Intersecting;
        }
        return PairClass::Unclear;
    }
}
