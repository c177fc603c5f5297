/*
 * Builds bounding spheres from given values or from a point list's mean and farthest point, tests
 * two spheres placed by Moveables for contact, and gives a sphere's volume. Intersects moves each
 * centre through its placement's model transformation and scales each radius by that placement's x
 * scale before comparing.
 */
#include "Quarn/Geometry/Sphere.h"

#include "Quarn/Math/Float.h"
#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/PointCloud.h"

#include <algorithm>
#include <cmath>

namespace Quarn
{
    Sphere::Sphere(const Vector3& center, const float radius)
        : center(center), radius(radius)
    {
    }

    // Defined with the sphere rather than in Math/PointCloud.cpp, so that Math
    // never includes a Geometry header.
    Sphere PointCloud::BoundingSphere() const
    {
        return Sphere(centroid, maxDistanceToCenter);
    }

    Sphere::Sphere(const std::vector<Vector3>& points)
    {
        if (points.empty())
        {
            return;
        }
        Vector3 sum;
        for (const Vector3& point : points)
        {
            sum += point;
        }
        // For points (0,0,0) and (2,0,0) the centre is (1,0,0) and the radius is 1.
        center = sum / static_cast<float>(points.size());
        float largestSquaredDistance = 0.0f;
        for (const Vector3& point : points)
        {
            // Squared distances are compared so that only one square root is taken, after the
            // loop.
            largestSquaredDistance = std::max(largestSquaredDistance, (point - center).squaredNorm());
        }
        radius = std::sqrt(largestSquaredDistance);
    }

    bool Sphere::Intersects(const Moveable& placement, const Sphere& other, const Moveable& otherPlacement) const
    {
        const Vector3 worldCenter = placement.CurrentModelTransformation().MultVertex(center);
        const Vector3 otherWorldCenter = otherPlacement.CurrentModelTransformation().MultVertex(other.center);
        const float worldRadius = radius * placement.CurrentScale().x;
        const float otherWorldRadius = other.radius * otherPlacement.CurrentScale().x;
        const float reach = worldRadius + otherWorldRadius;
        // Comparing squares avoids a square root, and equality counts as touching: radii 1 and 2
        // at unit scale with centres 3 apart give 9 >= 9, true.
        return reach * reach >= (otherWorldCenter - worldCenter).squaredNorm();
    }

    float Sphere::Volume() const
    {
        return (1.3333334f * PI) * radius * radius * radius;
    }
}
