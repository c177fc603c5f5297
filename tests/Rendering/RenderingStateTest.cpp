/*
 * Runs RenderingState against a live OpenGL context from the GLTest fixture and reads the driver
 * state back after each call. To check SetOpenGLStateToDefault, the test first pushes each state
 * it sets away from its default. The client-array choice is then checked against the requested
 * GLSL version and against the OpenGL 2.0 flag of the current GLEW record. The remaining tests
 * check that the shader controller and transformation stack follow the constructor's version
 * arguments, and that UploadTransformations writes projection times model-view into the current
 * program's Mat_MVP.
 */
#include "Quarn/Rendering/RenderingState.h"

#include "Quarn/Math/Matrix.h"
#include "Quarn/Math/ScopeFinalizer.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"
#include "Quarn/Rendering/GLInfo.h"
#include "Quarn/Rendering/ShaderVariables.h"
#include "Quarn/Rendering/Quarn_glew.h"
#include "tests/Support/Approx.h"

#include "GLReadBack.h"
#include "GLTestFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

namespace Quarn
{
    namespace
    {
        using Testing::FloatState;

        class RenderingStateOnDriver : public Testing::GLTest
        {
        };

        // Starts at -1 so that a query which leaves the value untouched cannot pass as a real enum
        // value.
        GLint Integer(GLenum name)
        {
            GLint value = -1;
            glGetIntegerv(name, &value);
            return value;
        }

        /// Moves every state SetOpenGLStateToDefault owns away from its
        /// default, so the read-back shows what the call set.
        void DisturbDefaults()
        {
            // Each of these values differs from what the default-state test expects afterwards, so
            // a setting that SetOpenGLStateToDefault skipped shows up as a mismatch instead of
            // passing by matching the context's initial state.
            glClearColor(0.5f, 0.25f, 0.75f, 1.0f);
            glClearDepth(0.25);
            glDisable(GL_CULL_FACE);
            glDisable(GL_DEPTH_TEST);
            glLineWidth(2.0f);
            glPointSize(3.0f);
            glDrawBuffer(GL_FRONT);
            glReadBuffer(GL_FRONT);
            glDepthMask(GL_FALSE);
            glDepthFunc(GL_GREATER);
            glFrontFace(GL_CW);
            glCullFace(GL_FRONT);
            glBlendFunc(GL_ONE, GL_ZERO);
            glDisableClientState(GL_VERTEX_ARRAY);
            glDisableClientState(GL_COLOR_ARRAY);
        }

