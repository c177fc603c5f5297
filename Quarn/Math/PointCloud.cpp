/*
 * Implements PointCloud's model-space positions, with a centroid that follows translations and a
 * bounding radius measured in world space. Translate and TranslateAndApplyTurn move the base
 * placement and shift the centroid by the same vector. ComputeCentroid sets the centroid from the
 * model-space positions. UpdateMaxDistanceToCenter then measures the transformed positions against
 * that centroid, so it belongs after ComputeCentroid and after any rotation or scaling. Clear
 * zeroes the centroid but leaves maxDistanceToCenter unchanged.
 */
#include "Quarn/Math/PointCloud.h"

#include "Quarn/Math/Float.h"

namespace Quarn
{
    PointCloud::PointCloud(const std::vector<Vector3>& positions)
        : positions(positions)
    {
    }

    void PointCloud::Translate(const Vector3& translation)
    {
        Moveable::Translate(translation);
        // The base class moves only the placement; the centroid is a separate stored point, so it
        // needs the same shift.
        centroid += translation;
    }

    void PointCloud::TranslateAndApplyTurn(const Vector3& translation, const Turn& turn)
    {
        Moveable::TranslateAndApplyTurn(translation, turn);
        centroid += translation;
    }

    const std::vector<Vector3>& PointCloud::GetPositions() const
    {
        return positions;
    }

    void PointCloud::AddPosition(const Vector3& position)
    {
        positions.push_back(position);
    }

    void PointCloud::AddPositions(const std::vector<Vector3>& newPositions)
    {
        for (const Vector3& position : newPositions)
        {
            AddPosition(position);
        }
    }

    void PointCloud::Clear()
    {
        positions.clear();
        // clear keeps the capacity. shrink_to_fit asks the library to release it, but the standard
        // lets the library ignore the request.
        positions.shrink_to_fit();
        centroid = Vector3::ZeroVector();
    }

    Vector3 PointCloud::ComputeCentroid(const std::vector<Vector3>& points)
    {
        // Summed in double: the sum of finite floats can pass the float
        // limit, their mean cannot.
        double sumX = 0.0;
        double sumY = 0.0;
        double sumZ = 0.0;
        for (const Vector3& point : points)
        {
            sumX += point.x;
            sumY += point.y;
            sumZ += point.z;
        }
        const auto count = static_cast<double>(points.size());
        return Vector3(static_cast<float>(sumX / count), static_cast<float>(sumY / count),
                       static_cast<float>(sumZ / count));
    }

    Vector3 PointCloud::ComputeCentroid()
    {
        centroid = ComputeCentroid(positions);
        return centroid;
    }

    void PointCloud::UpdateMaxDistanceToCenter()
    {
        maxDistanceToCenter = 0.0f;
        // Copied once, before the loop, so every position is mapped with the same matrix.
        const Transformation modelToWorld = CurrentModelTransformation();
        for (const Vector3& position : positions)
        {
            const float distance = (modelToWorld.MultVertex(position) - centroid).norm();
            // The comparison uses a tolerance. With a maximum of 2.0, a later 2.00005 is not kept,
            // so the result can fall short of the true largest distance by up to that tolerance.
            if (FGreaterThan(distance, maxDistanceToCenter))
            {
                maxDistanceToCenter = distance;
            }
        }
    }

    float PointCloud::GetMaxDistanceToCenter() const
    {
        return maxDistanceToCenter;
    }

    const Vector3& PointCloud::GetCentroid() const
    {
        return centroid;
    }

    std::vector<Vector3> PointCloud::GetTransformedPositions(const Transformation& transformation) const
    {
        std::vector<Vector3> transformed;
        transformed.reserve(positions.size());
        for (const Vector3& position : positions)
        {
            transformed.push_back(transformation.MultVertex(position));
        }
        return transformed;
    }

    std::vector<Vector3> PointCloud::GetTransformedPositions(const Transformation* transformation) const
    {
        return GetTransformedPositions(transformation != nullptr ? *transformation : CurrentModelTransformation());
    }
}
