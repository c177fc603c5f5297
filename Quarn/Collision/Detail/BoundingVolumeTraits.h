#pragma once

#include "Quarn/Geometry/AxisAlignedBox.h"
#include "Quarn/Geometry/OrientedBox.h"
#include "Quarn/Geometry/Sphere.h"
#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/Vector3.h"

#include <vector>

namespace Quarn::Detail
{
    /// Everything a BoundingVolumeHierarchy asks of its volume type. A new
    /// volume type joins the hierarchy by specialising this template with
    /// the same four functions and instantiating the hierarchy for it in
    /// BoundingVolumeHierarchy.cpp.
    template <typename BoundingVolume>
    struct BoundingVolumeTraits;

    /// Centroid spheres; a placement moves them and scales their radii by
    /// the x component of its scale.
    template <>
    struct BoundingVolumeTraits<Sphere>
    {
        /// The centroid sphere of the points.
        [[nodiscard]] static Sphere FromPoints(const std::vector<Vector3>& points)
        {
            return Sphere(points);
        }

        /// Where a node's three splitting planes meet (model space).
        [[nodiscard]] static Vector3 SplitCentre(const Sphere& volume)
        {
            return volume.center;
        }

        /// Whether the volumes, each placed in the world by its placement,
        /// touch or overlap.
        [[nodiscard]] static bool Intersects(const Sphere& volume, const Moveable& placement, const Sphere& other,
                                             const Moveable& otherPlacement)
        {
            return volume.Intersects(placement, other, otherPlacement);
        }

        /// Whether the volume, placed in the world by placement, may touch
        /// the box, which is given in the world.
        [[nodiscard]] static bool IntersectsBox(const OrientedBox& box, const Sphere& volume,
                                                const Moveable& placement)
        {
            return box.Intersects(volume, placement);
        }
    };

    /// Cubes around centroid spheres. A placement moves a box's centre and
    /// scales it by the x component of its scale but does not turn it.
    template <>
    struct BoundingVolumeTraits<AxisAlignedBox>
    {
        /// The cube around the points' centroid sphere.
        [[nodiscard]] static AxisAlignedBox FromPoints(const std::vector<Vector3>& points)
        {
            return AxisAlignedBox(points, false);
        }

        /// The middle of the box (model space).
        [[nodiscard]] static Vector3 SplitCentre(const AxisAlignedBox& volume)
        {
            return volume.Centroid();
        }

        /// Whether the boxes, each moved into the world by its placement,
        /// touch or overlap (exactly, no tolerance).
        [[nodiscard]] static bool Intersects(const AxisAlignedBox& volume, const Moveable& placement,
                                             const AxisAlignedBox& other, const Moveable& otherPlacement)
        {
            return volume.Intersects(placement, other, otherPlacement);
        }

        /// Whether the volume, placed in the world by placement as an
        /// oriented box that turns with it, may touch the box, which is given
        /// in the world.
        [[nodiscard]] static bool IntersectsBox(const OrientedBox& box, const AxisAlignedBox& volume,
                                                const Moveable& placement)
        {
            return box.Intersects(volume, placement);
        }
    };

    /// Boxes fitted by principal components; a placement moves and turns
    /// them and scales them by the x component of its scale.
    template <>
    struct BoundingVolumeTraits<OrientedBox>
    {
        /// Fitted to the points by their principal components.
        [[nodiscard]] static OrientedBox FromPoints(const std::vector<Vector3>& points)
        {
            return OrientedBox(points);
        }

        /// The mean of the points the box was fitted to, which need not be
        /// the middle of the box.
        [[nodiscard]] static Vector3 SplitCentre(const OrientedBox& volume)
        {
            return volume.center;
        }

        /// Whether the boxes, each placed in the world by its placement, may
        /// touch: the separating-axis test of OrientedBox::Intersects.
        [[nodiscard]] static bool Intersects(const OrientedBox& volume, const Moveable& placement,
                                             const OrientedBox& other, const Moveable& otherPlacement)
        {
            return volume.Intersects(placement, other, otherPlacement);
        }

        /// Whether the volume, placed in the world by placement, may touch
        /// the box, which is given in the world.
        [[nodiscard]] static bool IntersectsBox(const OrientedBox& box, const OrientedBox& volume,
                                                const Moveable& placement)
        {
            return box.Intersects(volume, placement);
        }
    };
}
