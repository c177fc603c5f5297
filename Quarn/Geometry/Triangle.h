#pragma once

#include "Quarn/Geometry/GeometricTolerance.h"
#include "Quarn/Geometry/IntersectionType.h"
#include "Quarn/Geometry/Line.h"
#include "Quarn/Geometry/LineSegment.h"
#include "Quarn/Geometry/Polygon.h"
#include "Quarn/Math/Float.h"
#include "Quarn/Math/Vector2.h"
#include "Quarn/Math/Vector3.h"

#include <array>
#include <cstddef>
#include <limits>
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
        /// Normal (b - a) x (c - b), unnormalised (computed from the two
        /// shorter edges, which gives the same vector with less rounding).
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
        /// that lies on the triangle, boundary included (a Point for a
        /// segment no longer than 0.0001).
        IntersectionType CoplanarLineSegmentIntersection(const LineSegment<VectorType>& segment,
                                                         std::vector<VectorType>& points) const;
        /// From vertex i to vertex (i + 1) mod 3; i must be below 3.
        [[nodiscard]] LineSegment<VectorType> GetEdge(std::size_t index) const;

        /// Whether the triangles share a point (boundaries within 0.0001).
        /// Triangles lying within 0.0001 of one plane are tested as coplanar;
        /// an edge lying in the other triangle's plane is met with that
        /// triangle in the plane. A triangle whose vertices are collinear (a
        /// zero normal) is its longest edge, or a point. Allocates nothing.
        [[nodiscard]] bool TriangleIntersection(const Triangle& other) const;
        /// The common part: None, Point, LineSegment, or for triangles in one
        /// plane the Polygon whose vertices points receives in order. A
        /// triangle with collinear vertices is met as its longest edge: None,
        /// Point or LineSegment, whichever triangle comes first.
        IntersectionType TriangleIntersection(const Triangle& other, std::vector<VectorType>& points) const;
        /// For two triangles in one plane.
        [[nodiscard]] bool CoplanarTriangleIntersection(const Triangle& other) const;
        /// For two triangles in one plane: the common point, segment, or
        /// convex polygon with its vertices counter-clockwise about this
        /// triangle's normal, starting at the lexicographically smallest (a
        /// triangle wholly inside the other keeps its own vertex order).
        IntersectionType CoplanarTriangleIntersection(const Triangle& other, std::vector<VectorType>& points) const;

    protected:
        /// Same-side test: q lies within t x FLOAT_BASE_TOLERANCE of an edge,
        /// or on the inner side of every edge whose line it is not that near.
        [[nodiscard]] bool PointIsOnPolygonCommonPath(const VectorType& q, bool includeBoundary,
                                                      float t) const override;

    private:
        // What the edges make of a line or segment lying in the triangle's
        // plane: count 2 when an edge overlaps it or two edges cross it at
        // distinct points (first and second bound the common part), count 1
        // for a single crossing point (first), count 0 when no edge meets it.
        struct EdgeCrossings
        {
            std::size_t count = 0;
            VectorType first;
            VectorType second;
        };

        // Vertex distances from a triangle's plane, each times the length of
        // that plane's normal; tolerance is 0.0001 on the same scale.
        struct ScaledPlaneDistances
        {
            std::array<float, 3> distances;
            float tolerance;

            [[nodiscard]] bool AllBeyondOneSide() const;
            [[nodiscard]] bool AllWithinTolerance() const;
        };

        /// The normal is zero, NaN or so short that its length underflows:
        /// the vertices are collinear as far as floats can tell, and the
        /// triangle has no plane to measure distances from.
        [[nodiscard]] bool HasNoPlane() const;
        // What a triangle without a plane stands for: its longest edge, which
        // holds all three collinear vertices (both ends equal when the
        // vertices coincide).
        [[nodiscard]] LineSegment<VectorType> LongestEdge() const;
        // The common part of two triangles of which at least one has no
        // plane: None, Point (first) or LineSegment (first, second). It is
        // the same whichever of the two comes first, and both intersection
        // forms report it.
        IntersectionType DegenerateIntersection(const Triangle& other, VectorType& first, VectorType& second) const;
        // The common part of this triangle, which has a plane, and a segment:
        // None, Point (first) or LineSegment (first, second).
        IntersectionType SegmentPart(const LineSegment<VectorType>& segment, VectorType& first,
                                     VectorType& second) const;
        // The part of a segment lying in this triangle's plane that the
        // triangle holds: None, Point (first) or LineSegment (first, second).
        // contains(q) tells whether an end q of the segment lies on the
        // triangle.
        template <typename Contains>
        IntersectionType CoplanarSegmentPart(const LineSegment<VectorType>& segment, const Contains& contains,
                                             VectorType& first, VectorType& second) const;
        // The crossing of the plane by the segment from start to end, given
        // the ends' distances from it (on any common scale), clamped to the
        // segment so that an end within the tolerance is the point itself.
        [[nodiscard]] static VectorType PlaneCrossing(const VectorType& start, const VectorType& end,
                                                      float startDistance, float endDistance);

        [[nodiscard]] static constexpr std::size_t Successor(const std::size_t index)
        {
            return index == 2 ? 0 : index + 1;
        }
        // The other's vertex distances from this triangle's plane, each times
        // the length of this triangle's normal.
        [[nodiscard]] std::array<float, 3> ScaledDistancesOf(const Triangle& other) const;
        // 0.0001 times the length of this triangle's normal.
        [[nodiscard]] float ScaledTolerance() const;
        // Whether all three scaled distances lie beyond the tolerance on one
        // side by a clear margin, decided without the root of the normal's
        // squared length. Whatever it calls beyond, AllBeyondOneSide calls
        // beyond too; it leaves distances near the tolerance, and sizes
        // outside float's normal range, to that exact test.
        [[nodiscard]] static bool ClearlyBeyondOneSide(const std::array<float, 3>& distances,
                                                       float squaredNormalLength);
        // Whether an edge of this triangle, with the vertex distances from
        // the other triangle's plane, meets the other triangle.
        [[nodiscard]] bool AnEdgeMeets(const Triangle& other, const ScaledPlaneDistances& fromOtherPlane) const;
        // The same-side test for a point known to lie in this triangle's
        // plane, measured against the triangle's own normal.
        [[nodiscard]] bool ContainsPointOfItsPlane(const VectorType& q) const;
        // Whether the segment from start to end, lying in this triangle's
        // plane, meets the triangle.
        [[nodiscard]] bool CoplanarSegmentMeets(const VectorType& start, const VectorType& end) const;

        static void SetPoints(std::vector<VectorType>& points, const VectorType& only);
        static void SetPoints(std::vector<VectorType>& points, const VectorType& first, const VectorType& second);
        // Writes a common part (result, with its bounds first and second) to
        // points and returns result.
        static IntersectionType ReportPart(IntersectionType result, const VectorType& first, const VectorType& second,
                                           std::vector<VectorType>& points);
        // The common part of the triangle and a line or segment, from what
        // the triangle's plane made of it (planeResult, crossing): a crossing
        // on the triangle is the one common point, and a line or segment
        // lying in the plane is left to coplanarForm.
        template <typename CoplanarForm>
        IntersectionType ResolvePlaneCrossing(IntersectionType planeResult, const VectorType& crossing,
                                              std::vector<VectorType>& points, const CoplanarForm& coplanarForm) const;
        // edgeTest(edge, hit1, hit2) meets one edge with the line or segment.
        template <typename EdgeTest>
        [[nodiscard]] EdgeCrossings FindEdgeCrossings(const EdgeTest& edgeTest) const;
    };

    template <typename VectorType>
    inline Triangle<VectorType>::Triangle(const VectorType& a, const VectorType& b, const VectorType& c)
    {
        this->points.push_back(a);
        this->points.push_back(b);
        this->points.push_back(c);
        this->numPoints = 3;
        // (b - a) x (c - b) equals the cross product of any two edges taken
        // in order. The two longest edges of a sliver are nearly opposite, so
        // their product cancels and its direction is lost to rounding; the
        // two shorter edges meet at the widest angle and keep it.
        const VectorType ab = b - a;
        const VectorType bc = c - b;
        const VectorType ca = a - c;
        const float abLength = ab.dot(ab);
        const float bcLength = bc.dot(bc);
        const float caLength = ca.dot(ca);
        if (abLength >= bcLength && abLength >= caLength)
        {
            this->normal = bc.cross(ca);
        }
        else if (bcLength >= caLength)
        {
            this->normal = ca.cross(ab);
        }
        else
        {
            this->normal = ab.cross(bc);
        }
    }

    template <typename VectorType>
    inline LineSegment<VectorType> Triangle<VectorType>::GetEdge(const std::size_t index) const
    {
        return LineSegment<VectorType>(this->points[index], this->points[Successor(index)]);
    }

    template <typename VectorType>
    inline bool Triangle<VectorType>::HasNoPlane() const
    {
        return !(this->normal.norm() > 0.0f);
    }

    template <typename VectorType>
    inline bool Triangle<VectorType>::ScaledPlaneDistances::AllBeyondOneSide() const
    {
        return (distances[0] > tolerance && distances[1] > tolerance && distances[2] > tolerance) ||
               (distances[0] < -tolerance && distances[1] < -tolerance && distances[2] < -tolerance);
    }

    template <typename VectorType>
    inline bool Triangle<VectorType>::ScaledPlaneDistances::AllWithinTolerance() const
    {
        return std::abs(distances[0]) <= tolerance && std::abs(distances[1]) <= tolerance &&
               std::abs(distances[2]) <= tolerance;
    }

    template <typename VectorType>
    inline std::array<float, 3> Triangle<VectorType>::ScaledDistancesOf(const Triangle& other) const
    {
        const VectorType& origin = this->points[0];
        return {this->normal.dot(Vector3(other[0] - origin)), this->normal.dot(Vector3(other[1] - origin)),
                this->normal.dot(Vector3(other[2] - origin))};
    }

    template <typename VectorType>
    inline float Triangle<VectorType>::ScaledTolerance() const
    {
        return EffectiveTolerance<float>(this->normal.norm());
    }

    template <typename VectorType>
    inline bool Triangle<VectorType>::ClearlyBeyondOneSide(const std::array<float, 3>& distances,
                                                    const float squaredNormalLength)
    {
        // d^2 > 1.001 t^2 puts d a twentieth of a percent beyond t, far more
        // than the few roundings by which either form can be off.
        const float limit = 1.001f * FLOAT_BASE_TOLERANCE * FLOAT_BASE_TOLERANCE * squaredNormalLength;
        if (!(limit >= std::numeric_limits<float>::min()))
        {
            return false;
        }
        const auto beyond = [limit](const float distance) {
            const float squared = distance * distance;
            return squared > limit && squared <= std::numeric_limits<float>::max();
        };
        // Combined without branching: which side a triangle lies on follows
        // no pattern a branch predictor could learn.
        const bool allBeyond = (static_cast<int>(beyond(distances[0])) & static_cast<int>(beyond(distances[1])) &
                                static_cast<int>(beyond(distances[2]))) != 0;
        const bool allPositive = (static_cast<int>(distances[0] > 0.0f) & static_cast<int>(distances[1] > 0.0f) &
                                  static_cast<int>(distances[2] > 0.0f)) != 0;
        const bool allNegative = (static_cast<int>(distances[0] < 0.0f) & static_cast<int>(distances[1] < 0.0f) &
                                  static_cast<int>(distances[2] < 0.0f)) != 0;
        return allBeyond & (allPositive | allNegative);
    }

    template <typename VectorType>
    inline bool Triangle<VectorType>::TriangleIntersection(const Triangle& other) const
    {
        if constexpr (std::is_same_v<VectorType, Vector2>)
        {
            return CoplanarTriangleIntersection(other);
        }
        else
        {
            // A triangle with collinear vertices has no plane to be apart from.
            if (HasNoPlane() || other.HasNoPlane())
            {
                VectorType first;
                VectorType second;
                return DegenerateIntersection(other, first, second) != IntersectionType::None;
            }
            // Most pairs of a narrow phase end here: one triangle lies wholly
            // on one side of the other's plane, beyond the tolerance. The
            // clear cases are decided before the normal's length is taken.
            const std::array<float, 3> otherDistances = ScaledDistancesOf(other);
            if (ClearlyBeyondOneSide(otherDistances, this->normal.squaredNorm()))
            {
                return false;
            }
            const ScaledPlaneDistances otherFromThisPlane{otherDistances, ScaledTolerance()};
            if (otherFromThisPlane.AllBeyondOneSide())
            {
                return false;
            }
            const std::array<float, 3> thisDistances = other.ScaledDistancesOf(*this);
            if (ClearlyBeyondOneSide(thisDistances, other.normal.squaredNorm()))
            {
                return false;
            }
            const ScaledPlaneDistances thisFromOtherPlane{thisDistances, other.ScaledTolerance()};
            if (thisFromOtherPlane.AllBeyondOneSide())
            {
                return false;
            }
            if (otherFromThisPlane.AllWithinTolerance() && thisFromOtherPlane.AllWithinTolerance())
            {
                return CoplanarTriangleIntersection(other);
            }
            // The planes meet in a line; the triangles touch exactly when an
            // edge of one pierces (or touches) the other.
            return AnEdgeMeets(other, thisFromOtherPlane) || other.AnEdgeMeets(*this, otherFromThisPlane);
        }
    }

    // Compiled once in the library for the two vertex types. The
    // construction and the yes-or-no test with its plane-side rejection stay
    // inline: the mesh query places a triangle for every face it tests, and
    // most pairs it tests end at that rejection.
    extern template class Triangle<Vector2>;
    extern template class Triangle<Vector3>;
}
