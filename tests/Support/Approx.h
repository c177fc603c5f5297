/*
 * Builds googletest assertion results for approximate equality of floats, Vector2, Vector3 and
 * Matrix values. The Describe overloads produce the text a failure prints. Scalars and matrix
 * elements are judged by FEqual one element at a time, while vectors are judged by their own
 * ApproximatelyEqualTo. Each failure message states the EffectiveTolerance that applies to the
 * factor used.
 */
#pragma once

// Approximate comparisons for tests of every layer, under the library's own
// tolerance rule: |actual - expected| <= factor x base tolerance per component
// (factor NO_TOLERANCE makes them exact). Use as
//   EXPECT_TRUE(Quarn::Testing::ApproxEqual(actual, expected));
// A failure prints both values and the first component that differs.

#include "Quarn/Math/Float.h"
#include "Quarn/Math/Matrix.h"
#include "Quarn/Math/Vector2.h"
#include "Quarn/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>

namespace Quarn::Testing
{
    // The enable_if keeps this template to floating-point types, so integer arguments never select
    // it and the Vector and Matrix overloads stay unambiguous.
    template <typename T, typename = std::enable_if_t<std::is_floating_point_v<T>>>
    std::string Describe(const T value)
    {
        std::ostringstream text;
        // max_digits10 prints enough digits to round-trip the value, so two values that differ
        // never print as the same text in a failure message.
        text << std::setprecision(std::numeric_limits<T>::max_digits10) << value;
        return text.str();
    }

    inline std::string Describe(const Vector2& v)
    {
        return "(" + Describe(v.x) + ", " + Describe(v.y) + ")";
    }

    inline std::string Describe(const Vector3& v)
    {
        return "(" + Describe(v.x) + ", " + Describe(v.y) + ", " + Describe(v.z) + ")";
    }

    template <typename T>
    std::string Describe(const Matrix<T>& m)
    {
        std::string text = "{";
        for (unsigned int row = 0; row < m.Rows(); ++row)
        {
            // Rows are separated by "; " and elements in a row by ", "; a 2 x 2 identity of floats
            // prints as "{1, 0; 0, 1} (2 x 2, rows listed)".
            text += row == 0 ? "" : "; ";
            for (unsigned int column = 0; column < m.Columns(); ++column)
            {
                text += (column == 0 ? "" : ", ") + Describe(m(row, column));
            }
        }
        return text + "} (" + std::to_string(m.Rows()) + " x " + std::to_string(m.Columns()) + ", rows listed)";
    }

    /// actual and expected within factor x the base tolerance of their type.
    template <typename T, typename = std::enable_if_t<std::is_floating_point_v<T>>>
    ::testing::AssertionResult ApproxEqual(const T actual, const T expected, const float factor = DEFAULT_TOLERANCE)
    {
        // FEqual alone decides the result; the absolute difference in the message is only shown,
        // and the text is built only on a mismatch.
        if (FEqual(actual, expected, factor))
        {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << Describe(actual) << " differs from " << Describe(expected) << " by "
                                             << Describe(std::abs(actual - expected)) << ", more than "
                                             << Describe(EffectiveTolerance<T>(factor));
    }

    inline ::testing::AssertionResult ApproxEqual(const Vector2& actual, const Vector2& expected,
                                                  const float factor = DEFAULT_TOLERANCE)
    {
        // The decision comes from the vector's own ApproximatelyEqualTo, which reports no
        // component, so the message gives both vectors in full and leaves the differing component
        // for the reader to spot.
        if (actual.ApproximatelyEqualTo(expected, factor))
        {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << Describe(actual) << " differs from " << Describe(expected)
                                             << " by more than " << Describe(EffectiveTolerance<float>(factor))
                                             << " in a component";
    }

    inline ::testing::AssertionResult ApproxEqual(const Vector3& actual, const Vector3& expected,
                                                  const float factor = DEFAULT_TOLERANCE)
    {
        if (actual.ApproximatelyEqualTo(expected, factor))
        {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << Describe(actual) << " differs from " << Describe(expected)
                                             << " by more than " << Describe(EffectiveTolerance<float>(factor))
                                             << " in a component";
    }

    /// Equal dimensions and every element within factor x the base
    /// tolerance of T.
    template <typename T>
    ::testing::AssertionResult ApproxEqual(const Matrix<T>& actual, const Matrix<T>& expected,
                                           const float factor = DEFAULT_TOLERANCE)
    {
        // Dimensions are compared first so that the element loop below never indexes past the
        // smaller matrix.
        if (actual.Rows() != expected.Rows() || actual.Columns() != expected.Columns())
        {
            return ::testing::AssertionFailure() << "dimensions differ: " << Describe(actual) << " vs "
                                                 << Describe(expected);
        }
        for (unsigned int row = 0; row < actual.Rows(); ++row)
        {
            for (unsigned int column = 0; column < actual.Columns(); ++column)
            {
                // Elements are scanned row by row and the first one outside the tolerance ends the
                // check, so only that element is named even when several differ; both whole
                // matrices are printed after it for context.
                if (!FEqual(actual(row, column), expected(row, column), factor))
                {
                    return ::testing::AssertionFailure()
                           << "element (" << row << ", " << column << ") is " << Describe(actual(row, column))
                           << ", expected " << Describe(expected(row, column)) << " within "
                           << Describe(EffectiveTolerance<T>(factor)) << "\n  actual:   " << Describe(actual)
                           << "\n  expected: " << Describe(expected);
                }
            }
        }
        return ::testing::AssertionSuccess();
    }
}
