#pragma once

// An exact oracle for the triangle-triangle test: CGAL's exact kernel on the
// float corners as given. A triangle whose corners are collinear is the
// segment they span, one whose corners coincide is that point.

#include "Quarn/Math/Vector3.h"

#include <array>

namespace Quarn::Testing::Exact
{
    using Corners = std::array<Vector3, 3>;

    /// Where the exact distance between two triangles lies against the
    /// library's tolerance band.
    enum class Band
    {
        /// At most half the tolerance: the pair must touch.
        MustTouch,
        /// Between half and twice the tolerance: either answer is right.
        Either,
        /// More than twice the tolerance: the pair must not touch.
        MustNotTouch
    };

    [[nodiscard]] Band ClassifyPair(const Corners& first, const Corners& second);

    /// The exact distance between the triangles, rounded to double.
    [[nodiscard]] double Distance(const Corners& first, const Corners& second);

    /// The exact distance from point to the triangle, rounded to double.
    [[nodiscard]] double PointDistance(const Vector3& point, const Corners& triangle);
}
