#pragma once

#include "Quarn/Math/Vector3.h"

namespace Quarn::Detail
{
    // A point or direction in double precision, for geometric kernels that
    // take float input and must not lose it to rounding: the difference of
    // two floats of similar size is exact in double, and so is the product
    // of two such differences.
    struct DoubleVector3
    {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;

        DoubleVector3() = default;
        constexpr DoubleVector3(const double xValue, const double yValue, const double zValue)
            : x(xValue), y(yValue), z(zValue)
        {
        }
        explicit DoubleVector3(const Vector3& v) : x(v.x), y(v.y), z(v.z) {}

        [[nodiscard]] Vector3 ToFloat() const
        {
            return Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        }
    };

    inline DoubleVector3 operator+(const DoubleVector3& a, const DoubleVector3& b)
    {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }

    inline DoubleVector3 operator-(const DoubleVector3& a, const DoubleVector3& b)
    {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }

    inline DoubleVector3 operator*(const double factor, const DoubleVector3& a)
    {
        return {factor * a.x, factor * a.y, factor * a.z};
    }

    inline double Dot(const DoubleVector3& a, const DoubleVector3& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }

    inline DoubleVector3 Cross(const DoubleVector3& a, const DoubleVector3& b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }

    inline double SquaredNorm(const DoubleVector3& a)
    {
        return Dot(a, a);
    }
}
