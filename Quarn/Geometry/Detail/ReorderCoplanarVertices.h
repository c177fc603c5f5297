#pragma once

#include "Quarn/Geometry/Polygon.h"
#include "Quarn/Math/Float.h"
#include "Quarn/Math/Vector2.h"
#include "Quarn/Math/Vector3.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace Quarn
{
    /// Puts coplanar points in angular order about their centroid, seen
    /// against normal: points[0] stays first, the rest follow by ascending
    /// angle for CounterClockwise and descending otherwise. Points at equal
    /// angles keep no particular order. Two points or fewer are left alone.
    /// toVector3 maps a const VectorType& to the Vector3 it stands for.
    template <typename VectorType, typename ToVector3>
    void ReorderCoplanarVertices(std::vector<VectorType>& points, const Vector3& normal, const PolygonWinding winding,
                                 const ToVector3& toVector3)
    {
        if (points.size() <= 2)
        {
            return;
        }
        Vector3 centroid;
        for (const VectorType& point : points)
        {
            centroid += toVector3(point);
        }
        centroid /= static_cast<float>(points.size());
        // In-plane reference axes: d towards the first point, e a quarter
        // turn further about the normal.
        const Vector3 d = (toVector3(points[0]) - centroid).normVector();
        Vector3 e = d;
        e.rotateAround(normal, 0.5f * PI);

        std::vector<std::pair<float, VectorType>> byAngle;
        byAngle.reserve(points.size() - 1);
        for (std::size_t index = 1; index < points.size(); ++index)
        {
            const Vector3 offset = toVector3(points[index]) - centroid;
            byAngle.emplace_back(Vector2::AngleWithXAxisRadians(offset.dot(d), offset.dot(e)), points[index]);
        }
        const bool ascending = winding == PolygonWinding::CounterClockwise;
        // Stable, so that points at one angle keep their order with every
        // standard library.
        std::stable_sort(byAngle.begin(), byAngle.end(),
                         [ascending](const std::pair<float, VectorType>& a, const std::pair<float, VectorType>& b) {
                             return ascending ? a.first < b.first : a.first > b.first;
                         });
        for (std::size_t index = 1; index < points.size(); ++index)
        {
            points[index] = byAngle[index - 1].second;
        }
    }
}
