/*
 * Checks SmallVector<int, 3> against a std::vector<int> kept in step with it: after each push or
 * pop the sizes and all elements are compared, so any element lost or reordered as the count
 * passes the second template argument shows at once.
 */
#include "Quarn/Geometry/Detail/SmallVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Quarn;

namespace
{
    TEST(SmallVector, KeepsOrderInlineAndAfterMovingToTheHeap)
    {
        SmallVector<int, 3> list;
        std::vector<int> reference;
        for (int value = 0; value < 9; ++value)
        {
            // Stores 0, 10, …, 80, so index i holds 10 * i; the reversal checks at the end rely on
            // this.
            list.push_back(value * 10);
            reference.push_back(value * 10);
            ASSERT_EQ(list.size(), reference.size());
            EXPECT_TRUE(std::equal(list.begin(), list.end(), reference.begin()));
            // Copies own their elements, inline or not.
            SmallVector<int, 3> copy = list;
            // Writing through the copy must leave list[0] at 0; comparing from the second element
            // on skips the one slot that was changed.
            copy[0] = -1;
            EXPECT_EQ(list[0], 0);
            EXPECT_TRUE(std::equal(copy.begin() + 1, copy.end(), reference.begin() + 1));
        }
        // Reversing through the iterators needs them to be writable; with nine elements, 80 comes
        // first and 0 last.
        std::reverse(list.begin(), list.end());
        EXPECT_EQ(list[0], 80);
        EXPECT_EQ(list[8], 0);
    }

    TEST(SmallVector, PopBackKeepsTheRestAcrossTheMoveBackInline)
    {
        SmallVector<int, 3> list;
        std::vector<int> reference;
        for (int value = 0; value < 5; ++value)
        {
            list.push_back(value);
            reference.push_back(value);
        }
        // Changed while on the heap, so a stale inline copy would show.
        list[1] = 11;
        reference[1] = 11;
        // Pops from five down to empty, so the size passes back through three on the way.
        while (list.size() > 0)
        {
            list.pop_back();
            reference.pop_back();
            ASSERT_EQ(list.size(), reference.size());
            EXPECT_TRUE(std::equal(list.begin(), list.end(), reference.begin()));
        }
        // Refilling after emptying must read back fresh values: list[1] is 1 again, not the 11
        // written earlier.
        for (int value = 0; value < 5; ++value)
        {
            list.push_back(value);
        }
        EXPECT_EQ(list[4], 4);
        EXPECT_EQ(list[1], 1);
    }
}
