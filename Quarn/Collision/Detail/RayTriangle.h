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
    enum class QuickVerdict
    {
        Miss,
        Hit,
        Unsure
    };

    // A quick verdict on the ray origin + t direction (direction of unit
    // length), t in [0, maxDistance], and the triangle of these corners,
    // proven with every rounding counted: Miss when RayHitsTriangle finds no
    // hit, Hit with the distance RayHitsTriangle finds, to the last bit, and
    // Unsure when neither is proven (a ray near an edge, along the plane or
    // from far away).
    [[nodiscard]] QuickVerdict QuickRayTriangle(const DoubleVector3& origin, const DoubleVector3& direction,
                                                double maxDistance, const Vector3* corners, double& distance);

    [[nodiscard]] bool RayHitsTriangle(const DoubleVector3& origin, const DoubleVector3& direction, double maxDistance,
                                       const Vector3* corners, double& distance);
}
