/*
 * Checks Random against a std::mt19937 seeded the same way. Each double in [0, 1) consumes two
 * 32-bit outputs, combined by the formula in ReferenceUnitInterval; RandomDouble scales that value
 * into [min, max), and FlipCoin is true when it is at most the probability. RandomInt's inclusive
 * bounds, values worked by hand from the engine's first outputs, and the edge values of
 * UnitIntervalFromDraws are checked too.
 */
#include "Quarn/Math/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        // The documented two-draw formula: (d1 + d2 2^32) 2^-64.
        double ReferenceUnitInterval(std::mt19937& engine)
        {
            const double first = static_cast<double>(engine());
            const double second = static_cast<double>(engine());
            // The first output is the low word and the second the high word. The 64-bit sum is
            // rounded to double before the division by 2^64.
            return (first + second * 4294967296.0) / 18446744073709551616.0;
        }
    }

    TEST(Random, ExplicitSeedReproducesTheTwoDrawFormula)
    {
        for (const std::uint32_t seed : {1u, 5489u, 20240601u})
        {
            SCOPED_TRACE("seed " + std::to_string(seed));
            Random random(seed);
            std::mt19937 reference(seed);
            for (int i = 0; i < 200; ++i)
            {
                // The expected value is u * 25 - 5. EXPECT_EQ, with no tolerance, requires the
                // same double operations in the same order as RandomDouble.
                const double expected = ReferenceUnitInterval(reference) * (20.0 - -5.0) + -5.0;
                const double actual = random.RandomDouble(-5.0, 20.0);
                EXPECT_EQ(actual, expected);
                EXPECT_GE(actual, -5.0);
                EXPECT_LT(actual, 20.0);
            }
            // The reference engine is not reseeded, so this loop also shows that FlipCoin consumes
            // two outputs per call. Probabilities run from 0 to 0.995.
            for (int i = 0; i < 200; ++i)
            {
                const double probability = 0.005 * i;
                EXPECT_EQ(random.FlipCoin(probability), ReferenceUnitInterval(reference) <= probability);
            }
        }
    }

    TEST(Random, FixedValuesFromTheStandardEnginesFirstOutputs)
    {
        // std::mt19937 seeded with its default 5489 gives 3499211612,
        // 581869302, 3890346734, 3586334585, 545404204, 4161255391,
        // 3922919429, 949333985, 2715962298, 1323567403, ... The values
        // below follow from those by hand: an integer in [min, max] is
        // min + draw / floor((2^32 - 1) / (max - min + 1)).
        Random random(5489);
        // For [0, 9] the divisor is floor(4294967295 / 10) = 429496729, and 3499211612 / 429496729
        // truncates to 8. The double then uses the sixth and seventh outputs. FlipCoin uses the
        // eighth and ninth, whose high word gives about 0.6324, above 0.632. [-7, 12] gives
        // divisor 214748364, and 1323567403 / 214748364 = 6, so the result is -7 + 6 = -1.
        for (const int expected : {8, 1, 9, 8, 1})
        {
            EXPECT_EQ(random.RandomInt(0, 9), expected);
        }
        EXPECT_EQ(random.RandomDouble(0.0, 1.0), 0.9133758558819228);
        EXPECT_FALSE(random.FlipCoin(0.632));
        EXPECT_EQ(random.RandomInt(-7, 12), -1);
    }

    TEST(Random, RandomIntStaysWithinInclusiveBounds)
    {
        struct Case
        {
            std::string name;
            int min;
            int max;
        };
        const std::vector<Case> cases = {
            {"single value", 3, 3},
            {"two values", 0, 1},
            {"negative range", -10, -4},
            {"palette", 0, 2},
            {"full int range", INT_MIN, INT_MAX},
        };
        const unsigned seed = 1801;
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name + ", seed " + std::to_string(seed));
            Random random(seed);
            std::set<int> seen;
            for (int i = 0; i < 2000; ++i)
            {
                const int value = random.RandomInt(testCase.min, testCase.max);
                // ASSERT ends the case at the first out-of-range value instead of reporting up to
                // 2000 failures.
                ASSERT_GE(value, testCase.min);
                ASSERT_LE(value, testCase.max);
                seen.insert(value);
            }
            // Spans are computed in long long because INT_MAX - INT_MIN overflows int. A span of
            // at most ten values must show every value within the 2000 draws.
            if (static_cast<long long>(testCase.max) - testCase.min < 10)
            {
                EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(testCase.max) - testCase.min + 1);
            }
        }
    }

    TEST(Random, FlipCoinAtTheExtremes)
    {
        Random random(1802);
        for (int i = 0; i < 1000; ++i)
        {
            EXPECT_TRUE(random.FlipCoin(1.0));
            EXPECT_FALSE(random.FlipCoin(0.0));
        }
    }

    TEST(Random, FlipCoinIsTrueWhenTheDrawEqualsTheProbability)
    {
        const std::uint32_t seed = 1803;
        Random random(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 100; ++i)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", draw " + std::to_string(i));
            const double u = ReferenceUnitInterval(reference);
            // Alternate between the drawn value itself and the double just
            // below it, the two sides of the inclusive bound.
            const bool atTheDraw = i % 2 == 0;
            // std::nextafter(u, 0.0) is the largest double below u, so the result flips exactly at
            // u: FlipCoin compares with <=, not <.
            EXPECT_EQ(random.FlipCoin(atTheDraw ? u : std::nextafter(u, 0.0)), atTheDraw);
        }
    }

    TEST(Random, UnitIntervalFromDrawsStaysBelowOne)
    {
        EXPECT_EQ(UnitIntervalFromDraws(0, 0), 0.0);
        EXPECT_EQ(UnitIntervalFromDraws(1, 0), 1.0 / 18446744073709551616.0);
        EXPECT_EQ(UnitIntervalFromDraws(0, 1), 1.0 / 4294967296.0);
        // The high word carries weight 2^-32, so 0x80000000 alone gives 2^31 / 2^32 = 0.5.
        EXPECT_EQ(UnitIntervalFromDraws(0, 0x80000000u), 0.5);
        // The exact sum 2^64 - 1 rounds to 2^64 in double.
        EXPECT_LT(UnitIntervalFromDraws(0xFFFFFFFFu, 0xFFFFFFFFu), 1.0);
        EXPECT_LT(UnitIntervalFromDraws(0xFFFFF000u, 0xFFFFFFFFu), 1.0);
    }

    TEST(Random, DefaultConstructionDrawsInRange)
    {
        // The default seed is not fixed here, so only the range is checked.
        Random random;
        for (int i = 0; i < 100; ++i)
        {
            const double value = random.RandomDouble(10.0, 20.0);
            EXPECT_GE(value, 10.0);
            EXPECT_LT(value, 20.0);
        }
    }
}
