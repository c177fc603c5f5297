#pragma once

#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Vector3.h"

namespace Quarn
{
    /// How two touching triangles press on each other: the direction in
    /// which the second must move to come free of the first, and how far.
    struct TriangleContact
    {
        /// Unit length, in the triangles' own frame (world space for placed
        /// triangles), pointing from the first triangle toward the second.
        Vector3 normal;
        /// At least 0: how far the second triangle must move along normal
        /// until the two only touch. 0 for triangles that touch without
        /// overlapping and for triangles within the tolerance of one plane.
        float depth = 0.0f;
    };

    /// The contact of two triangles that Triangle<Vector3>::TriangleIntersection
    /// says touch, worked out in double precision from the float corners.
    ///
    /// - Triangles within FLOAT_BASE_TOLERANCE (an absolute length) of each
    ///   other's planes: the first triangle's unit face normal (its corners
    ///   run counter-clockwise about it), depth 0. Within the tolerance the
    ///   side the second lies on cannot be told from positions, so the
    ///   winding decides: for closed meshes wound outward, pressing face to
    ///   face, that normal points out of the first shape into the second.
    /// - Otherwise the separating-axis candidates: the face normals of both
    ///   triangles and the cross products of an edge of each. On each, the
    ///   overlap of the triangles' projections is the shorter of the two
    ///   moves of the second triangle, forward or back along the axis, that
    ///   leave the projections only touching; the normal is the axis, turned
    ///   the way of that move, with the least overlap, and depth is that
    ///   overlap if positive. For triangles that overlap this is their
    ///   penetration depth: the shortest translation of the second that
    ///   leaves them touching, normal its direction. An edge axis must be
    ///   shorter than the best face normal by a hundredth of the tolerance to
    ///   win, so that exact ties go to a face normal. On the rare exact tie
    ///   of the two moves, the normal points the way from the first
    ///   triangle's centroid to the second's.
    /// - A candidate is left out when it has no direction to trust: a face
    ///   normal of a triangle whose smallest altitude is at most a
    ///   sixteenth of the tolerance (a segment or a point, measured by its
    ///   edges), an edge cross product of edges whose angle has a sine of at
    ///   most FLOAT_BASE_TOLERANCE (parallel, or an edge of length 0).
    /// - With no candidate left (two points, or two parallel segments): the
    ///   direction from the first triangle's centroid to the second's, depth
    ///   0; for coincident centroids, or corners that are not all finite,
    ///   Vector3::XAxis(). The normal is never NaN.
    ///
    /// Allocates nothing.
    [[nodiscard]] TriangleContact ComputeTriangleContact(const Triangle<Vector3>& first,
                                                         const Triangle<Vector3>& second);
}
