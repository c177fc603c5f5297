/*
 * Float quaternion arithmetic: component-wise sum and scaling, the Hamilton product, conjugate,
 * reciprocal and normalization, and conversion to a rotation matrix. The axis-angle constructor
 * builds the unit quaternion (cos(angle/2), axis·sin(angle/2)). Reciprocal, Normalize and
 * NormalizedQuaternion divide by the norm, so a zero quaternion gives non-finite components.
 */
#include "Quarn/Math/Quaternion.h"

#include <cmath>

namespace Quarn
{
    Quaternion::Quaternion(const float w, const float x, const float y, const float z)
        : w(w), x(x), y(y), z(z)
    {
    }

    Quaternion::Quaternion(const Vector3& axis, const float angle)
    {
        // The axis is normalized first, so its length does not matter. For example, axis (0,0,2)
        // with angle π gives w ≈ 0 and z ≈ 1.
        const Vector3 unitAxis = axis.normVector();
        // The halving happens in float; only sine and cosine are evaluated in double, then rounded
        // back per component.
        const double halfAngle = static_cast<double>(angle / 2.0f);
        const double sine = std::sin(halfAngle);
        w = static_cast<float>(std::cos(halfAngle));
        x = static_cast<float>(unitAxis.x * sine);
        y = static_cast<float>(unitAxis.y * sine);
        z = static_cast<float>(unitAxis.z * sine);
    }

    Quaternion& Quaternion::operator+=(const Quaternion& q)
    {
        w += q.w;
        x += q.x;
        y += q.y;
        z += q.z;
        return *this;
    }

    Quaternion& Quaternion::operator*=(const float factor)
    {
        w *= factor;
        x *= factor;
        y *= factor;
        z *= factor;
        return *this;
    }

    Quaternion Quaternion::Conjugate() const
    {
        return Quaternion(w, -x, -y, -z);
    }

    float Quaternion::Norm() const
    {
        return std::sqrt(w * w + x * x + y * y + z * z);
    }

    Quaternion Quaternion::Reciprocal() const
    {
        const float norm = Norm();
        // For example, q = (2,0,0,0) has norm 2, so its reciprocal is (0.5,0,0,0). For a unit
        // quaternion the reciprocal equals the conjugate.
        return Conjugate() / (norm * norm);
    }

    Quaternion Quaternion::NormalizedQuaternion() const
    {
        return *this * (1.0f / Norm());
    }

    void Quaternion::Normalize()
    {
        *this *= 1.0f / Norm();
    }

    Transformation Quaternion::ToTransformation() const
    {
        // Normalizing first means a non-unit quaternion still yields a rotation. For a turn θ
        // about z, w = cos(θ/2) and z = sin(θ/2), so 1 - 2z² = cos θ and -2zw = -sin θ.
        const Quaternion q = NormalizedQuaternion();
        return Transformation(1.0f - 2.0f * q.y * q.y - 2.0f * q.z * q.z, 2.0f * q.x * q.y - 2.0f * q.z * q.w,
                              2.0f * q.x * q.z + 2.0f * q.y * q.w, 0.0f,
                              2.0f * q.x * q.y + 2.0f * q.z * q.w, 1.0f - 2.0f * q.x * q.x - 2.0f * q.z * q.z,
                              2.0f * q.y * q.z - 2.0f * q.x * q.w, 0.0f,
                              2.0f * q.x * q.z - 2.0f * q.y * q.w, 2.0f * q.y * q.z + 2.0f * q.x * q.w,
                              1.0f - 2.0f * q.x * q.x - 2.0f * q.y * q.y, 0.0f,
                              0.0f, 0.0f, 0.0f, 1.0f);
    }

    Quaternion operator+(const Quaternion& a, const Quaternion& b)
    {
        Quaternion sum = a;
        return sum += b;
    }

    Quaternion operator*(const Quaternion& q, const float factor)
    {
        Quaternion product = q;
        return product *= factor;
    }

    Quaternion operator*(const float factor, const Quaternion& q)
    {
        return q * factor;
    }

    Quaternion operator/(const Quaternion& q, const float divisor)
    {
        return Quaternion(q.w / divisor, q.x / divisor, q.y / divisor, q.z / divisor);
    }

    Quaternion operator*(const Quaternion& a, const Quaternion& b)
    {
        // The product does not commute. a = (0,1,0,0) times b = (0,0,1,0) gives (0,0,0,1), while b
        // times a gives (0,0,0,-1).
        return Quaternion(a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
                          a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w);
    }
}
