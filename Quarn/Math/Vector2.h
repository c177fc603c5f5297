#pragma once

#include "Quarn/Math/Float.h"

#include <type_traits>
#include <vector>

namespace Quarn
{
    class Vector3;

    /// A float vector in the plane. Equality is tolerant, there is no order
    /// (sort 2-D points through Vector3, whose order is exact).
    class Vector2
    {
    public:
        /// @name Components
        ///@{

        /// Plain data with no invariant, x then y in memory.
        float x = 0.0f;
        float y = 0.0f;
        ///@}

        /// The zero vector.
        Vector2() = default;
        /// Components as given; nothing normalises them.
        Vector2(float x, float y);
        /// Takes elements 0 and 1; the list must hold at least two, further
        /// elements are ignored.
        explicit Vector2(const std::vector<float>& components);
        /// From a braced list of more than 2 floats: the first 2 are taken,
        /// the rest ignored. A list of exactly 2 takes the component
        /// constructor; a shorter list does not compile.
        template <typename... Ignored,
                  typename = std::enable_if_t<(std::is_convertible_v<Ignored, float> && ...)>>
        Vector2(float x, float y, float, Ignored...)
            : Vector2(x, y)
        {
        }

        /// Replaces both components.
        void set(float x, float y);

        /// @name Constant vectors
        ///@{

        /// (0, 0) and the unit x axis (1, 0): shared objects for the
        /// program's lifetime, so a reference may be kept.
        [[nodiscard]] static const Vector2& ZeroVector();
        [[nodiscard]] static const Vector2& XAxis();
        ///@}

        /// @name Lengths
        ///@{

        /// Euclidean: distanceTo is the norm of the difference; squaredNorm
        /// saves the square root where only an order of lengths is needed.
        [[nodiscard]] float distanceTo(const Vector2& v) const;
        [[nodiscard]] float norm() const;
        [[nodiscard]] float squaredNorm() const;
        ///@}

        /// This divided by its norm; the zero vector is returned unchanged
        /// (only an exactly zero norm is skipped).
        [[nodiscard]] Vector2 normVector() const;
        /// Divides by the norm; does nothing when the norm is exactly zero.
        void normalize();
        /// x v.x + y v.y, of the vectors as they are: a length only when one
        /// of them is a unit vector.
        [[nodiscard]] float dot(const Vector2& v) const;
        /// (0, 0, x v.y - y v.x). Needs Vector3.h where the result is used.
        [[nodiscard]] Vector3 cross(const Vector2& v) const;
        /// |dot| <= 0.0001.
        [[nodiscard]] bool isOrthogonalTo(const Vector2& v) const;
        /// In [0, pi]; 0 when the product of the norms is within 0.0001 of
        /// zero.
        [[nodiscard]] float angleBetweenRadians(const Vector2& v) const;
        /// angleBetweenRadians in degrees.
        [[nodiscard]] float angleBetweenDegrees(const Vector2& v) const;
        /// dot > 0.0001 (tolerant, unlike Vector3).
        [[nodiscard]] bool goesTheSameWayAs(const Vector2& v) const;
        /// Parallel (cross product within tolerance of zero) and dot > 0.0001.
        [[nodiscard]] bool goesExactlyTheSameWayAs(const Vector2& v) const;
        /// Counter-clockwise angle from the +x axis in radians, in [0, 2 pi);
        /// components within 0.0001 of zero count as lying on an axis, and a
        /// vector within 0.0001 of the origin gives 0.
        [[nodiscard]] float AngleWithXAxisRadians() const;
        /// AngleWithXAxisRadians of the vector (x, y).
        [[nodiscard]] static float AngleWithXAxisRadians(float x, float y);

        /// Every component within factor x FLOAT_BASE_TOLERANCE of v's.
        [[nodiscard]] bool ApproximatelyEqualTo(const Vector2& v, float factor = DEFAULT_TOLERANCE) const;
        /// Every component exactly equal (a NaN is never equal).
        [[nodiscard]] bool PreciselyEqualTo(const Vector2& v) const;
    };

    /// Tolerant: every component within 0.0001.
    [[nodiscard]] bool operator==(const Vector2& a, const Vector2& b);
    /// Not ==, so tolerant as well.
    [[nodiscard]] bool operator!=(const Vector2& a, const Vector2& b);

    /// @name Arithmetic
    ///@{

