/*
 * Out-of-line Vector3 members: the shared constant vectors, the angle between two vectors, and
 * rotation about an axis. Each constant is a function-local static, built on the first call and
 * kept for the program's lifetime. rotate and rotateRadians take the angle first and pass it, in
 * radians, to rotateAround, which does the quaternion work.
 */
#include "Quarn/Math/Vector3.h"

#include "Quarn/Math/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace Quarn
{
    const Vector3& Vector3::ZeroVector()
    {
        static const Vector3 zero(0.0f, 0.0f, 0.0f);
        return zero;
    }

    const Vector3& Vector3::XAxis()
    {
        static const Vector3 xAxis(1.0f, 0.0f, 0.0f);
        return xAxis;
    }

    const Vector3& Vector3::YAxis()
    {
        static const Vector3 yAxis(0.0f, 1.0f, 0.0f);
        return yAxis;
    }

    const Vector3& Vector3::ZAxis()
    {
        static const Vector3 zAxis(0.0f, 0.0f, 1.0f);
        return zAxis;
    }

    const Vector3& Vector3::NegativeXAxis()
    {
        static const Vector3 negativeXAxis(-1.0f, 0.0f, 0.0f);
        return negativeXAxis;
    }

    const Vector3& Vector3::NegativeYAxis()
    {
        static const Vector3 negativeYAxis(0.0f, -1.0f, 0.0f);
        return negativeYAxis;
    }

    const Vector3& Vector3::NegativeZAxis()
    {
        static const Vector3 negativeZAxis(0.0f, 0.0f, -1.0f);
        return negativeZAxis;
    }

    const Vector3& Vector3::Diagonal()
    {
        static const Vector3 diagonal(1.0f, 1.0f, 1.0f);
        return diagonal;
    }

    const Vector3& Vector3::DiagonalNormalized()
    {
        // Computed in double, then narrowed: 1 / sqrt(3) is about 0.57735, whose square is about
        // 0.33333, so three of them sum to a norm of about 1.
        static const float component = static_cast<float>(1.0 / std::sqrt(3.0));
        static const Vector3 unitDiagonal(component, component, component);
        return unitDiagonal;
    }

    float Vector3::angleBetweenRadians(const Vector3& v) const
    {
        const float normProduct = norm() * v.norm();
        // Tolerant, not exact: norms 0.005 and 0.01 give a product of 0.00005, so the result is 0
        // although neither vector is zero.
        if (!FNotZero(normProduct))
        {
            return 0.0f;
        }
        // Rounding can push the cosine of (anti)parallel vectors just past
        // +-1, where acos has no value.
        const double cosine = std::clamp(static_cast<double>(dot(v)) / static_cast<double>(normProduct), -1.0, 1.0);
        return static_cast<float>(std::acos(cosine));
    }

    void Vector3::rotateAround(const Vector3& axis, const float angle)
    {
        const Quaternion rotation(axis, angle);
        // The vector goes in as a quaternion with scalar part 0; set keeps only the x, y, z of the
        // product and drops its scalar part.
        const Quaternion rotated = rotation * Quaternion(0.0f, x, y, z) * rotation.Reciprocal();
        set(rotated.x, rotated.y, rotated.z);
    }

    void Vector3::rotate(const float angle, const Vector3& axis)
    {
        // Degrees to radians, e.g. 90 becomes about 1.5708; note the argument order is the reverse
        // of rotateAround's.
        rotateAround(axis, angle * TO_RADIANS);
    }

    void Vector3::rotateRadians(const float angle, const Vector3& axis)
    {
        rotateAround(axis, angle);
    }
}
