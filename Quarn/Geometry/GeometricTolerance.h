#pragma once

#include "Quarn/Math/Float.h"
#include "Quarn/Math/Vector3.h"

namespace Quarn
{
    // Cross products of unnormalised vectors grow with the size of the shapes
    // they come from, so the tests below divide those sizes out: a tolerance
    // is a distance (t x FLOAT_BASE_TOLERANCE) or the sine of an angle, and an
    // answer does not change when a whole configuration is scaled, turned or
    // moved. For unit vectors they are the plain per-component tests.

    /// offset lies within t x FLOAT_BASE_TOLERANCE of the line through the
    /// origin along direction: each component of direction x offset is
    /// within that distance times |direction|. A zero direction accepts every
    /// offset.
    template <typename VectorType>
    [[nodiscard]] bool LiesAlong(const VectorType& direction, const VectorType& offset,
                                 const float t = DEFAULT_TOLERANCE)
    {
        return direction.cross(offset).ApproximatelyEqualTo(Vector3::ZeroVector(), t * direction.norm());
    }

    /// The sine of the angle between a and b is within t x
    /// FLOAT_BASE_TOLERANCE (per component of a x b / (|a| |b|)): parallel or
    /// opposite. A zero vector is parallel to everything.
    template <typename VectorType>
    [[nodiscard]] bool AreParallel(const VectorType& a, const VectorType& b, const float t = DEFAULT_TOLERANCE)
    {
        return a.cross(b).ApproximatelyEqualTo(Vector3::ZeroVector(), t * a.norm() * b.norm());
    }
}
