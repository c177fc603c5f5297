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

        /// Whether the triangles touch: the distance between them, as point
        /// sets, is at most FLOAT_BASE_TOLERANCE (0.0001, an absolute length).
        /// A triangle whose corners are collinear is the segment they span,
        /// one whose corners coincide is that point. Worked out in double
        /// precision from the float corners: every pair closer than half the
        /// tolerance touches and every pair farther apart than twice the
        /// tolerance does not, for corners within 1e6 of the origin (pairs in
        /// between may go either way, and go the same way whichever triangle
        /// comes first). A NaN or infinite corner touches nothing. Allocates
        /// nothing.
        [[nodiscard]] bool TriangleIntersection(const Triangle& other) const;
        /// Where the triangles touch, None exactly when the yes-or-no form
        /// says they do not: a Point, a LineSegment (its two ends) or, for
        /// triangles within the tolerance of one plane, the Polygon of their
        /// overlap, every point within the tolerance of both triangles (up
        /// to the rounding of its float coordinates, 8e-6 at 130). A
        /// polygon runs counter-clockwise about this triangle's normal from
        /// its lexicographically smallest vertex, except that a triangle lying
        /// wholly on the other is reported as its own corners in its own
        /// order. Pairs that touch without overlapping (closer than the
        /// tolerance) give the Point midway between their closest points.
        /// Swapping the triangles gives the same points, up to their order.
        IntersectionType TriangleIntersection(const Triangle& other, std::vector<VectorType>& points) const;
        /// For two triangles in one plane.
        [[nodiscard]] bool CoplanarTriangleIntersection(const Triangle& other) const;
        /// For two triangles in one plane: the common point, segment, or
        /// convex polygon with its vertices counter-clockwise about this
        /// triangle's normal, starting at the lexicographically smallest (a
        /// triangle wholly inside the other keeps its own vertex order).
        IntersectionType CoplanarTriangleIntersection(const Triangle& other, std::vector<VectorType>& points) const;

    protected:
        /// q lies within t x FLOAT_BASE_TOLERANCE of an edge (the boundary),
        /// or strictly on the inner side of all three edges. A point near an
        /// edge's line but beyond the edge is outside: were it inside, it
        /// would be that near an edge.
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

        // The part of a segment lying in this triangle's plane that the
        // triangle holds: None, Point (first) or LineSegment (first, second).
        // contains(q) tells whether an end q of the segment lies on the
        // triangle.
        template <typename Contains>
        IntersectionType CoplanarSegmentPart(const LineSegment<VectorType>& segment, const Contains& contains,
                                             VectorType& first, VectorType& second) const;
        [[nodiscard]] static constexpr std::size_t Successor(const std::size_t index)
        {
            return index == 2 ? 0 : index + 1;
        }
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
        : Polygon<VectorType>(a, b, c)
    {
        // (b - a) x (c - b) equals the cross product of any two edges taken
        // in order. The two longest edges of a sliver are nearly opposite, so
        // their product cancels and its direction is lost to rounding; the
        // two shorter edges meet at the widest angle and keep it.
        const VectorType edges[3] = {b - a, c - b, a - c};
        const float abLength = edges[0].dot(edges[0]);
        const float bcLength = edges[1].dot(edges[1]);
        const float caLength = edges[2].dot(edges[2]);
        // Picked by index rather than by branches: which edge is longest
        // follows no pattern a branch predictor could learn.
        const std::size_t longest = abLength >= bcLength && abLength >= caLength ? 0 : (bcLength >= caLength ? 1 : 2);
        this->normal = edges[Successor(longest)].cross(edges[Successor(Successor(longest))]);
    }

    template <typename VectorType>
    inline LineSegment<VectorType> Triangle<VectorType>::GetEdge(const std::size_t index) const
    {
        return LineSegment<VectorType>(this->points[index], this->points[Successor(index)]);
    }

    /// Triangle<Vector3>::TriangleIntersection's yes-or-no answer straight
    /// from two triangles' corners, for callers that keep corners rather
    /// than Triangles (the same answer, without the normals a Triangle
    /// computes on construction, which the test does not read).
    [[nodiscard]] bool TrianglesTouch(const std::array<Vector3, 3>& first, const std::array<Vector3, 3>& second);

    // Compiled once in the library for the two vertex types. The
    // construction stays inline: the mesh query places a triangle for every
    // face it tests.
    extern template class Triangle<Vector2>;
    extern template class Triangle<Vector3>;
}
