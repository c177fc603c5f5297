#pragma once

#include "Quarn/Math/Vector3.h"

#include <array>
#include <vector>

namespace Quarn
{
    class Moveable;
    class Sphere;
    template <typename VectorType>
    class Triangle;

    /// A box with faces parallel to the coordinate planes, from its lowest
    /// corner min to its highest corner max.
    class AxisAlignedBox
    {
    public:
        /// @name Corners
        ///@{

        /// Lowest and highest corner, in the frame of whatever the box bounds.
        /// Nothing keeps min <= max: the empty box of no points has them
        /// crossed.
        Vector3 min = Vector3(-1.0f, -1.0f, -1.0f);
        Vector3 max = Vector3(1.0f, 1.0f, 1.0f);
        ///@}

        /// The box from (-1, -1, -1) to (1, 1, 1).
        AxisAlignedBox() = default;
        /// Stores both corners unchanged.
        AxisAlignedBox(const Vector3& min, const Vector3& max);
        /// The cube about center whose diagonal has length size: half-extent
        /// size / (2 sqrt 3) on every axis.
        AxisAlignedBox(const Vector3& center, float size);
        /// tight: the smallest box holding the points (no points leave min
        /// at the largest float and max at its negative). Otherwise the cube
        /// circumscribing the points' centroid sphere.
        AxisAlignedBox(const std::vector<Vector3>& points, bool tight);

        /// min - 0.0001 <= q <= max + 0.0001 on every axis.
        [[nodiscard]] bool Contains(const Vector3& q) const;
        /// Some face plane has the whole triangle on its outer side (touching
        /// within 0.0001 allowed). Only face planes separate, so a triangle
        /// beside an edge or corner may count as not outside.
        [[nodiscard]] bool IsOutside(const Triangle<Vector3>& triangle) const;
        /// Not IsOutside(triangle).
        [[nodiscard]] bool Intersects(const Triangle<Vector3>& triangle) const;
        /// Overlapping or touching on all three axes, exactly.
        [[nodiscard]] bool Intersects(const AxisAlignedBox& other) const;
        /// The sphere touches or overlaps the box (squared distances within
        /// 0.0001). Neither is placed.
        [[nodiscard]] bool Intersects(const Sphere& sphere) const;
        /// Moves the box's centre by the placement's model transformation
        /// and scales its extents by the x component of the placement's
        /// scale. Rotation does not turn the box.
        void TransformBy(const Moveable& placement);
        /// Copies of both boxes transformed by their placements overlap;
        /// neither box changes.
        [[nodiscard]] bool Intersects(const Moveable& placement, const AxisAlignedBox& other,
                                      const Moveable& otherPlacement) const;
        /// Halves the box across the coordinate (X, Y, anything else Z).
        void Split(AxisAlignedBox& lower, AxisAlignedBox& upper, Vector3::Coordinate coordinate) const;
        /// The eight halves across all three axes: octant k takes the upper
        /// half in x when k has bit 2 (value 4), in y for bit 1 (2), in z
        /// for bit 0 (1).
        void OctantSplit(std::array<AxisAlignedBox, 8>& octants) const;
        /// Side lengths along x, y and z.
        void Extents(std::array<float, 3>& extents) const;
        /// |max - min|, the distance between the corners.
        [[nodiscard]] float DiagonalLength() const;
        /// The box's middle, min + (max - min) / 2.
        [[nodiscard]] Vector3 Centroid() const;
    };
}
