/*
 * Holds an axis-aligned box as its min and max corners and answers containment and overlap queries
 * against points, triangles, spheres and other boxes. A box is built from two corners, from a
 * centre and size, or from a point set, and it can be halved along one axis or cut into octants.
 * The placed box-box test moves copies of both boxes by their Moveables and leaves the originals
 * unchanged.
 */
#include "Quarn/Geometry/AxisAlignedBox.h"

#include "Quarn/Geometry/Plane.h"
#include "Quarn/Geometry/Sphere.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Float.h"
#include "Quarn/Math/Moveable.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace Quarn
{
    AxisAlignedBox::AxisAlignedBox(const Vector3& min, const Vector3& max)
        : min(min), max(max)
    {
    }

    AxisAlignedBox::AxisAlignedBox(const Vector3& center, const float size)
        : min(center - (size / 2.0f) * Vector3::DiagonalNormalized()),
          max(center + (size / 2.0f) * Vector3::DiagonalNormalized())
    {
    }

    AxisAlignedBox::AxisAlignedBox(const std::vector<Vector3>& points, const bool tight)
    {
        if (tight)
        {
            // The corners start inverted so that the first point sets both of them; with no points
            // the box stays inverted, with min above max on every axis.
            const float largest = std::numeric_limits<float>::max();
            min = Vector3(largest, largest, largest);
            max = -min;
            for (const Vector3& point : points)
            {
                min = Vector3(std::min(min.x, point.x), std::min(min.y, point.y), std::min(min.z, point.z));
                max = Vector3(std::max(max.x, point.x), std::max(max.y, point.y), std::max(max.z, point.z));
            }
            return;
        }
        // The loose box bounds the sphere around the points rather than the points themselves,
        // offsetting the sphere's centre by its radius times Diagonal().
        const Sphere sphere(points);
        min = sphere.center - sphere.radius * Vector3::Diagonal();
        max = sphere.center + sphere.radius * Vector3::Diagonal();
    }

    bool AxisAlignedBox::Contains(const Vector3& q) const
    {
        // The F comparisons allow the float tolerance, so a point a hair outside a face still
        // counts as inside.
        return FGreaterOrEqual(q.x, min.x) && FGreaterOrEqual(q.y, min.y) && FGreaterOrEqual(q.z, min.z) &&
               FLessOrEqual(q.x, max.x) && FLessOrEqual(q.y, max.y) && FLessOrEqual(q.z, max.z);
    }

    bool AxisAlignedBox::IsOutside(const Triangle<Vector3>& triangle) const
    {
        // The min corner lies on the three lower faces and max on the three upper ones, with each
        // normal pointing out of the box.
        const Plane facePlanes[6] = {
            Plane(min, Vector3::NegativeXAxis()), Plane(min, Vector3::NegativeYAxis()),
            Plane(min, Vector3::NegativeZAxis()), Plane(max, Vector3::YAxis()),
            Plane(max, Vector3::XAxis()),         Plane(max, Vector3::ZAxis()),
        };
        for (const Plane& face : facePlanes)
        {
            // A triangle wholly on the outer side of any one face plane cannot meet the box. Only
            // these six planes are tried, so a triangle that none of them separates counts as
            // intersecting.
            if (face.triangleIntersectionTest(triangle) == TrianglePlaneRelation::PositiveSide)
            {
                return true;
            }
        }
        return false;
    }

    bool AxisAlignedBox::Intersects(const Triangle<Vector3>& triangle) const
    {
        return !IsOutside(triangle);
    }

    bool AxisAlignedBox::Intersects(const AxisAlignedBox& other) const
    {
        // Two boxes overlap when their intervals overlap on all three axes; the comparisons are
        // inclusive, so touching faces count.
        return min.x <= other.max.x && other.min.x <= max.x && min.y <= other.max.y && other.min.y <= max.y &&
               min.z <= other.max.z && other.min.z <= max.z;
    }

    bool AxisAlignedBox::Intersects(const Sphere& sphere) const
    {
        // Arvo's test: the squared distance from the centre to the box,
        // accumulated axis by axis, with an early out per axis.
        float squaredDistance = 0.0f;
        for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
        {
            const float center = sphere.center[axis];
            const float belowMin = center - min[axis];
            if (belowMin < 0.0f)
            {
                // A centre farther below min on one axis than the radius already rules out
                // contact, so the other axes are skipped.
                if (belowMin < -sphere.radius)
                {
                    return false;
                }
                squaredDistance += belowMin * belowMin;
            }
            const float aboveMax = center - max[axis];
            if (aboveMax > 0.0f)
            {
                if (aboveMax > sphere.radius)
                {
                    return false;
                }
                squaredDistance += aboveMax * aboveMax;
            }
        }
        const float squaredRadius = sphere.radius * sphere.radius;
        // FEqual lets a sphere that just grazes the box count as touching.
        return squaredDistance < squaredRadius || FEqual(squaredDistance, squaredRadius);
    }

    void AxisAlignedBox::TransformBy(const Moveable& placement)
    {
        const Vector3 halfExtents = (max - min) / 2.0f;
        const Vector3 middle = min + halfExtents;
        const Vector3 placedMiddle = placement.CurrentModelTransformation().MultVertex(middle);
        // Only the x scale is read. The box is scaled about its middle and carried along with the
        // placed middle, but it is not turned, so it stays axis-aligned.
        const float scale = placement.CurrentScale().x;
        min = (min - middle) * scale + placedMiddle;
        max = (max - middle) * scale + placedMiddle;
    }

    bool AxisAlignedBox::Intersects(const Moveable& placement, const AxisAlignedBox& other,
                                    const Moveable& otherPlacement) const
    {
        AxisAlignedBox placed = *this;
        AxisAlignedBox otherPlaced = other;
        placed.TransformBy(placement);
        otherPlaced.TransformBy(otherPlacement);
        return placed.Intersects(otherPlaced);
    }

    void AxisAlignedBox::Split(AxisAlignedBox& lower, AxisAlignedBox& upper, const Vector3::Coordinate coordinate) const
    {
        lower = *this;
        upper = *this;
        // Both halves share the cut plane: lower ends and upper begins at the same middle value.
        const float middle = min[coordinate] + 0.5f * (max[coordinate] - min[coordinate]);
        lower.max[coordinate] = middle;
        upper.min[coordinate] = middle;
    }

    void AxisAlignedBox::OctantSplit(std::array<AxisAlignedBox, 8>& octants) const
    {
        const Vector3 middle = min + 0.5f * (max - min);
        for (std::size_t octant = 0; octant < 8; ++octant)
        {
            // Bits of the index choose the upper half on each axis, 4 for x, 2 for y and 1 for z:
            // octant 5 is upper x, lower y, upper z.
            const bool upperX = (octant & 4u) != 0;
            const bool upperY = (octant & 2u) != 0;
            const bool upperZ = (octant & 1u) != 0;
            octants[octant] = AxisAlignedBox(
                Vector3(upperX ? middle.x : min.x, upperY ? middle.y : min.y, upperZ ? middle.z : min.z),
                Vector3(upperX ? max.x : middle.x, upperY ? max.y : middle.y, upperZ ? max.z : middle.z));
        }
    }

    void AxisAlignedBox::Extents(std::array<float, 3>& extents) const
    {
        extents = {max.x - min.x, max.y - min.y, max.z - min.z};
    }

    float AxisAlignedBox::DiagonalLength() const
    {
        return (max - min).norm();
    }

    Vector3 AxisAlignedBox::Centroid() const
    {
        return min + (max - min) / 2.0f;
    }
}
