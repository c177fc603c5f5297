#pragma once

#include "Quarn/Geometry/AxisAlignedBox.h"
#include "Quarn/Geometry/Plane.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include <array>
#include <vector>

namespace Quarn
{
    class Moveable;
    class Sphere;
    template <typename VectorType>
    class Triangle;

    /// A box with its own orientation: localBox in a frame whose origin is
    /// center and whose axes are the rows of rotationInverse, so a world
    /// point p has the local coordinates rotationInverse.MultVertex(p -
    /// center) and lies inside when those are within localBox. The local box
    /// need not be symmetric about center. Placed in the world by a Moveable
    /// when a query needs that; only the x component of a placement's scale
    /// is used (uniform scaling).
    class OrientedBox
    {
    public:
        /// The extent along the box's own axes, relative to center.
        AxisAlignedBox localBox;
        /// Origin of the box's frame, in the space the box is given in
        /// (TransformBy moves it from model space into the world).
        Vector3 center;
        /// World directions to local ones; orthonormal rows.
        Transformation rotationInverse;

        /// The cube [-1, 1]^3 at the origin, axis-aligned.
        OrientedBox() = default;
        /// Axis-aligned, symmetric about center, with these side lengths.
        OrientedBox(const Vector3& center, float xLength, float yLength, float zLength);
        /// The same box, centred on its centroid with an identity rotation.
        explicit OrientedBox(const AxisAlignedBox& box);
        /// Fitted by principal components: centred on the mean of the points,
        /// axes along the eigenvectors of their covariance in order of
        /// ascending variance, made orthonormal; where the eigenvectors fall
        /// short of three independent ones (flat or collinear clouds) the
        /// axes found are completed into a right-handed frame. The local box
        /// is the tightest one about the points along those axes.
        /// One point gives a zero-size axis-aligned box at that point, no
        /// points the default box; when the axes cannot be found the box is
        /// axis-aligned about the mean.
        explicit OrientedBox(const std::vector<Vector3>& points);

        /// Replaces rotationInverse as given: the caller keeps its rows
        /// orthonormal.
        void SetRotationInverse(const Transformation& newRotationInverse);
        /// The local box's z extent becomes [-length / 2, length / 2].
        void SetZLength(float length);
        /// |max - min| of the local box.
        [[nodiscard]] float DiagonalLength() const;
        /// rotation maps local directions to world ones (the transpose of
        /// rotationInverse); axes are its images of the unit x, y and z.
        void AxesAndRotation(std::array<Vector3, 3>& axes, Transformation& rotation) const;
        /// The plane through center normal to the axis of the longest side;
        /// ties go to x before y, and z wins only when strictly longest.
        [[nodiscard]] Plane MaxSplitPlane() const;
        /// Moves this box from the placement's model space into the world.
        void TransformBy(const Moveable& placement);

        /// The triangle, in the same frame as the box, lies beyond one face
        /// plane of the box (within 0.0001 of it allowed).
        [[nodiscard]] bool IsOutside(const Triangle<Vector3>& triangle) const;
        /// Not IsOutside(triangle).
        [[nodiscard]] bool Intersects(const Triangle<Vector3>& triangle) const;
        /// The sphere, given in placement's model space, touches this box,
        /// which is taken as already in the world.
        [[nodiscard]] bool Intersects(const Sphere& sphere, const Moveable& placement) const;
        /// Separating-axis test over 15 axes, both boxes in the same frame.
        /// The full side lengths serve as radii, so the answer is that for the
        /// boxes doubled in size about their centers; no tolerance is added
        /// for nearly parallel edges.
        [[nodiscard]] bool Intersects(const OrientedBox& other) const;
        /// other placed by otherPlacement against this box as it is.
        [[nodiscard]] bool Intersects(const OrientedBox& other, const Moveable& otherPlacement) const;
        /// The axis-aligned box, as an oriented one placed by boxPlacement,
        /// against this box as it is.
        [[nodiscard]] bool Intersects(const AxisAlignedBox& box, const Moveable& boxPlacement) const;
        /// Both boxes placed by their placements; neither changes.
        [[nodiscard]] bool Intersects(const Moveable& placement, const OrientedBox& other,
                                      const Moveable& otherPlacement) const;

    private:
        /// Local coordinates of a world point.
        [[nodiscard]] Vector3 ToLocal(const Vector3& worldPoint) const;
    };
}
