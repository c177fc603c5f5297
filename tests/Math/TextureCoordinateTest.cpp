/*
 * Checks that a default TextureCoordinate is (0, 0) and that == and != compare each component
 * within a small tolerance. It also checks that < is exact, comparing x first and then y.
 */
#include "Quarn/Math/TextureCoordinate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quarn
{
    TEST(TextureCoordinate, EqualityIsTolerantAndOrderIsExact)
    {
        const TextureCoordinate defaulted;
        EXPECT_EQ(defaulted.x, 0.0f);
        EXPECT_EQ(defaulted.y, 0.0f);

        struct Case
        {
            std::string name;
            TextureCoordinate a;
            TextureCoordinate b;
            bool equal;
            bool less;
        };
        // In the fourth case the pair compares equal, yet b < a holds exactly on x. The third case
        // is decided by x alone, although x is within tolerance. So an equal pair may still be
        // ordered by <.
        const std::vector<Case> cases = {
            {"identical", {0.5f, 0.5f}, {0.5f, 0.5f}, true, false},
            {"y within tolerance above", {0.5f, 0.5f}, {0.5f, 0.50009f}, true, true},
            {"x within tolerance, y not", {0.5f, 0.5f}, {0.49995f, 0.9f}, false, false},
            {"x within tolerance below, same y", {0.5f, 0.5f}, {0.49995f, 0.5f}, true, false},
            {"x beyond tolerance", {0.5f, 0.5f}, {0.5002f, 0.0f}, false, true},
            {"y beyond tolerance below", {0.5f, 0.5f}, {0.5f, 0.4997f}, false, false},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            EXPECT_EQ(testCase.a == testCase.b, testCase.equal);
            EXPECT_EQ(testCase.a != testCase.b, !testCase.equal);
            EXPECT_EQ(testCase.a < testCase.b, testCase.less);
        }
    }
}
