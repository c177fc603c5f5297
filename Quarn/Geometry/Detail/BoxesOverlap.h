#pragma once

#include "Quarn/Math/Vector3.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace Quarn::Detail
{
    /// Separating-axis test of two boxes, the fifteen axes of Gottschalk,
    /// Lin and Manocha's OBBTree: the three face normals of each box and the
    /// nine cross products of their edges, in that order, stopping at the
    /// first that separates. offset runs from the first box's centre to the
    /// second's; axes are each box's unit axes, radii its reach along them
    /// (half its size for the boxes themselves). Cross-product axes are left
    /// unnormalised, which scales both sides of each comparison alike.
    /// Every sum of radii is formed in Sum (float, or double for an answer
    /// that does not depend on the order of the terms' rounding) and
    /// compared in float. parallelSlack is added to every |a_i . b_j|: a
    /// small one keeps nearly parallel edges from producing a false
    /// separation out of rounding.
    template <typename Sum>
    [[nodiscard]] bool BoxesOverlap(const Vector3& offset, const std::array<Vector3, 3>& axes, const Vector3& radii,
                                    const std::array<Vector3, 3>& otherAxes, const Vector3& otherRadii,
                                    const Sum parallelSlack)
    {
        float c[3][3];
        Sum absC[3][3];
        for (std::size_t i = 0; i < 3; ++i)
        {
            for (std::size_t j = 0; j < 3; ++j)
            {
                c[i][j] = axes[i].dot(otherAxes[j]);
                absC[i][j] = std::fabs(static_cast<Sum>(c[i][j])) + parallelSlack;
            }
        }
        const float t[3] = {offset.dot(axes[0]), offset.dot(axes[1]), offset.dot(axes[2])};
        const Sum a[3] = {radii.x, radii.y, radii.z};
        const Sum b[3] = {otherRadii.x, otherRadii.y, otherRadii.z};
        for (std::size_t i = 0; i < 3; ++i)
        {
            const Sum radius = a[i] + b[0] * absC[i][0] + b[1] * absC[i][1] + b[2] * absC[i][2];
            if (std::fabs(t[i]) > static_cast<float>(radius))
            {
                return false;
            }
        }
        for (std::size_t j = 0; j < 3; ++j)
        {
            const float along = t[0] * c[0][j] + t[1] * c[1][j] + t[2] * c[2][j];
            const Sum radius = b[j] + a[0] * absC[0][j] + a[1] * absC[1][j] + a[2] * absC[2][j];
            if (std::fabs(along) > static_cast<float>(radius))
            {
                return false;
            }
        }
        for (std::size_t i = 0; i < 3; ++i)
        {
            const std::size_t i1 = (i + 1) % 3;
            const std::size_t i2 = (i + 2) % 3;
            for (std::size_t j = 0; j < 3; ++j)
            {
                const std::size_t j1 = (j + 1) % 3;
                const std::size_t j2 = (j + 2) % 3;
                const float along = t[i2] * c[i1][j] - t[i1] * c[i2][j];
                const Sum radius =
                    a[i1] * absC[i2][j] + a[i2] * absC[i1][j] + b[j1] * absC[i][j2] + b[j2] * absC[i][j1];
                if (std::fabs(along) > static_cast<float>(radius))
                {
                    return false;
                }
            }
        }
        return true;
    }
}
