#pragma once

#include "Quarn/Geometry/AxisAlignedBox.h"
#include "Quarn/Geometry/OrientedBox.h"
#include "Quarn/Geometry/Sphere.h"
#include "Quarn/Math/Vector3.h"

namespace Quarn::Detail
{
    /// @name Enclosure
    /// Whether the volume holds point, within FLOAT_BASE_TOLERANCE times the
    /// volume's reach (the distance of its centre from the origin plus its
    /// radius or half diagonal, at least 1): the volumes are fitted in float,
    /// whose rounding grows with the coordinates. The hierarchy's Validate
    /// holds every volume to it.
    ///@{
    [[nodiscard]] bool Encloses(const Sphere& volume, const Vector3& point);
    [[nodiscard]] bool Encloses(const AxisAlignedBox& volume, const Vector3& point);
    [[nodiscard]] bool Encloses(const OrientedBox& volume, const Vector3& point);
    ///@}
}
