/*
 * Checks MByNIterations as an odometer of M counters that each run from 0 to N - 1, with the last
 * counter turning fastest. GenerateNext advances one step and returns false once every counter has
 * wrapped, which leaves all of them at zero. A do-while loop that records before advancing
 * therefore visits each of the N^M tuples once and leaves the object ready to start over.
 * R_IncrementFrom starts the carry at a chosen counter instead of the last one.
 */
#include "Quarn/Math/MByNIterations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Quarn;

namespace
{
    using Tuple = std::vector<std::uint64_t>;

    Tuple Current(const MByNIterations& iterations)
    {
        Tuple values;
        for (std::uint64_t i = 0; i < iterations.NumElements(); ++i)
        {
            values.push_back(iterations.GetElement(i));
        }
        return values;
    }

    // Records the current tuple before each advance, so the starting all-zero tuple is included
    // and the wrapping step that returns false adds nothing.
    std::vector<Tuple> AllTuples(MByNIterations& iterations)
    {
        std::vector<Tuple> tuples;
        do
        {
            tuples.push_back(Current(iterations));
        } while (iterations.GenerateNext());
        return tuples;
    }

    TEST(MByNIterations, OdometerOrderWithTheLastCounterFastest)
    {
        struct Case
        {
            std::uint64_t m;
            std::uint64_t n;
            std::vector<Tuple> expected;
        };
        // With N = 1 every counter has a single value, so the only tuple is all zeros and the
        // first GenerateNext already wraps.
        const std::vector<Case> cases = {
            {1, 3, {{0}, {1}, {2}}},
            {2, 2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
            {3, 2, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}}},
            {2, 1, {{0, 0}}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE("M = " + std::to_string(c.m) + ", N = " + std::to_string(c.n));
            MByNIterations iterations(c.m, c.n);
            EXPECT_EQ(AllTuples(iterations), c.expected);
            EXPECT_EQ(Current(iterations), Tuple(c.m, 0)) << "wraps back to zeros after the last tuple";
        }
    }

    TEST(MByNIterations, CountsEveryTupleOfLargerOdometers)
    {
        MByNIterations iterations(3, 5);
        EXPECT_EQ(AllTuples(iterations).size(), 125u);
        // Passes only because the first pass left every counter back at zero, so it counts 5^3 =
        // 125 tuples again.
        EXPECT_EQ(AllTuples(iterations).size(), 125u) << "a wrapped odometer starts over";
    }

    TEST(MByNIterations, ResetReturnsToZeros)
    {
        MByNIterations iterations(3, 4);
        for (int step = 0; step < 7; ++step)
        {
            ASSERT_TRUE(iterations.GenerateNext());
        }
        // Seven steps in base 4 with the last digit fastest: 7 = 0 * 16 + 1 * 4 + 3.
        EXPECT_EQ(Current(iterations), (Tuple{0, 1, 3}));
        iterations.Reset();
        EXPECT_EQ(Current(iterations), (Tuple{0, 0, 0}));
        EXPECT_EQ(iterations.NumElements(), 3u);
    }

    TEST(MByNIterations, IncrementFromAnInnerCounterLeavesTheLaterOnes)
    {
        MByNIterations iterations(3, 2);
        // Counter 1 is incremented with carry into counter 0, and counter 2 is not touched: 000
        // becomes 010, then counter 1 overflows into counter 0 giving 100. Incrementing counter 0
        // past N - 1 has nowhere to carry, so it returns false with every counter at zero.
        EXPECT_TRUE(iterations.R_IncrementFrom(1));
        EXPECT_EQ(Current(iterations), (Tuple{0, 1, 0}));
        EXPECT_TRUE(iterations.R_IncrementFrom(1));
        EXPECT_EQ(Current(iterations), (Tuple{1, 0, 0}));
        EXPECT_FALSE(iterations.R_IncrementFrom(0));
        EXPECT_EQ(Current(iterations), (Tuple{0, 0, 0}));
    }
}
