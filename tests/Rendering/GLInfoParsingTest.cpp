/*
 * Checks GLInfo's static parsers on plain strings, so no GL context is needed. Desktop and
 * embedded GLSL version strings are mapped onto the version scale, including at the 32-bit limits,
 * on very long input and on random strings compared with a reference in tests/Support. Vendor
 * strings are mapped to makers, and the enumerators' numbers are pinned. Most tests are tables of
 * named cases that SCOPED_TRACE attaches to any failure, and EXPECT lets every case run.
 */
#include "Quarn/Rendering/GLInfo.h"
#include "tests/Support/GLSLVersionReference.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Quarn
{
    namespace
    {
        // An expected value of nullopt means the string must be read as having no version.
        struct VersionCase
        {
            const char* name;
            std::string versionString;
            std::optional<GLInfo::GLSLVersion> expected;
        };

        TEST(GLInfoParsing, GLSLVersionStringsMapOntoTheVersionScale)
        {
            // As these cases show, the first digits-dot-digits pair decides. A major above 1, or 1
            // with a minor of 30 or more, gives 1.30. Minors 20 to 29 give 1.20, and anything
            // lower gives 1.10, so "2.00" is 1.30 and the ES string ending in 1.00 is 1.10. A
            // string with no such pair gives no version.
            const VersionCase cases[] = {
                {"desktop 4.50 with vendor text", "4.50 NVIDIA via Cg compiler", GLInfo::V_1_30},
                {"exactly 1.20", "1.20", GLInfo::V_1_20},
                {"1.29 is still 1.20", "1.29", GLInfo::V_1_20},
                {"1.19 falls back to 1.10", "1.19", GLInfo::V_1_10},
                {"exactly 1.10", "1.10", GLInfo::V_1_10},
                {"exactly 1.30", "1.30", GLInfo::V_1_30},
                {"1.50 is 1.30 or later", "1.50", GLInfo::V_1_30},
                {"major 2 wins over minor 00", "2.00", GLInfo::V_1_30},
                {"embedded profile ending in 1.00", "OpenGL ES GLSL ES 1.00", GLInfo::V_1_10},
                {"first number of several", "1.20 (compat 4.60)", GLInfo::V_1_20},
                {"multi-digit major", "10.5", GLInfo::V_1_30},
                {"no full stop", "130", std::nullopt},
                {"full stop without digits after it", "version 1.", std::nullopt},
                {"empty", "", std::nullopt},
            };
            for (const VersionCase& testCase : cases)
            {
                SCOPED_TRACE(testCase.name);
                EXPECT_EQ(GLInfo::GLSLVersionFromString(testCase.versionString), testCase.expected);
            }
        }

        // In these cases the embedded parser needs the exact, case-sensitive text "GLSL ES", at
        // least one space, a major of 1 or more, a full stop and a minor. It maps ES 3.00 and 3.20
        // to V_ES_1_00 as well.
        TEST(GLInfoParsing, EmbeddedVersionStringsSelectGLSLES100)
        {
            // Detection reads the ES forms first: the desktop parser alone
            // would take the first number of each.
            const VersionCase cases[] = {
                {"Chrome and Edge, WebGL 1.0", "WebGL GLSL ES 1.0 (OpenGL ES GLSL ES 1.0 Chromium)", GLInfo::V_ES_1_00},
                {"Chrome and Edge, WebGL 2.0", "WebGL GLSL ES 3.00 (OpenGL ES GLSL ES 3.0 Chromium)", GLInfo::V_ES_1_00},
                {"Firefox, WebGL 1.0", "WebGL GLSL ES 1.0", GLInfo::V_ES_1_00},
                {"Safari, WebGL 1.0", "WebGL GLSL ES 1.0 (1.0)", GLInfo::V_ES_1_00},
                {"Emscripten's glGetString in Chromium",
                 "OpenGL ES GLSL ES 1.00 (WebGL GLSL ES 1.0 (OpenGL ES GLSL ES 1.0 Chromium))", GLInfo::V_ES_1_00},
                {"OpenGL ES 2.0 driver", "OpenGL ES GLSL ES 1.00", GLInfo::V_ES_1_00},
                {"Mesa, OpenGL ES 3.2", "OpenGL ES GLSL ES 3.20", GLInfo::V_ES_1_00},
                {"several spaces before the number", "GLSL ES   1.00", GLInfo::V_ES_1_00},
                {"leading zeros of a major 1", "GLSL ES 01.00", GLInfo::V_ES_1_00},
                {"desktop with vendor text", "4.60 NVIDIA", std::nullopt},
                {"desktop Mesa core profile", "4.50 (Core Profile) Mesa 23.2.1", std::nullopt},
                {"desktop 1.30", "1.30", std::nullopt},
                {"GLSL ES without a number", "OpenGL ES GLSL ES", std::nullopt},
                {"GLSL ES with a major of 0", "GLSL ES 0.9", std::nullopt},
                {"GLSL ES without a space before the number", "GLSL ES1.00", std::nullopt},
                {"GLSL ES with a full stop and no minor", "GLSL ES 1.", std::nullopt},
                {"lower-case glsl es", "webgl glsl es 1.0", std::nullopt},
                {"empty", "", std::nullopt},
            };
            for (const VersionCase& testCase : cases)
            {
                SCOPED_TRACE(testCase.name);
                EXPECT_EQ(GLInfo::EmbeddedGLSLVersionFromString(testCase.versionString), testCase.expected);
                // Detection must return the embedded result when there is one and otherwise the
                // desktop parse. For example, "1.30" falls through to V_1_30 and "OpenGL ES GLSL
                // ES" to the desktop reading.
                const std::optional<GLInfo::GLSLVersion> detected = GLInfo::DetectGLSLVersion(testCase.versionString);
                if (testCase.expected)
                {
                    EXPECT_EQ(detected, testCase.expected);
                }
                else
                {
                    EXPECT_EQ(detected, GLInfo::GLSLVersionFromString(testCase.versionString));
                }
            }
        }

        // Of the five versions, only 1.30 and ES 1.00 take generic vertex attributes.
        TEST(GLInfoParsing, GenericAttributesServeGLSL130AndGLSLES100Only)
        {
            const std::pair<GLInfo::GLSLVersion, bool> cases[] = {
                {GLInfo::V_None, false}, {GLInfo::V_1_10, false}, {GLInfo::V_1_20, false},
                {GLInfo::V_1_30, true},  {GLInfo::V_ES_1_00, true}};
            for (const auto& [version, expected] : cases)
            {
                SCOPED_TRACE(static_cast<int>(version));
                EXPECT_EQ(GLInfo::UsesGenericAttributes(version), expected);
            }
        }

        // A number above 2147483647 in either part makes the string unreadable instead of
        // wrapping. "1.2147483647" is still read, and its huge minor puts it at 1.30.
        TEST(GLInfoParsing, VersionNumbersBeyondThirtyTwoBitsCannotBeRead)
        {
            const VersionCase cases[] = {
                {"minor beyond 32 bits", "1.99999999999", std::nullopt},
                {"major beyond 32 bits", "99999999999.0", std::nullopt},
                {"major beyond 32 bits with a small minor", "99999999999.5", std::nullopt},
                {"major one past the largest int", "2147483648.0", std::nullopt},
                {"minor one past the largest int", "1.2147483648", std::nullopt},
                {"largest int as major", "2147483647.0", GLInfo::V_1_30},
                {"largest int as minor", "1.2147483647", GLInfo::V_1_30},
                {"leading zeros keep the value", "0000000000001.0000000000020", GLInfo::V_1_20},
            };
            for (const VersionCase& testCase : cases)
            {
                SCOPED_TRACE(testCase.name);
                EXPECT_EQ(GLInfo::GLSLVersionFromString(testCase.versionString), testCase.expected);
            }
        }

        // A driver's string is read however long it is: in time linear in its
        // length and in stack that does not grow with it.
        TEST(GLInfoParsing, LongVersionStringsAreReadQuicklyWithoutExhaustingTheStack)
        {
            const std::string digits(200'000, '7');
            const std::string zeros(200'000, '0');
            std::string halfNumbers;
            // 60 000 copies of "12.x " make 300 000 characters. Each "12." has no digits after its
            // full stop, so the parser must pass each one before it finds the 1.10 at the end.
            for (int k = 0; k < 60'000; ++k)
            {
                halfNumbers += "12.x ";
            }
            // "1." followed by 60 000 sevens gives a minor past 32 bits, so there is no version.
            // The 200 000 leading zeros must not change the value 1.20.
            const VersionCase cases[] = {
                {"one and a full stop before 60 000 digits", "1." + digits.substr(0, 60'000), std::nullopt},
                {"200 000 digits without a full stop", digits, std::nullopt},
                {"200 000 digits before .5", digits + ".5", std::nullopt},
                {"200 000 leading zeros before 1.20", zeros + "1.20", GLInfo::V_1_20},
                {"1.10 after 60 000 numbers without a minor", halfNumbers + "1.10", GLInfo::V_1_10},
                {"200 000 full stops before 1.30", std::string(200'000, '.') + "1.30", GLInfo::V_1_30},
            };
            // Only the six parses are timed, not the building of their strings.
            const auto start = std::chrono::steady_clock::now();
            for (const VersionCase& testCase : cases)
            {
                SCOPED_TRACE(testCase.name);
                EXPECT_EQ(GLInfo::GLSLVersionFromString(testCase.versionString), testCase.expected);
            }
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            // A linear scan of these 1.3 million characters takes
            // milliseconds even in a sanitized build.
            EXPECT_LT(elapsed.count(), 1.0);
        }

        // The fixed seed makes every run draw the same strings, and the trace prints the seed,
        // round and string so a mismatch can be reproduced alone.
        TEST(GLInfoParsing, AgreesWithTheRegularExpressionSearchOnRandomStrings)
        {
            const unsigned seed = 1100120u;
            std::mt19937 engine(seed);
            // Digits and full stops above all, with letters, spaces and signs
            // between them; some numbers long enough to leave 32 bits.
            const std::string alphabet = "0123456789012345678901234567890123456789....... aZ-+,";
            // The alphabet has 53 characters: 40 digits, 7 full stops, a space and 5 others. Drawn
            // uniformly, each digit comes up with probability 4/53.
            std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
            // Lengths run from 0 to 24 inclusive, so empty strings are among the inputs.
            std::uniform_int_distribution<int> length(0, 24);
            int readable = 0;
            for (int round = 0; round < 20'000; ++round)
            {
                std::string text;
                const int size = length(engine);
                for (int k = 0; k < size; ++k)
                {
                    text += alphabet[letter(engine)];
                }
                SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ": \"" + text +
                             "\"");
                const std::optional<GLInfo::GLSLVersion> expected = Testing::ReferenceGLSLVersion(text);
                // ASSERT stops at the first disagreement instead of reporting thousands.
                ASSERT_EQ(GLInfo::GLSLVersionFromString(text), expected);
                readable += expected ? 1 : 0;
            }
            // These bounds check that the generator yields both readable and unreadable strings in
            // useful numbers among the 20 000.
            EXPECT_GT(readable, 5'000);
            EXPECT_LT(readable, 19'000);
        }

        struct VendorCase
        {
            const char* name;
            std::string vendorString;
            GLInfo::Vendor expected;
        };

        TEST(GLInfoParsing, VendorStringsNameTheirMaker)
        {
            // Matching ignores case, as "nVidia" and "x.org/ati" show. "ati" counts only as a
            // whole word, so "Corporation" and "Station" do not match, while "intel" also matches
            // inside "Intellectual". The string for AMD maps to Other.
            const VendorCase cases[] = {
                {"NVIDIA before the ati in Corporation", "NVIDIA Corporation", GLInfo::NVIDIA},
                {"Intel with Corporation", "Intel Corporation", GLInfo::Intel},
                {"Intel Open Source Technology Center", "Intel Open Source Technology Center", GLInfo::Intel},
                {"Microsoft with Corporation", "Microsoft Corporation", GLInfo::Microsoft},
                {"ATI as the first word", "ATI Technologies Inc.", GLInfo::ATI},
                {"ati in lower case between punctuation", "x.org/ati", GLInfo::ATI},
                {"ATI as the last word", "Radeon by ATI", GLInfo::ATI},
                {"ati only inside words", "Station Corporation", GLInfo::Other},
                {"Mesa", "Mesa", GLInfo::Other},
                {"AMD", "Advanced Micro Devices, Inc.", GLInfo::Other},
                {"empty", "", GLInfo::Other},
                {"mixed case nvidia", "nVidia", GLInfo::NVIDIA},
                {"intel inside a longer word", "Intellectual Graphics", GLInfo::Intel},
            };
            for (const VendorCase& testCase : cases)
            {
                SCOPED_TRACE(testCase.name);
                EXPECT_EQ(GLInfo::VendorFromString(testCase.vendorString), testCase.expected);
            }
        }

        // Each enumerator is compared with its literal number, so renumbering any of them fails
        // here.
        TEST(GLInfoParsing, VersionAndVendorNumbersAreFixed)
        {
            // Versions are compared by number and both are stored by users.
            const std::vector<std::pair<int, int>> values = {
                {GLInfo::V_None, 0}, {GLInfo::V_1_10, 1}, {GLInfo::V_1_20, 2}, {GLInfo::V_1_30, 3}, {GLInfo::V_ES_1_00, 4},
                {GLInfo::Other, 0},  {GLInfo::ATI, 1},    {GLInfo::NVIDIA, 2}, {GLInfo::Intel, 3},
                {GLInfo::Microsoft, 4}};
            for (std::size_t i = 0; i < values.size(); ++i)
            {
                SCOPED_TRACE(i);
                EXPECT_EQ(values[i].first, values[i].second);
            }
        }
    }
}
