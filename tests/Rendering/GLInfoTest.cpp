#include "Quarn/Rendering/GLInfo.h"
#include "Quarn/Rendering/RenderingState.h"

#include "GLTestFixture.h"
#include "ThrownMessage.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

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
    }
}
