#pragma once

#include "Quarn/Geometry/Detail/DoubleVector3.h"
#include "Quarn/Math/Vector3.h"

namespace Quarn::Detail
{
    // Whether the ray origin + t direction (direction of unit length), t in
    // [0, maxDistance], hits the triangle of these three corners by the rule
    // of MeshRayCast.h, and if so at which t: where it crosses the
    // triangle's plane when that point lies within FLOAT_BASE_TOLERANCE of the
    // triangle, otherwise the first point of the ray within it.
    // Whether the line of the ray origin + t direction (any length) passes
    // the triangle of these corners farther than the tolerance (with a
    // hundredth more), proven cheaply: seen along the ray, its origin lies
    // outside an edge of the triangle by that much, counting every rounding
    // of the test. Then RayHitsTriangle finds no hit; false proves nothing.
    [[nodiscard]] bool LineClearOfTriangle(const DoubleVector3& origin, const DoubleVector3& direction,
                                           const Vector3* corners);

    [[nodiscard]] bool RayHitsTriangle(const DoubleVector3& origin, const DoubleVector3& direction, double maxDistance,
                                       const Vector3* corners, double& distance);
}
