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

        // The tests run on Mesa's software driver in Xvfb, whose default
        // context offers GLSL 1.30 or later (4.50 with Debian 12's Mesa) and
        // whose vendor is none of those GLInfo names.
        TEST_F(GLInfoOnDriver, ReadsVendorAndVersionOfTheMesaDriver)
        {
            ASSERT_NE(DriverString(GL_VENDOR).find("Mesa"), std::string::npos) << DriverString(GL_VENDOR);
            const GLInfo info(GLInfo::V_None);

            EXPECT_EQ(info.GetVendor(), GLInfo::Other);
            EXPECT_EQ(info.GetHighestSupportedGLSLVersion(), GLInfo::V_1_30);
            for (const GLInfo::GLSLVersion version : {GLInfo::V_None, GLInfo::V_1_10, GLInfo::V_1_20, GLInfo::V_1_30})
            {
                SCOPED_TRACE(static_cast<int>(version));
                EXPECT_TRUE(info.Supports(version));
            }
        }

        TEST(GLInfoWithoutContext, FailsToReadTheVersion)
        {
            EXPECT_EQ(ThrownMessage([] { GLInfo info(GLInfo::V_None); }), "Failed to read GLSL version");
        }
    }
}
