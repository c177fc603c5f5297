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
        /// @name Components
        ///@{

        /// Scalar part w, vector part (x, y, z). Nothing keeps the norm at 1:
        /// only a unit quaternion is a rotation.
        float w;
        float x;
        float y;
        float z;
        ///@}

        /// Components as given, not normalised.
        Quaternion(float w, float x, float y, float z);
        /// The rotation by angle (radians, counter-clockwise seen from the tip
        /// of the axis) about the normalised axis: (cos(angle/2),
        /// sin(angle/2) axis). A zero axis stays zero.
        Quaternion(const Vector3& axis, float angle);

        /// @name Compound arithmetic
        ///@{

        /// Component-wise, as on a vector of four floats.
        Quaternion& operator+=(const Quaternion& q);
        Quaternion& operator*=(float factor);
        ///@}

        /// (w, -x, -y, -z).
        [[nodiscard]] Quaternion Conjugate() const;
        /// sqrt(w^2 + x^2 + y^2 + z^2).
        [[nodiscard]] float Norm() const;
        /// Conjugate() / Norm()^2.
        [[nodiscard]] Quaternion Reciprocal() const;

        /// @name Normalisation
        ///@{

        /// Multiplies by 1 / Norm(): a copy or in place. The zero quaternion
        /// gets NaN components.
        [[nodiscard]] Quaternion NormalizedQuaternion() const;
        void Normalize();
        ///@}

        /// The rotation matrix of the normalised quaternion.
        [[nodiscard]] Transformation ToTransformation() const;
    };

    /// @name Arithmetic
    ///@{

    /// Component-wise, as on a vector of four floats; nothing checks a
    /// divisor.
    [[nodiscard]] Quaternion operator+(const Quaternion& a, const Quaternion& b);
    [[nodiscard]] Quaternion operator*(const Quaternion& q, float factor);
    [[nodiscard]] Quaternion operator*(float factor, const Quaternion& q);
    [[nodiscard]] Quaternion operator/(const Quaternion& q, float divisor);
    ///@}

    /// Hamilton product.
    [[nodiscard]] Quaternion operator*(const Quaternion& a, const Quaternion& b);
}