        TEST_F(RenderingStateOnDriver, DefaultStateIsReadBackFromTheDriver)
        {
            const RenderingState state(GLInfo::V_1_10, true);
            DisturbDefaults();
            // Clears the errors left by the disturbing calls, so the glGetError check below sees
            // only errors raised by SetOpenGLStateToDefault.
            Testing::ClearGLErrors();

            state.SetOpenGLStateToDefault();

            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            EXPECT_EQ(FloatState(GL_COLOR_CLEAR_VALUE, 4), std::vector<float>(4, 0.0f));
            EXPECT_EQ(FloatState(GL_DEPTH_CLEAR_VALUE, 1), std::vector<float>{1.0f});
            EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
            EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
            // Blending is expected to stay off even though the blend factors are reset, so the
            // defaults set the factors without enabling GL_BLEND.
            EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
            EXPECT_EQ(FloatState(GL_LINE_WIDTH, 1), std::vector<float>{1.0f});
            EXPECT_EQ(FloatState(GL_POINT_SIZE, 1), std::vector<float>{1.0f});
            EXPECT_EQ(Integer(GL_DRAW_BUFFER), GL_BACK);
            EXPECT_EQ(Integer(GL_READ_BUFFER), GL_BACK);
            EXPECT_EQ(Integer(GL_DEPTH_WRITEMASK), GL_TRUE);
            EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LEQUAL);
            EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CCW);
            EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);
            EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
            EXPECT_EQ(Integer(GL_BLEND_SRC_ALPHA), GL_SRC_ALPHA);
            EXPECT_EQ(Integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
            EXPECT_EQ(Integer(GL_BLEND_DST_ALPHA), GL_ONE_MINUS_SRC_ALPHA);
        }

        TEST_F(RenderingStateOnDriver, ClientArraysAreEnabledOnlyBeforeGLSL130)
        {
            const struct
            {
                const char* name;
                GLInfo::GLSLVersion required;
                bool useHighestSupported;
                bool expectArrays;
            } cases[] = {
                {"highest supported, 1.30", GLInfo::V_1_10, true, false},
                {"1.30 requested", GLInfo::V_1_30, false, false},
                {"1.20 requested", GLInfo::V_1_20, false, true},
                {"1.10 requested", GLInfo::V_1_10, false, true},
            };
            // The first case expects arrays off only because GLInfo reports 1.30 as the highest
            // version; this assertion stops the table on a driver where that premise fails.
            ASSERT_EQ(GLInfo(GLInfo::V_None).GetHighestSupportedGLSLVersion(), GLInfo::V_1_30);
            for (const auto& testCase : cases)
            {
                SCOPED_TRACE(testCase.name);
                const RenderingState state(testCase.required, testCase.useHighestSupported);
                // Both arrays are switched off before each case, so an enabled array can only come
                // from this case's call.
                glDisableClientState(GL_VERTEX_ARRAY);
                glDisableClientState(GL_COLOR_ARRAY);

                state.SetOpenGLStateToDefault();

                const GLboolean expected = testCase.expectArrays ? GL_TRUE : GL_FALSE;
                EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY), expected);
                EXPECT_EQ(glIsEnabled(GL_COLOR_ARRAY), expected);
                // Normal and texture-coordinate arrays stay off in every case, even in the cases
                // that enable vertex and colour arrays.
                EXPECT_EQ(glIsEnabled(GL_NORMAL_ARRAY), GL_FALSE);
                EXPECT_EQ(glIsEnabled(GL_TEXTURE_COORD_ARRAY), GL_FALSE);
            }
        }

        TEST_F(RenderingStateOnDriver, ClientArraysNeedTheOpenGL20FlagOfTheCurrentLoaderRecord)
        {
            const RenderingState state(GLInfo::V_1_10, false);
            // The fixture's window context has already loaded a record; the test checks that it
            // exists and keeps it so it can be put back.
            GLEWContextStruct* const windowRecord = glewGetContext();
            ASSERT_NE(windowRecord, nullptr);
            // Runs when the test body exits, even after a failed ASSERT, so later tests see the
            // window's record again and not this local one.
            const ScopeFinalizer restoreRecord([windowRecord] { ChangeCurrentContext(windowRecord); });
            // The entry points stay loaded; only the record's flag says 2.0 is missing.
            GLEWContextStruct withoutOpenGL20;
            withoutOpenGL20.initialized = true;
            withoutOpenGL20.openGL20Supported = false;
            // From here on the OpenGL 2.0 check reads this record, so only the flag differs from
            // the window setup.
            ChangeCurrentContext(&withoutOpenGL20);
            glDisableClientState(GL_VERTEX_ARRAY);
            glDisableClientState(GL_COLOR_ARRAY);

            state.SetOpenGLStateToDefault();

            EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY), GL_FALSE);
            EXPECT_EQ(glIsEnabled(GL_COLOR_ARRAY), GL_FALSE);
            // Depth testing still comes on, so the missing flag suppresses only the client arrays
            // and not the other defaults.
            EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
        }

        TEST_F(RenderingStateOnDriver, ControllerWorksWithTheHighestOrTheRequiredVersion)
        {
            const RenderingState highest(GLInfo::V_1_10, true);
            // With the highest-supported flag set, the requested 1.10 is ignored and the
            // controller takes whatever GLInfo reports.
            EXPECT_EQ(highest.GetShaderController().GetActiveGLSLVersion(),
                      highest.GetGLInfo().GetHighestSupportedGLSLVersion());

            const RenderingState required(GLInfo::V_1_20, false);
            EXPECT_EQ(required.GetShaderController().GetActiveGLSLVersion(), GLInfo::V_1_20);
            EXPECT_EQ(required.GetTransformationStack().GetTransformationMode(), TransformationStack::ModelView);
        }

        TEST_F(RenderingStateOnDriver, UploadsTheStacksThroughItsController)
        {
            const Transformation projection = Transformation::Perspective(30.0f, 1.0f, 1.0f, 50.0f);
            const Transformation view = Transformation::Translation(Vector3(0.0f, 0.0f, -5.0f));
            RenderingState state(GLInfo::V_1_10, true);
            ShaderController& controller = state.GetShaderController();
            // An untextured, unlit program at the active version under id 0 gives the upload a
            // current program to write into.
            controller.LoadShaderProgram(0, controller.GetActiveGLSLVersion(), false, 0);
            controller.UseProgram(0);
            TransformationStack& stack = state.GetTransformationStack();
            // The projection is loaded in its own mode and the view is pushed in model-view mode,
            // so the upload has to combine two separate stacks.
            stack.SetTransformationMode(TransformationStack::Projection);
            stack.Load(projection);
            stack.SetTransformationMode(TransformationStack::ModelView);
            stack.Push(view);

            state.UploadTransformations();

            const std::vector<float> uploaded =
                Testing::UniformFloats(Testing::CurrentProgramName(), ShaderSource::Mat_MVP, 16);
            // The uploaded matrix must be projection times view, in that order.
            const Matrix<float> expected = projection * view;
            for (unsigned int index = 0; index < 16; ++index)
            {
                SCOPED_TRACE(index);
                // Index 6 is compared with expected(6 % 4, 6 / 4) = expected(2, 1), so each run of
                // four consecutive floats shares one value of the second argument.
                EXPECT_TRUE(Testing::ApproxEqual(uploaded[index], expected(index % 4, index / 4)));
            }
        }
    }
}
