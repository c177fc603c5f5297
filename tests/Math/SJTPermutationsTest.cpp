/*
 * Drives SJTPermutations through its do/while protocol: each arrangement is read with GetElement
 * before calling GenerateNext, which returns false once the last arrangement is reached. The tests
 * check the exact Johnson-Trotter sequence for three elements. For larger n they check that n
 * elements give n! distinct arrangements, each one adjacent swap from the previous, with
 * alternating parity. They also check that an exhausted enumerator stays where it is.
 */
#include "Quarn/Math/SJTPermutations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace Quarn;

namespace
{
    std::vector<int> Current(const SJTPermutations& permutations)
    {
        std::vector<int> values;
        for (int position = 0; position < permutations.NumElements(); ++position)
        {
            values.push_back(permutations.GetElement(static_cast<unsigned int>(position)));
        }
        return values;
    }

    std::vector<std::vector<int>> AllPermutations(const int n)
    {
        SJTPermutations permutations(n);
        std::vector<std::vector<int>> sequence;
        // The do/while records the starting arrangement before the first GenerateNext, so the
        // identity is included. The last arrangement is recorded before false ends the loop.
        do
        {
            sequence.push_back(Current(permutations));
        } while (permutations.GenerateNext());
        return sequence;
    }

    /// +1 for an even permutation, -1 for an odd one, by counting inversions.
    int SignByInversions(const std::vector<int>& permutation)
    {
        int inversions = 0;
        for (std::size_t i = 0; i < permutation.size(); ++i)
        {
            for (std::size_t j = i + 1; j < permutation.size(); ++j)
            {
                inversions += permutation[i] > permutation[j] ? 1 : 0;
            }
        }
        // Each inversion is a pair out of order. For example, {2, 0, 1} has (2, 0) and (2, 1), two
        // inversions, so it is even.
        return inversions % 2 == 0 ? 1 : -1;
    }

    TEST(SJTPermutations, ThreeElementsFollowTheJohnsonTrotterOrder)
    {
        // Each row differs from the one before by one adjacent swap. The last row, {1, 0, 2}, is
        // also one swap from the identity.
        const std::vector<std::vector<int>> expected = {{0, 1, 2}, {0, 2, 1}, {2, 0, 1},
                                                        {2, 1, 0}, {1, 2, 0}, {1, 0, 2}};
        EXPECT_EQ(AllPermutations(3), expected);
    }

    TEST(SJTPermutations, SingleElementHasOnlyTheIdentity)
    {
        SJTPermutations permutations(1);
        EXPECT_EQ(permutations.NumElements(), 1);
        EXPECT_EQ(permutations.GetElement(0), 0);
        EXPECT_FALSE(permutations.GenerateNext());
        EXPECT_EQ(permutations.GetElement(0), 0);
    }

    TEST(SJTPermutations, EveryPermutationOnceByAdjacentSwapsWithAlternatingSign)
    {
        for (const int n : {2, 4, 5, 6})
        {
            SCOPED_TRACE("n = " + std::to_string(n));
            const std::vector<std::vector<int>> sequence = AllPermutations(n);
            int factorial = 1;
            for (int i = 2; i <= n; ++i)
            {
                factorial *= i;
            }
            ASSERT_EQ(sequence.size(), static_cast<std::size_t>(factorial));
            EXPECT_EQ(std::set<std::vector<int>>(sequence.begin(), sequence.end()).size(), sequence.size());
            for (std::size_t k = 0; k < sequence.size(); ++k)
            {
                SCOPED_TRACE("permutation " + std::to_string(k));
                // An adjacent swap changes the inversion count by exactly one. Starting from the
                // even identity, the sign therefore alternates with k.
                EXPECT_EQ(SignByInversions(sequence[k]), k % 2 == 0 ? 1 : -1);
                if (k == 0)
                {
                    continue;
                }
                std::vector<std::size_t> changed;
                for (std::size_t position = 0; position < sequence[k].size(); ++position)
                {
                    if (sequence[k][position] != sequence[k - 1][position])
                    {
                        changed.push_back(position);
                    }
                }
                // ASSERT here because changed[1] is read on the next line.
                ASSERT_EQ(changed.size(), 2u);
                EXPECT_EQ(changed[1], changed[0] + 1);
            }
        }
    }

    TEST(SJTPermutations, ExhaustedEnumeratorKeepsItsLastPermutation)
    {
        SJTPermutations permutations(3);
        while (permutations.GenerateNext())
        {
        }
        EXPECT_EQ(Current(permutations), (std::vector<int>{1, 0, 2}));
        EXPECT_FALSE(permutations.GenerateNext());
        EXPECT_EQ(Current(permutations), (std::vector<int>{1, 0, 2}));
    }
}
