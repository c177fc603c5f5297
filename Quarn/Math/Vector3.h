#pragma once

#include "Quarn/Math/Float.h"
#include "Quarn/Math/Vector2.h"

#include <cmath>
#include <type_traits>
#include <vector>

namespace Quarn
{
    /// A float vector in space: exactly three packed floats, so an array of
    /// Vector3 is an array of float triples. Equality is tolerant, the order
    /// is exact.
    class Vector3
    {
    public:
        /// Names one component; any value other than X and Y selects z.
        enum Coordinate
        {
            X = 0,
            Y = 1,
            Z = 2
        };

        /// @name Components
        ///@{

        /// Plain data with no invariant, x, y, z in memory.
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        ///@}

        /// The zero vector.
        Vector3() = default;
        /// Components as given; nothing normalises them.
        Vector3(float x, float y, float z);
        /// Takes elements 0, 1 and 2; the list must hold at least three,
        /// further elements are ignored.
        explicit Vector3(const std::vector<float>& components);
        /// From a braced list of more than 3 floats: the first 3 are taken,
        /// the rest ignored. A list of exactly 3 takes the component
        /// constructor; a shorter list does not compile.
        template <typename... Ignored,
                  typename = std::enable_if_t<(std::is_convertible_v<Ignored, float> && ...)>>
        Vector3(float x, float y, float z, float, Ignored...)
            : Vector3(x, y, z)
        {
        }
        /// (v.x, v.y, 0).
        Vector3(const Vector2& v);

        /// @name Copy
        ///@{

        /// Trivial, so Vector3 stays trivially copyable and an array of it can
        /// be handed on as raw floats.
        Vector3(const Vector3&) = default;
        Vector3& operator=(const Vector3&) = default;
        ///@}

        /// Sets x and y from v; z keeps its value.
        Vector3& operator=(const Vector2& v);

        /// Replaces all three components.
        void set(float x, float y, float z);

        /// @name Component access
        ///@{

        /// The component named by coordinate (anything but X and Y is z).
        [[nodiscard]] float& operator[](Coordinate coordinate);
        [[nodiscard]] float operator[](Coordinate coordinate) const;
        ///@}

        /// @name Constant vectors
        ///@{

        /// The origin and the six unit axis directions: shared objects for the
        /// program's lifetime, so a reference may be kept.
        [[nodiscard]] static const Vector3& ZeroVector();
        [[nodiscard]] static const Vector3& XAxis();
        [[nodiscard]] static const Vector3& YAxis();
        [[nodiscard]] static const Vector3& ZAxis();
        [[nodiscard]] static const Vector3& NegativeXAxis();
        [[nodiscard]] static const Vector3& NegativeYAxis();
        [[nodiscard]] static const Vector3& NegativeZAxis();
        ///@}

        /// (1, 1, 1).
        [[nodiscard]] static const Vector3& Diagonal();
        /// The unit diagonal: every component 1 / sqrt(3), norm 1.
        [[nodiscard]] static const Vector3& DiagonalNormalized();

        /// @name Lengths
        ///@{

        /// Euclidean: distanceTo is the norm of the difference; squaredNorm
        /// saves the square root where only an order of lengths is needed.
        [[nodiscard]] float distanceTo(const Vector3& v) const;
        [[nodiscard]] float norm() const;
        [[nodiscard]] float squaredNorm() const;
        ///@}

