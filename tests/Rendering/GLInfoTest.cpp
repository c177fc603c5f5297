#include "Quarn/Rendering/GLInfo.h"
#include "Quarn/Rendering/RenderingState.h"

#include "GLTestFixture.h"
#include "ThrownMessage.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Quarn
{
    namespace
    {
        using Testing::GLTest;
        using Testing::ThrownMessage;

        std::string DriverString(GLenum name)
        {
            const GLubyte* text = glGetString(name);
            return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
        }

        class GLInfoOnDriver : public GLTest
        {
        };

        TEST_F(GLInfoOnDriver, ReadsVendorAndVersionOfTheCurrentDriver)
        {
            const GLInfo info(GLInfo::V_None);

            EXPECT_EQ(info.GetVendor(), GLInfo::VendorFromString(DriverString(GL_VENDOR)));
            EXPECT_EQ(info.GetHighestSupportedGLSLVersion(),
                      GLInfo::GLSLVersionFromString(DriverString(GL_SHADING_LANGUAGE_VERSION)));
        }

        TEST_F(GLInfoOnDriver, SupportsEveryVersionUpToTheHighest)
        {
            const GLInfo info(GLInfo::V_None);
            const GLInfo::GLSLVersion highest = info.GetHighestSupportedGLSLVersion();

            for (const GLInfo::GLSLVersion version : {GLInfo::V_None, GLInfo::V_1_10, GLInfo::V_1_20, GLInfo::V_1_30})
            {
                SCOPED_TRACE(static_cast<int>(version));
                EXPECT_EQ(info.Supports(version), version <= highest);
            }
        }

        TEST(GLInfoWithoutContext, FailsToReadTheVersion)
        {
            EXPECT_EQ(ThrownMessage([] { GLInfo info(GLInfo::V_None); }), "Failed to read GLSL version");
        }

        // Run by CTest under a Mesa version override, with
        // QUARN_EXPECTED_GLSL_VERSION naming what that override must give:
        // 110, 120, 130, or "unreadable" when Mesa reports no version at all.
        TEST_F(GLInfoOnDriver, DISABLED_MatchesTheVersionOfTheMesaOverride)
        {
            const char* expectation = std::getenv("QUARN_EXPECTED_GLSL_VERSION");
            ASSERT_NE(expectation, nullptr) << "QUARN_EXPECTED_GLSL_VERSION is not set";
            const std::string expected = expectation;

            if (expected == "unreadable")
            {
                EXPECT_EQ(ThrownMessage([] { GLInfo info(GLInfo::V_1_10); }), "Failed to read GLSL version");
                EXPECT_EQ(ThrownMessage([] { RenderingState state(GLInfo::V_1_10, true); }),
                          "Failed to read GLSL version");
                return;
            }

            const GLInfo::GLSLVersion expectedVersion = expected == "110"   ? GLInfo::V_1_10
                                                        : expected == "120" ? GLInfo::V_1_20
                                                        : expected == "130" ? GLInfo::V_1_30
                                                                            : GLInfo::V_None;
            ASSERT_NE(expectedVersion, GLInfo::V_None) << "unknown expectation " << expected;

            const GLInfo info(expectedVersion);
            EXPECT_EQ(info.GetHighestSupportedGLSLVersion(), expectedVersion);
            if (expectedVersion < GLInfo::V_1_30)
            {
                const auto higher = static_cast<GLInfo::GLSLVersion>(expectedVersion + 1);
                EXPECT_EQ(ThrownMessage([higher] { GLInfo tooDemanding(higher); }),
                          "Required GLSL version is unsupported");
                EXPECT_EQ(ThrownMessage([higher] { RenderingState tooDemanding(higher, true); }),
                          "Required GLSL version is unsupported");
            }

            // The highest version the driver offers is the one a rendering
            // state works with, and its programs build there.
            RenderingState state(GLInfo::V_1_10, true);
            EXPECT_EQ(state.GetShaderController().GetActiveGLSLVersion(), expectedVersion);
            for (const unsigned int numLights : {0U, 2U})
            {
                SCOPED_TRACE(numLights);
                EXPECT_EQ(ThrownMessage([&state, expectedVersion, numLights] {
                              state.GetShaderController().LoadShaderProgram(0, expectedVersion, true, numLights);
                          }),
                          "<no exception thrown>");
            }
        }
    }
}
