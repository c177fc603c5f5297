#pragma once

#include "Quarn/Math/Vector3.h"

#include <vector>

namespace Quarn
{
    class Moveable;

    /// A bounding sphere in the model space of whatever it bounds.
    class Sphere
    {
    public:
        /// Model space of what the sphere bounds.
        Vector3 center;
        /// In model-space units, before a placement's scale.
        float radius = 0.01f;

        /// At the origin with radius 0.01.
        Sphere() = default;
        /// Both as given; nothing checks that radius is positive.
        Sphere(const Vector3& center, float radius);
        /// The centroid sphere of the points (not the smallest enclosing
        /// one): centre at their mean, radius to the farthest point. No
        /// points give the default sphere.
        explicit Sphere(const std::vector<Vector3>& points);

        /// Whether this sphere placed by placement and other placed by
        /// otherPlacement touch or overlap. Radii are scaled by the x
        /// component of each placement's scale: uniform scaling is assumed.
        [[nodiscard]] bool Intersects(const Moveable& placement, const Sphere& other,
                                      const Moveable& otherPlacement) const;
        /// 4/3 pi r^3.
        [[nodiscard]] float Volume() const;
    };
}
