#pragma once

#include "Quarn/Geometry/Polygon.h"
#include "Quarn/Math/Float.h"
#include "Quarn/Math/Vector2.h"
#include "Quarn/Math/Vector3.h"

#include <array>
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
    /// Allocates nothing for up to 17 points.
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

        // The few corners of a triangle pair's contact sort in a buffer
        // inside the call, so that contacts allocate nothing; more go to
        // the heap.
        using Entry = std::pair<float, VectorType>;
        constexpr std::size_t INLINE_ENTRIES = 16;
        std::array<Entry, INLINE_ENTRIES> inlineEntries;
        std::vector<Entry> heapEntries;
        const std::size_t count = points.size() - 1;
        if (count > INLINE_ENTRIES)
        {
            heapEntries.resize(count);
        }
        Entry* byAngle = count > INLINE_ENTRIES ? heapEntries.data() : inlineEntries.data();
        for (std::size_t index = 1; index < points.size(); ++index)
        {
            const Vector3 offset = toVector3(points[index]) - centroid;
            byAngle[index - 1] = {Vector2::AngleWithXAxisRadians(offset.dot(d), offset.dot(e)), points[index]};
        }
        const bool ascending = winding == PolygonWinding::CounterClockwise;
        // An insertion sort: stable, so that points at one angle keep their
        // order with every standard library, and quick on a handful.
        for (std::size_t index = 1; index < count; ++index)
        {
            const Entry entry = byAngle[index];
            std::size_t slot = index;
            while (slot > 0 && (ascending ? entry.first < byAngle[slot - 1].first : entry.first > byAngle[slot - 1].first))
            {
                byAngle[slot] = byAngle[slot - 1];
                --slot;
            }
            byAngle[slot] = entry;
        }
        for (std::size_t index = 1; index < points.size(); ++index)
        {
            points[index] = byAngle[index - 1].second;
        }
    }
}
