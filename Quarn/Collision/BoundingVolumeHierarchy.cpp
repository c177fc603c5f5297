#include "Quarn/Collision/BoundingVolumeHierarchy.h"

#include "Quarn/Math/Float.h"

#include <algorithm>
#include <cmath>

namespace Quarn
{
    namespace
    {
        // Sorted, then runs of exactly equal points merged: a vertex shared by
        // several triangles must not weigh more in a volume's centroid.
        std::vector<Vector3> SortedDistinct(std::vector<Vector3> points)
        {
            std::sort(points.begin(), points.end());
            const auto end = std::unique(points.begin(), points.end(), [](const Vector3& a, const Vector3& b) {
                return a.PreciselyEqualTo(b);
            });
            points.erase(end, points.end());
            return points;
        }

        void AppendVertices(const Triangle<Vector3>& triangle, std::vector<Vector3>& points)
        {
            points.push_back(triangle[0]);
            points.push_back(triangle[1]);
            points.push_back(triangle[2]);
        }

        // A length that grows with the coordinates a volume was fitted from.
        float EnclosureTolerance(const Vector3& centre, const float size)
        {
            return FLOAT_BASE_TOLERANCE * std::max(1.0f, centre.norm() + size);
        }

        bool WithinBox(const AxisAlignedBox& box, const Vector3& point, const float tolerance)
        {
            return point.x >= box.min.x - tolerance && point.y >= box.min.y - tolerance &&
                   point.z >= box.min.z - tolerance && point.x <= box.max.x + tolerance &&
                   point.y <= box.max.y + tolerance && point.z <= box.max.z + tolerance;
        }
    }

    TriangleInputMap MakeTriangleInputMap(const std::vector<Triangle<Vector3>>& triangles)
    {
        TriangleInputMap triangleMap;
        triangleMap.reserve(triangles.size());
        for (std::size_t index = 0; index < triangles.size(); ++index)
        {
            triangleMap.emplace(index, triangles[index]);
        }
        return triangleMap;
    }

    std::vector<Vector3> GetUniquePointsFromTriangles(const std::vector<Triangle<Vector3>>& triangles)
    {
        std::vector<Vector3> points;
        points.reserve(3 * triangles.size());
        for (const Triangle<Vector3>& triangle : triangles)
        {
            AppendVertices(triangle, points);
        }
        return SortedDistinct(std::move(points));
    }

    std::vector<Vector3> GetUniquePointsFromTriangles(const TriangleInputMap& triangles)
    {
        std::vector<Vector3> points;
        points.reserve(3 * triangles.size());
        for (const auto& entry : triangles)
        {
            AppendVertices(entry.second, points);
        }
        return SortedDistinct(std::move(points));
    }

    namespace Detail
    {
        bool IsFinite(const Triangle<Vector3>& triangle)
        {
            return triangle[0].isFinite() && triangle[1].isFinite() && triangle[2].isFinite();
        }

        bool IsFinite(const Moveable& placement)
        {
            const auto& elements = placement.CurrentModelTransformation().GetElements();
            return std::all_of(elements.begin(), elements.end(), [](const float element) { return std::isfinite(element); });
        }

        bool IsFinite(const OrientedBox& box)
        {
            const auto& elements = box.rotationInverse.GetElements();
            return box.center.isFinite() && box.localBox.min.isFinite() && box.localBox.max.isFinite() &&
                   std::all_of(elements.begin(), elements.end(), [](const float element) { return std::isfinite(element); });
        }

        TriangleInputMap MakeFiniteTriangleInputMap(const std::vector<Triangle<Vector3>>& triangles)
        {
            TriangleInputMap triangleMap;
            triangleMap.reserve(triangles.size());
            for (std::size_t index = 0; index < triangles.size(); ++index)
            {
                if (IsFinite(triangles[index]))
                {
                    triangleMap.emplace(index, triangles[index]);
                }
            }
            return triangleMap;
        }

        bool Encloses(const Sphere& volume, const Vector3& point)
        {
            return volume.center.distanceTo(point) <=
                   volume.radius + EnclosureTolerance(volume.center, volume.radius);
        }

        bool Encloses(const AxisAlignedBox& volume, const Vector3& point)
        {
            const float halfDiagonal = volume.DiagonalLength() / 2.0f;
            return WithinBox(volume, point, EnclosureTolerance(volume.Centroid(), halfDiagonal));
        }

        bool Encloses(const OrientedBox& volume, const Vector3& point)
        {
            const Vector3 local = volume.rotationInverse.MultVertex(point - volume.center);
            const float reach = volume.localBox.Centroid().norm() + volume.DiagonalLength() / 2.0f;
            return WithinBox(volume.localBox, local, EnclosureTolerance(volume.center, reach));
        }

        std::size_t OctantOf(const TrianglePlaneRelation xRelation, const TrianglePlaneRelation yRelation,
                             const TrianglePlaneRelation zRelation)
        {
            // A triangle in or across a plane takes the side with the clear
            // bit, the lowest slot it may use: +x, -y and +z.
            const std::size_t xBit = xRelation == TrianglePlaneRelation::NegativeSide ? 4u : 0u;
            const std::size_t yBit = yRelation == TrianglePlaneRelation::PositiveSide ? 2u : 0u;
            const std::size_t zBit = zRelation == TrianglePlaneRelation::NegativeSide ? 1u : 0u;
            return xBit | yBit | zBit;
        }
    }
}
