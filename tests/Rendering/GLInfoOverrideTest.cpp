// Run by CTest once per Mesa version override (see CMakeLists.txt); each run
// checks GLInfo and RenderingState against the version its environment gives.
#include "Quarn/Rendering/GLInfo.h"
#include "Quarn/Rendering/RenderingState.h"

#include "GLTestFixture.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        using Testing::ThrownMessage;

        // GLTest supplies the shared driver setup, and this subclass adds nothing to it.
        class GLInfoUnderMesaOverride : public Testing::GLTest
        {
        };

        // QUARN_EXPECTED_GLSL_VERSION names what the driver environment must
        // give: 110, 120, 130, or "unreadable" when Mesa reports no version.
        TEST_F(GLInfoUnderMesaOverride, ReportsTheExpectedVersion)
        {
            const char* expectation = std::getenv("QUARN_EXPECTED_GLSL_VERSION");
            // The assertion ends the test before a null pointer could be turned into a std::string
            // below.
            ASSERT_NE(expectation, nullptr) << "QUARN_EXPECTED_GLSL_VERSION is not set";
            const std::string expected = expectation;

            if (expected == "unreadable")
            {
                // The bare GLInfo and a full RenderingState must both fail with the same message
                // when the version cannot be read. Each lambda builds the object only to see
                // whether it throws.
                EXPECT_EQ(ThrownMessage([] { GLInfo info(GLInfo::V_1_10); }), "Failed to read GLSL version");
                EXPECT_EQ(ThrownMessage([] { RenderingState state(GLInfo::V_1_10, true); }),
                          "Failed to read GLSL version");
                return;
            }

            // Any text that is not one of the three known versions maps to V_None, so the
            // assertion below rejects it instead of testing against a wrong version.
            const GLInfo::GLSLVersion expectedVersion = expected == "110"   ? GLInfo::V_1_10
                                                        : expected == "120" ? GLInfo::V_1_20
                                                        : expected == "130" ? GLInfo::V_1_30
                                                                            : GLInfo::V_None;
            ASSERT_NE(expectedVersion, GLInfo::V_None) << "unknown expectation " << expected;

            const GLInfo info(expectedVersion);
            EXPECT_EQ(info.GetHighestSupportedGLSLVersion(), expectedVersion);
            // Supports(None, 1.10, 1.20, 1.30) for each driver version.
            const std::map<std::string, std::vector<bool>> supported = {{"110", {true, true, false, false}},
                                                                        {"120", {true, true, true, false}},
                                                                        {"130", {true, true, true, true}}};
            // at() would throw for a missing key, but by now expected is one of the three keys in
            // the map.
            const std::vector<bool>& expectedSupport = supported.at(expected);
            for (const GLInfo::GLSLVersion version : {GLInfo::V_None, GLInfo::V_1_10, GLInfo::V_1_20, GLInfo::V_1_30})
            {
                SCOPED_TRACE(static_cast<int>(version));
                // Indexing by the enumerator's number relies on None through 1.30 being 0 through
                // 3, which GLInfoParsing pins down.
                EXPECT_EQ(info.Supports(version), expectedSupport[static_cast<std::size_t>(version)]);
            }
            // This is skipped at 1.30, because the next number on the scale is the embedded
            // version and not a higher desktop one.
            if (expectedVersion < GLInfo::V_1_30)
            {
                // The version just above the driver's, for example V_1_30 when the driver gives
                // 120, must be refused by both constructors.
                const auto higher = static_cast<GLInfo::GLSLVersion>(expectedVersion + 1);
                EXPECT_EQ(ThrownMessage([higher] { GLInfo tooDemanding(higher); }),
                          "Required GLSL version is unsupported");
                EXPECT_EQ(ThrownMessage([higher] { RenderingState tooDemanding(higher, true); }),
                          "Required GLSL version is unsupported");
            }

            // The highest version the driver offers is the one a rendering
            // state works with, and its programs build there.
            RenderingState state(GLInfo::V_1_10, true);
            // Asking for only 1.10 still leaves the rendering state on the driver's highest
            // version.
            EXPECT_EQ(state.GetShaderController().GetActiveGLSLVersion(), expectedVersion);
            for (const unsigned int numLights : {0U, 2U})
            {
                SCOPED_TRACE(numLights);
                // The program must build at the active version both without lights and with two.
                // "<no exception thrown>" is what ThrownMessage returns when the call succeeds.
                EXPECT_EQ(ThrownMessage([&state, expectedVersion, numLights] {
                              state.GetShaderController().LoadShaderProgram(0, expectedVersion, true, numLights);
                          }),
                          "<no exception thrown>");
            }
        }
    }
}
