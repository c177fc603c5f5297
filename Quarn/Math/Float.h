#pragma once

#include <cmath>
#include <type_traits>

/// The Quarn library. Math, Geometry and Collision make up the core
/// (Quarn::Core), which needs no graphics; Rendering and Simulation add
/// OpenGL drawing and GLFW windows (Quarn::Quarn).
namespace Quarn
{
    /// Absolute tolerance unit of float comparisons (0.0001): a length in the
    /// units of the coordinates, the same at every size (see
    /// Quarn/Geometry/GeometricTolerance.h for working at another scale).
    extern const float FLOAT_BASE_TOLERANCE;
    /// Absolute tolerance unit of double and long double comparisons (1e-7).
    extern const double DOUBLE_BASE_TOLERANCE;
    /// Tolerance factor used when a comparison names no other.
    extern const float DEFAULT_TOLERANCE;
    /// Tolerance factor that makes the tolerant predicates exact.
    extern const float NO_TOLERANCE;

    /// pi as a float.
    extern const float PI;
    /// Radians to degrees factor (180 / pi as a float).
    extern const float TO_DEGREES;
    /// Degrees to radians factor (pi / 180 as a float).
    extern const float TO_RADIANS;

    namespace Detail
    {
        // Keeps the second operand of a predicate out of template argument
        // deduction, so FGreaterThan(floatValue, 0) compares in float.
        template <typename T>
        struct NonDeduced
        {
            using Type = T;
        };

        template <typename T>
        using NonDeducedType = typename NonDeduced<T>::Type;
    }

    /// The absolute tolerance f x base, where base is FLOAT_BASE_TOLERANCE
    /// for float and DOUBLE_BASE_TOLERANCE for double and long double.
    template <typename T>
    [[nodiscard]] T EffectiveTolerance(const float factor)
    {
        static_assert(std::is_floating_point_v<T>, "tolerances are defined for float, double and long double");
        if constexpr (std::is_same_v<T, float>)
        {
            return factor * FLOAT_BASE_TOLERANCE;
        }
        else
        {
            return static_cast<T>(factor) * static_cast<T>(DOUBLE_BASE_TOLERANCE);
        }
    }

    /// |a - b| <= t: a difference of exactly t still counts as equal.
    template <typename T>
    [[nodiscard]] bool FEqual(const T a, const Detail::NonDeducedType<T> b, const float factor = DEFAULT_TOLERANCE)
    {
        return std::abs(a - b) <= EffectiveTolerance<T>(factor);
    }

    /// |a| <= t.
    template <typename T>
    [[nodiscard]] bool FIsZero(const T a, const float factor = DEFAULT_TOLERANCE)
    {
        return std::abs(a) <= EffectiveTolerance<T>(factor);
    }

    /// |a| > t.
    template <typename T>
    [[nodiscard]] bool FNotZero(const T a, const float factor = DEFAULT_TOLERANCE)
    {
        return std::abs(a) > EffectiveTolerance<T>(factor);
    }

    /// a < b - t (strict).
    template <typename T>
    [[nodiscard]] bool FLessThan(const T a, const Detail::NonDeducedType<T> b, const float factor = DEFAULT_TOLERANCE)
    {
        return a < b - EffectiveTolerance<T>(factor);
    }

    /// a > b + t (strict).
    template <typename T>
    [[nodiscard]] bool FGreaterThan(const T a, const Detail::NonDeducedType<T> b, const float factor = DEFAULT_TOLERANCE)
    {
        return a > b + EffectiveTolerance<T>(factor);
    }

    /// a < b, or a and b equal within t.
    template <typename T>
    [[nodiscard]] bool FLessOrEqual(const T a, const Detail::NonDeducedType<T> b, const float factor = DEFAULT_TOLERANCE)
    {
        return a < b || FEqual(a, b, factor);
    }

    /// a > b, or a and b equal within t.
    template <typename T>
    [[nodiscard]] bool FGreaterOrEqual(const T a, const Detail::NonDeducedType<T> b, const float factor = DEFAULT_TOLERANCE)
    {
        return a > b || FEqual(a, b, factor);
    }
}
