#pragma once

#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

namespace Quarn
{
    /// w + xi + yj + zk, scalar part first. Nothing guards against the zero
    /// quaternion: dividing by its norm follows IEEE arithmetic.
    class Quaternion
    {
    public:
        float w;
        float x;
        float y;
        float z;

        Quaternion(float w, float x, float y, float z);
        /// The rotation by angle (radians, counter-clockwise seen from the tip
        /// of the axis) about the normalised axis: (cos(angle/2),
        /// sin(angle/2) axis). A zero axis stays zero.
        Quaternion(const Vector3& axis, float angle);

        Quaternion& operator+=(const Quaternion& q);
        Quaternion& operator*=(float factor);

        /// (w, -x, -y, -z).
        [[nodiscard]] Quaternion Conjugate() const;
        [[nodiscard]] float Norm() const;
        /// Conjugate() / Norm()^2.
        [[nodiscard]] Quaternion Reciprocal() const;
        [[nodiscard]] Quaternion NormalizedQuaternion() const;
        void Normalize();
        /// The rotation matrix of the normalised quaternion.
        [[nodiscard]] Transformation ToTransformation() const;
    };

    [[nodiscard]] Quaternion operator+(const Quaternion& a, const Quaternion& b);
    [[nodiscard]] Quaternion operator*(const Quaternion& q, float factor);
    [[nodiscard]] Quaternion operator*(float factor, const Quaternion& q);
    [[nodiscard]] Quaternion operator/(const Quaternion& q, float divisor);
    /// Hamilton product.
    [[nodiscard]] Quaternion operator*(const Quaternion& a, const Quaternion& b);
}
