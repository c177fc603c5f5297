/*
 * Tests that Color is four bytes laid out r, g, b, a with no padding, that its constructors
 * default alpha to 255, and that the named colours have the channel values the renderer expects.
 * HasChannels and SameChannels turn a channel mismatch into a failure message. Mix builds expected
 * colours from the primaries by taking the channelwise maximum, so the named colours are checked
 * against the primaries rather than against literal values.
 */
#include "Quarn/Math/Color.h"

#include <gtest/gtest.h>

#include <algorithm>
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
            // The channels are bytes of type unsigned char. Without the int casts they would
            // stream as characters rather than numbers.
            return ::testing::AssertionFailure() << "channels (" << int(color.r) << ", " << int(color.g) << ", "
                                                 << int(color.b) << ", " << int(color.a) << ")";
        }
    }

    TEST(Color, IsFourPackedBytes)
    {
        static_assert(sizeof(Color) == 4);
        const std::vector<Color> colors = {Color(1, 2, 3, 4), Color(5, 6, 7, 8)};
        // Reading two adjacent colours as one run of bytes checks both the field order and that
        // the vector packs them with no gap. Bytes 0 to 7 must read 1 to 8.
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

    namespace
    {
        // Light adds up: a channel of the mix is the brighter of the two.
        Color Mix(const Color& first, const Color& second)
        {
            return Color(std::max(first.r, second.r), std::max(first.g, second.g), std::max(first.b, second.b),
                         std::max(first.a, second.a));
        }

        ::testing::AssertionResult SameChannels(const Color& actual, const Color& expected)
        {
            return HasChannels(actual, expected.r, expected.g, expected.b, expected.a);
        }
    }

    // The renderer hands colours to OpenGL as bytes in the order r, g, b, a;
    // a primary lights only its own byte, fully.
    TEST(Color, PrimariesLightOnlyTheirOwnByteFully)
    {
        struct Case
        {
            std::string name;
            const Color& color;
            int litByte;
        };
        const std::vector<Case> cases = {{"Red", Color::Red(), 0}, {"Green", Color::Green(), 1}, {"Blue", Color::Blue(), 2}};
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            // This reads through the address of r as raw bytes and relies on the packed layout
            // checked above. Byte 3 is alpha.
            const unsigned char* bytes = &testCase.color.r;
            for (int byte = 0; byte < 3; ++byte)
            {
                EXPECT_EQ(bytes[byte], byte == testCase.litByte ? 255 : 0) << "byte " << byte;
            }
            EXPECT_EQ(bytes[3], 255) << "alpha";
        }
    }

    TEST(Color, OtherNamedColoursAreMixesOfThePrimaries)
    {
        EXPECT_TRUE(SameChannels(Color::Black(), Color()));
        // Yellow is expected to be max(Red, Green) = (255, 255, 0, 255), and White is the mix of
        // all three. Black must equal the default colour (0, 0, 0, 255).
        EXPECT_TRUE(SameChannels(Color::Yellow(), Mix(Color::Red(), Color::Green())));
        EXPECT_TRUE(SameChannels(Color::White(), Mix(Mix(Color::Red(), Color::Green()), Color::Blue())));
    }
}
