#include "Quarn/Geometry/SmallVector.h"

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
            list.push_back(value * 10);
            reference.push_back(value * 10);
            ASSERT_EQ(list.size(), reference.size());
            EXPECT_TRUE(std::equal(list.begin(), list.end(), reference.begin()));
            // Copies own their elements, inline or not.
            SmallVector<int, 3> copy = list;
            copy[0] = -1;
            EXPECT_EQ(list[0], 0);
            EXPECT_TRUE(std::equal(copy.begin() + 1, copy.end(), reference.begin() + 1));
        }
        std::reverse(list.begin(), list.end());
        EXPECT_EQ(list[0], 80);
        EXPECT_EQ(list[8], 0);
    }
}
