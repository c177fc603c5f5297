/*
 * Tests the tolerant comparisons for float, double and long double. It covers where each bound
 * falls, how a factor scales the tolerance, which base tolerance each type gets, how a second
 * operand of another type is handled, and the angle constants. The typed suite runs one boundary
 * table for every scalar type. It uses EffectiveTolerance for the exact bound t and std::nextafter
 * to step one representable value to either side. Each row is a named lambda, so SCOPED_TRACE
 * identifies a failing row.
 */
#include "Quarn/Math/Float.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace Quarn
{
    // The empty fixture exists only to carry the type parameter into each TYPED_TEST.
    template <typename T>
    class TolerantPredicates : public ::testing::Test
    {
    };

    using ScalarTypes = ::testing::Types<float, double, long double>;
    TYPED_TEST_SUITE(TolerantPredicates, ScalarTypes);

    TYPED_TEST(TolerantPredicates, BoundsAreInclusiveForEqualityAndStrictForOrdering)
    {
        using T = TypeParam;
        // t is the bound in type T. The table expects a difference of exactly t to count as equal
        // or zero. Ordering needs a difference strictly greater than t.
        const T t = EffectiveTolerance<T>(DEFAULT_TOLERANCE);
        // justAbove is one representable step above t, and justBelow is one step below it, toward
        // zero.
        const T justAbove = std::nextafter(t, std::numeric_limits<T>::infinity());
        const T justBelow = std::nextafter(t, T(0));

        struct Case
        {
            std::string name;
            std::function<bool()> predicate;
            bool expected;
        };
        const std::vector<Case> cases = {
            {"FEqual at exactly t", [&] { return FEqual(T(0), t); }, true},
            {"FEqual at exactly -t", [&] { return FEqual(t, T(0)); }, true},
            {"FEqual just past t", [&] { return FEqual(T(0), justAbove); }, false},
            {"FIsZero at t", [&] { return FIsZero(t); }, true},
            {"FIsZero at -t", [&] { return FIsZero(-t); }, true},
            {"FIsZero just past t", [&] { return FIsZero(-justAbove); }, false},
            {"FNotZero at t", [&] { return FNotZero(t); }, false},
            {"FNotZero just past t", [&] { return FNotZero(justAbove); }, true},
            {"FLessThan by exactly t", [&] { return FLessThan(T(0), t); }, false},
            {"FLessThan by more than t", [&] { return FLessThan(T(0), justAbove); }, true},
            {"FLessThan with a above b", [&] { return FLessThan(T(1), T(0)); }, false},
            {"FGreaterThan by exactly t", [&] { return FGreaterThan(t, T(0)); }, false},
            {"FGreaterThan by more than t", [&] { return FGreaterThan(justAbove, T(0)); }, true},
            {"FGreaterThan with a below b", [&] { return FGreaterThan(T(0), T(1)); }, false},
            {"FLessOrEqual above by exactly t", [&] { return FLessOrEqual(t, T(0)); }, true},
            {"FLessOrEqual above by more than t", [&] { return FLessOrEqual(justAbove, T(0)); }, false},
            {"FLessOrEqual far below", [&] { return FLessOrEqual(T(-5), T(0)); }, true},
            {"FGreaterOrEqual below by exactly t", [&] { return FGreaterOrEqual(T(0), t); }, true},
            {"FGreaterOrEqual below by more than t", [&] { return FGreaterOrEqual(T(0), justAbove); }, false},
            {"FGreaterOrEqual far above", [&] { return FGreaterOrEqual(T(5), T(0)); }, true},
            {"FLessThan just inside t", [&] { return FLessThan(T(0), justBelow); }, false},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            // The lambdas capture t, justAbove and justBelow by reference. Each predicate is
            // evaluated here, inside the trace for its own row.
            EXPECT_EQ(testCase.predicate(), testCase.expected);
        }
    }

    TYPED_TEST(TolerantPredicates, FactorScalesTheToleranceAndZeroMakesThemExact)
    {
        using T = TypeParam;
        const T t = EffectiveTolerance<T>(DEFAULT_TOLERANCE);
        // tenT is the bound under a factor of 10. The same gap counts as equal with that factor
        // but as strictly less under the default factor.
        const T tenT = EffectiveTolerance<T>(10.0f);
        EXPECT_TRUE(FEqual(T(0), tenT, 10.0f));
        EXPECT_FALSE(FEqual(T(0), tenT, DEFAULT_TOLERANCE));
        EXPECT_FALSE(FLessThan(T(0), tenT, 10.0f));
        EXPECT_TRUE(FLessThan(T(0), tenT, DEFAULT_TOLERANCE));

        // denorm_min is the smallest positive value of T. If it differs from zero under
        // NO_TOLERANCE, a zero factor compares exactly instead of leaving some tiny tolerance.
        const T smallest = std::numeric_limits<T>::denorm_min();
        EXPECT_TRUE(FEqual(T(1), T(1), NO_TOLERANCE));
        EXPECT_FALSE(FEqual(T(0), smallest, NO_TOLERANCE));
        EXPECT_TRUE(FNotZero(smallest, NO_TOLERANCE));
        EXPECT_TRUE(FLessThan(T(0), smallest, NO_TOLERANCE));
        // Half the bound is still inside it, so t / 2 does not count as non-zero.
        EXPECT_FALSE(FNotZero(t / T(2)));
    }

    TEST(TolerantPredicates, BaseToleranceDependsOnTheScalarType)
    {
        // float compares at 1e-4, double and long double at 1e-7.
        EXPECT_TRUE(FEqual(0.0f, 5e-5f));
        // A gap of 5e-5 counts as equal in float, where the bound is 1e-4. It does not count as
        // equal in double or long double, where the bound is 1e-7.
        EXPECT_FALSE(FEqual(0.0, 5e-5));
        EXPECT_FALSE(FEqual(0.0L, 5e-5L));
        EXPECT_TRUE(FEqual(0.0, 1e-7));
        EXPECT_FALSE(FEqual(0.0, 2e-7));
        // long double takes DOUBLE_BASE_TOLERANCE as its base, so a gap of exactly that value
        // still counts as equal.
        EXPECT_TRUE(FEqual(0.0L, static_cast<long double>(DOUBLE_BASE_TOLERANCE)));
        EXPECT_FALSE(FEqual(0.0L, 2e-7L));
    }

    TEST(TolerantPredicates, SecondOperandTakesTheTypeOfTheFirst)
    {
        // 0.00005 is within the float tolerance of the integer 0.
        EXPECT_TRUE(FEqual(0.00005f, 0));
        // The integer 0 is compared as a float. 0.0002 is more than 1e-4 above it, so the result
        // is strictly greater.
        EXPECT_TRUE(FGreaterThan(0.0002f, 0));
    }

    // The angle constants are the floats nearest to pi, 180 / pi and pi / 180,
    // worked out here in double precision from acos(-1).
    TEST(LibraryConstants, AngleConstantsAreTheNearestFloats)
    {
        const double pi = std::acos(-1.0);
        // Exact equality holds because each constant must be the double result rounded to float.
        EXPECT_EQ(PI, static_cast<float>(pi));
        EXPECT_EQ(TO_DEGREES, static_cast<float>(180.0 / pi));
        EXPECT_EQ(TO_RADIANS, static_cast<float>(pi / 180.0));
        // Products of rounded constants pick up their own rounding, so these two checks use a
        // small margin.
        EXPECT_NEAR(90.0f * TO_RADIANS, PI / 2.0f, 1e-6f);
        EXPECT_NEAR(PI * TO_DEGREES, 180.0f, 1e-5f);
    }

    // Each tolerance constant is checked through the predicates that take it.
    TEST(LibraryConstants, ToleranceConstantsActAsTheirNamesSay)
    {
        // The float and double bounds, by hand: 0.0001 and 0.0000001.
        EXPECT_TRUE(FEqual(0.0f, 0.99e-4f));
        EXPECT_FALSE(FEqual(0.0f, 1.01e-4f));
        EXPECT_TRUE(FEqual(0.0, 0.99e-7));
        EXPECT_FALSE(FEqual(0.0, 1.01e-7));
        // DEFAULT_TOLERANCE is a factor of one: the same as no factor.
        for (const float gap : {0.99e-4f, 1.01e-4f})
        {
            // Checking a gap on each side of the bound shows that a factor of one matches the
            // unfactored call both inside and outside it.
            EXPECT_EQ(FEqual(0.0f, gap, DEFAULT_TOLERANCE), FEqual(0.0f, gap)) << gap;
        }
        // NO_TOLERANCE compares exactly.
        EXPECT_FALSE(FEqual(1.0f, std::nextafter(1.0f, 2.0f), NO_TOLERANCE));
        EXPECT_TRUE(FEqual(1.0f, 1.0f, NO_TOLERANCE));
    }
}