        /// This divided by its norm; the zero vector is returned unchanged
        /// (only an exactly zero norm is skipped).
        [[nodiscard]] Vector3 normVector() const;
        /// Divides by the norm; does nothing when the norm is exactly zero.
        void normalize();
        /// x v.x + y v.y + z v.z, of the vectors as they are: a length only
        /// when one of them is a unit vector.
        [[nodiscard]] float dot(const Vector3& v) const;
        /// Right-handed: XAxis x YAxis = ZAxis.
        [[nodiscard]] Vector3 cross(const Vector3& v) const;
        /// |dot| <= 0.0001.
        [[nodiscard]] bool isOrthogonalTo(const Vector3& v) const;
        /// In [0, pi]; 0 when the product of the norms is within 0.0001 of
        /// zero.
        [[nodiscard]] float angleBetweenRadians(const Vector3& v) const;
        /// angleBetweenRadians in degrees.
        [[nodiscard]] float angleBetweenDegrees(const Vector3& v) const;
        /// dot > 0, exactly (no tolerance, unlike Vector2).
        [[nodiscard]] bool goesTheSameWayAs(const Vector3& v) const;
        /// Parallel (cross product within tolerance of zero) and dot > 0.
        [[nodiscard]] bool goesExactlyTheSameWayAs(const Vector3& v) const;

        /// Turns this vector by angle radians about axis (normalised first),
        /// counter-clockwise seen from the tip of the axis: the vector part of
        /// q (0, v) q^-1 with q = Quaternion(axis, angle).
        void rotateAround(const Vector3& axis, float angle);
        /// rotateAround(axis, angle) with the angle in degrees.
        void rotate(float angle, const Vector3& axis);
        /// rotateAround(axis, angle) with the angle in radians.
        void rotateRadians(float angle, const Vector3& axis);

        /// Every component within factor x FLOAT_BASE_TOLERANCE of v's.
        [[nodiscard]] bool ApproximatelyEqualTo(const Vector3& v, float factor = DEFAULT_TOLERANCE) const;
        /// Every component exactly equal (a NaN is never equal).
        [[nodiscard]] bool PreciselyEqualTo(const Vector3& v) const;
        /// No component is NaN or infinite.
        [[nodiscard]] bool isFinite() const;
    };

    /// Tolerant: every component within 0.0001.
    [[nodiscard]] bool operator==(const Vector3& a, const Vector3& b);
    /// Not ==, so tolerant as well.
    [[nodiscard]] bool operator!=(const Vector3& a, const Vector3& b);
    /// Exact lexicographic order on (x, y, z), no tolerance; so a < b can
    /// hold while a == b. A NaN component compares false.
    [[nodiscard]] bool operator<(const Vector3& a, const Vector3& b);

    /// @name Arithmetic
    ///@{

    /// Component-wise. Nothing checks a divisor: dividing by zero gives
    /// infinities or NaN, as IEEE arithmetic does.
    Vector3& operator+=(Vector3& a, const Vector3& b);
    Vector3& operator-=(Vector3& a, const Vector3& b);
    Vector3& operator*=(Vector3& v, float factor);
    Vector3& operator/=(Vector3& v, float divisor);
    [[nodiscard]] Vector3 operator+(const Vector3& a, const Vector3& b);
    [[nodiscard]] Vector3 operator-(const Vector3& a, const Vector3& b);
    [[nodiscard]] Vector3 operator*(const Vector3& v, float factor);
    [[nodiscard]] Vector3 operator*(float factor, const Vector3& v);
    [[nodiscard]] Vector3 operator/(const Vector3& v, float divisor);
    [[nodiscard]] Vector3 operator-(const Vector3& v);
    ///@}

    inline Vector3::Vector3(const float x, const float y, const float z)
        : x(x), y(y), z(z)
    {
    }

    inline Vector3::Vector3(const std::vector<float>& components)
        : x(components[0]), y(components[1]), z(components[2])
    {
    }

    inline Vector3::Vector3(const Vector2& v)
        : x(v.x), y(v.y), z(0.0f)
    {
    }

    inline Vector3& Vector3::operator=(const Vector2& v)
    {
        x = v.x;
        y = v.y;
        return *this;
    }

    inline void Vector3::set(const float newX, const float newY, const float newZ)
    {
        x = newX;
        y = newY;
        z = newZ;
    }

    inline float& Vector3::operator[](const Coordinate coordinate)
    {
        switch (coordinate)
        {
        case X:
            return x;
        case Y:
            return y;
        default:
            return z;
        }
    }