    /// Component-wise. Nothing checks a divisor: dividing by zero gives
    /// infinities or NaN, as IEEE arithmetic does.
    Vector2& operator+=(Vector2& a, const Vector2& b);
    Vector2& operator-=(Vector2& a, const Vector2& b);
    Vector2& operator*=(Vector2& v, float factor);
    Vector2& operator/=(Vector2& v, float divisor);
    [[nodiscard]] Vector2 operator+(const Vector2& a, const Vector2& b);
    [[nodiscard]] Vector2 operator-(const Vector2& a, const Vector2& b);
    [[nodiscard]] Vector2 operator*(const Vector2& v, float factor);
    [[nodiscard]] Vector2 operator*(float factor, const Vector2& v);
    [[nodiscard]] Vector2 operator/(const Vector2& v, float divisor);
    [[nodiscard]] Vector2 operator-(const Vector2& v);
    ///@}

    inline Vector2::Vector2(const float x, const float y)
        : x(x), y(y)
    {
    }

    inline Vector2::Vector2(const std::vector<float>& components)
        : x(components[0]), y(components[1])
    {
    }

    inline void Vector2::set(const float newX, const float newY)
    {
        x = newX;
        y = newY;
    }

    inline float Vector2::distanceTo(const Vector2& v) const
    {
        return (v - *this).norm();
    }

    inline float Vector2::norm() const
    {
        return std::sqrt(squaredNorm());
    }

    inline float Vector2::squaredNorm() const
    {
        return x * x + y * y;
    }

    inline Vector2 Vector2::normVector() const
    {
        Vector2 result = *this;
        result.normalize();
        return result;
    }

    inline void Vector2::normalize()
    {
        const float length = norm();
        if (length != 0.0f)
        {
            x /= length;
            y /= length;
        }
    }

    inline float Vector2::dot(const Vector2& v) const
    {
        return x * v.x + y * v.y;
    }

    inline bool Vector2::isOrthogonalTo(const Vector2& v) const
    {
        return FIsZero(dot(v));
    }

    inline float Vector2::angleBetweenDegrees(const Vector2& v) const
    {
        return angleBetweenRadians(v) * TO_DEGREES;
    }

    inline bool Vector2::goesTheSameWayAs(const Vector2& v) const
    {
        return FGreaterThan(dot(v), 0.0f);
    }

    inline float Vector2::AngleWithXAxisRadians() const
    {
        return AngleWithXAxisRadians(x, y);
    }

    inline bool Vector2::ApproximatelyEqualTo(const Vector2& v, const float factor) const
    {
        return FEqual(x, v.x, factor) && FEqual(y, v.y, factor);
    }

    inline bool Vector2::PreciselyEqualTo(const Vector2& v) const
    {
        return x == v.x && y == v.y;
    }

    inline bool operator==(const Vector2& a, const Vector2& b)
    {
        return a.ApproximatelyEqualTo(b);
    }

    inline bool operator!=(const Vector2& a, const Vector2& b)
    {
        return !(a == b);
    }

    inline Vector2& operator+=(Vector2& a, const Vector2& b)
    {
        a.x += b.x;
        a.y += b.y;
        return a;
    }

    inline Vector2& operator-=(Vector2& a, const Vector2& b)
    {
        a.x -= b.x;
        a.y -= b.y;
        return a;
    }

    inline Vector2& operator*=(Vector2& v, const float factor)
    {
        v.x *= factor;
        v.y *= factor;
        return v;
    }

    inline Vector2& operator/=(Vector2& v, const float divisor)
    {
        v.x /= divisor;
        v.y /= divisor;
        return v;
    }

    inline Vector2 operator+(const Vector2& a, const Vector2& b)
    {
        return Vector2(a.x + b.x, a.y + b.y);
    }

    inline Vector2 operator-(const Vector2& a, const Vector2& b)
    {
        return Vector2(a.x - b.x, a.y - b.y);
    }

    inline Vector2 operator*(const Vector2& v, const float factor)
    {
        return Vector2(v.x * factor, v.y * factor);
    }

    inline Vector2 operator*(const float factor, const Vector2& v)
    {
        return v * factor;
    }

    inline Vector2 operator/(const Vector2& v, const float divisor)
    {
        return Vector2(v.x / divisor, v.y / divisor);
    }

    inline Vector2 operator-(const Vector2& v)
    {
        return Vector2(-v.x, -v.y);
    }
}
