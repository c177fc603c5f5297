#pragma once

#include "Quarn/Math/Float.h"
#include "Quarn/Math/Vector3.h"

namespace Quarn
{
    // The geometric tolerance is an absolute length: t x FLOAT_BASE_TOLERANCE
    // (0.0001 for t = 1) in the units of the coordinates, whatever the size
    // of the shapes. Cross products of unnormalised vectors grow with the
    // size of the shapes they come from, so the tests below divide those
    // sizes out and compare a distance with that length, or the sine of an
    // angle with t x FLOAT_BASE_TOLERANCE. Their answers do not change when a
    // configuration is turned or moved (up to rounding), and the angle tests
    // not when it is scaled. The distance tests do change with scale: the
    // same 0.0001 is a larger share of a smaller configuration, so shapes a
    // millionth of a unit across touch even when they lie more than their own
    // size apart, and shapes a million units across must meet to within a
    // ten-thousandth of a unit, finer than floats resolve there. For unit
    // vectors the tests are the plain per-component ones.
    //
    // To work at another scale, scale the coordinates into the range where
    // 0.0001 is the wanted tolerance before they reach the library: for a
    // wanted tolerance w, multiply every coordinate and translation by
    // 0.0001 / w, and divide the lengths and points of the answers by the
    // same factor. Keep the scaled coordinates within a few hundred units of
    // the origin, where floats are spaced finer than 0.0001 (they are 6e-5
    // apart at 512).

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