    inline float Vector3::operator[](const Coordinate coordinate) const
    {
        switch (coordinate)
        {
        case X:
            return x;
        case Y:
            return y;
        default:
            return z;
        }
    }

    inline float Vector3::distanceTo(const Vector3& v) const
    {
        return (v - *this).norm();
    }

    inline float Vector3::norm() const
    {
        return std::sqrt(squaredNorm());
    }

    inline float Vector3::squaredNorm() const
    {
        return x * x + y * y + z * z;
    }

    inline Vector3 Vector3::normVector() const
    {
        Vector3 result = *this;
        result.normalize();
        return result;
    }

    inline void Vector3::normalize()
    {
        const float length = norm();
        if (length != 0.0f)
        {
            x /= length;
            y /= length;
            z /= length;
        }
    }

    inline bool Vector3::isFinite() const
    {
        return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
    }

    inline float Vector3::dot(const Vector3& v) const
    {
        return x * v.x + y * v.y + z * v.z;
    }

    inline Vector3 Vector3::cross(const Vector3& v) const
    {
        return Vector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }

    inline bool Vector3::isOrthogonalTo(const Vector3& v) const
    {
        return FIsZero(dot(v));
    }

    inline float Vector3::angleBetweenDegrees(const Vector3& v) const
    {
        return angleBetweenRadians(v) * TO_DEGREES;
    }

    inline bool Vector3::goesTheSameWayAs(const Vector3& v) const
    {
        return dot(v) > 0.0f;
    }

    inline bool Vector3::goesExactlyTheSameWayAs(const Vector3& v) const
    {
        return cross(v) == ZeroVector() && goesTheSameWayAs(v);
    }

    inline bool Vector3::ApproximatelyEqualTo(const Vector3& v, const float factor) const
    {
        return FEqual(x, v.x, factor) && FEqual(y, v.y, factor) && FEqual(z, v.z, factor);
    }

    inline bool Vector3::PreciselyEqualTo(const Vector3& v) const
    {
        return x == v.x && y == v.y && z == v.z;
    }

    inline bool operator==(const Vector3& a, const Vector3& b)
    {
        return a.ApproximatelyEqualTo(b);
    }

    inline bool operator!=(const Vector3& a, const Vector3& b)
    {
        return !(a == b);
    }

    inline bool operator<(const Vector3& a, const Vector3& b)
    {
        if (a.x != b.x)
        {
            return a.x < b.x;
        }
        if (a.y != b.y)
        {
            return a.y < b.y;
        }
        return a.z < b.z;
    }

    inline Vector3& operator+=(Vector3& a, const Vector3& b)
    {
        a.x += b.x;
        a.y += b.y;
        a.z += b.z;
        return a;
    }

    inline Vector3& operator-=(Vector3& a, const Vector3& b)
    {
        a.x -= b.x;
        a.y -= b.y;
        a.z -= b.z;
        return a;
    }

    inline Vector3& operator*=(Vector3& v, const float factor)
    {
        v.x *= factor;
        v.y *= factor;
        v.z *= factor;
        return v;
    }

    inline Vector3& operator/=(Vector3& v, const float divisor)
    {
        v.x /= divisor;
        v.y /= divisor;
        v.z /= divisor;
        return v;
    }

    inline Vector3 operator+(const Vector3& a, const Vector3& b)
    {
        return Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
    }

    inline Vector3 operator-(const Vector3& a, const Vector3& b)
    {
        return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
    }

    inline Vector3 operator*(const Vector3& v, const float factor)
    {
        return Vector3(v.x * factor, v.y * factor, v.z * factor);
    }

    inline Vector3 operator*(const float factor, const Vector3& v)
    {
        return v * factor;
    }

    inline Vector3 operator/(const Vector3& v, const float divisor)
    {
        return Vector3(v.x / divisor, v.y / divisor, v.z / divisor);
    }

    inline Vector3 operator-(const Vector3& v)
    {
        return Vector3(-v.x, -v.y, -v.z);
    }
}
