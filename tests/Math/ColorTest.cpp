#include "Quarn/Math/Color.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        ::testing::AssertionResult HasChannels(const Color& color, const int r, const int g, const int b, const int a)
        {
            if (color.r == r && color.g == g && color.b == b && color.a == a)
            {
                return ::testing::AssertionSuccess();
            }
            return ::testing::AssertionFailure() << "channels (" << int(color.r) << ", " << int(color.g) << ", "
                                                 << int(color.b) << ", " << int(color.a) << ")";
        }
    }

    TEST(Color, IsFourPackedBytes)
    {
        static_assert(sizeof(Color) == 4);
        const std::vector<Color> colors = {Color(1, 2, 3, 4), Color(5, 6, 7, 8)};
        const unsigned char* bytes = &colors[0].r;
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ(bytes[i], i + 1);
        }
    }

    TEST(Color, ConstructorsDefaultToOpaque)
    {
        EXPECT_TRUE(HasChannels(Color(), 0, 0, 0, 255));
        EXPECT_TRUE(HasChannels(Color(10, 20, 30), 10, 20, 30, 255));
        EXPECT_TRUE(HasChannels(Color(10, 20, 30, 40), 10, 20, 30, 40));
    }

    TEST(Color, NamedColors)
    {
        struct Case
        {
            std::string name;
            const Color& color;
            int r, g, b;
        };
        const std::vector<Case> cases = {
            {"Black", Color::Black(), 0, 0, 0},       {"White", Color::White(), 255, 255, 255},
            {"Red", Color::Red(), 255, 0, 0},         {"Green", Color::Green(), 0, 255, 0},
            {"Blue", Color::Blue(), 0, 0, 255},       {"Yellow", Color::Yellow(), 255, 255, 0},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            EXPECT_TRUE(HasChannels(testCase.color, testCase.r, testCase.g, testCase.b, 255));
        }
    }
}
