/*
 * Checks how TransformationStack sends its matrices to OpenGL through a ShaderController. With
 * GLSL 1.30 programs, the matrices go out as the Mat_MVP, Mat_MV and Mat_Normal uniforms. With
 * GLSL 1.10 and 1.20, they are loaded into the fixed-function matrix stacks. The fixture fills the
 * Projection, ModelView and Texture stacks and keeps ModelView selected. Each test reads the
 * matrices back from the driver, converts them from column-major order, and compares them with
 * products computed on the CPU. The static legacy helpers are checked per OpenGL matrix mode.
 */
#include "Quarn/Rendering/TransformationStack.h"

#include "Quarn/Math/Matrix.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"
#include "Quarn/Rendering/GLInfo.h"
#include "Quarn/Rendering/Shader.h"
#include "Quarn/Rendering/ShaderController.h"
#include "Quarn/Rendering/ShaderVariables.h"
#include "tests/Support/Approx.h"

#include "GLReadBack.h"
#include "GLTestFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        using Testing::ApproxEqual;
        using Testing::CurrentProgramName;

        /// Builds an order x order matrix from driver floats in column-major
        /// order.
        Matrix<float> FromColumnMajor(const std::vector<float>& values, unsigned int order)
        {
            // Element i goes to row i % order and column i / order. For order 4, index 6 lands at
            // row 2, column 1.
            Matrix<float> matrix(order, order);
            for (unsigned int index = 0; index < order * order; ++index)
            {
                matrix(index % order, index / order) = values[index];
            }
            return matrix;
        }

        // Reads order*order floats of the named uniform from the program that is current now, so
        // the controller must have called UseProgram before this.
        Matrix<float> Uniform(const std::string& name, unsigned int order)
        {
            return FromColumnMajor(Testing::UniformFloats(CurrentProgramName(), name, order * order), order);
        }

        // Reads 16 floats of the GL matrix state named by name.
        Matrix<float> FixedFunctionMatrix(GLenum name)
        {
            return FromColumnMajor(Testing::FloatState(name, 16), 4);
        }

        // Copies the top-left 3x3 block. The tests expect Mat_Normal to equal this block of the
        // model-view matrix.
        Matrix<float> UpperLeft3x3(const Matrix<float>& matrix)
        {
            Matrix<float> block(3, 3);
            for (unsigned int row = 0; row < 3; ++row)
            {
                for (unsigned int column = 0; column < 3; ++column)
                {
                    block(row, column) = matrix(row, column);
                }
            }
            return block;
        }

        GLint CurrentMatrixMode()
        {
            GLint mode = 0;
            glGetIntegerv(GL_MATRIX_MODE, &mode);
            return mode;
        }

        /// Declares every matrix uniform and uses all of them, so the driver
        /// keeps them whether or not the controller thinks it lights.
        const std::string AllMatricesVertexSource = "#version 130\n"
                                                    "in vec4 Vert_Pos;\n"
                                                    "uniform mat4 Mat_MVP;\n"
                                                    "uniform mat4 Mat_MV;\n"
                                                    "uniform mat3 Mat_Normal;\n"
                                                    "out vec4 out_Color;\n"
                                                    "void main()\n"
                                                    "{\n"
                                                    "out_Color = Mat_MV * Vert_Pos + vec4(Mat_Normal * Vert_Pos.xyz, 0.0);\n"
                                                    "gl_Position = Mat_MVP * Vert_Pos;\n"
                                                    "}";

        // Passes the vertex colour straight through, so out_Color, and with it Mat_MV and
        // Mat_Normal, stay in use.
        const std::string ColorFragmentSource = "#version 130\n"
                                                "in vec4 out_Color;\n"
                                                "out vec4 color;\n"
                                                "void main()\n"
                                                "{\n"
                                                "color = out_Color;\n"
                                                "}";

        class TransformationStackOnDriver : public Testing::GLTest
        {
        protected:
            // Projection's single entry becomes projection. ModelView becomes identity with view
            // pushed on top. Texture's top is set to a scale of 2 that no upload in these tests is
            // expected to carry out. The constructor ends with ModelView selected.
            TransformationStackOnDriver()
            {
                stack.SetTransformationMode(TransformationStack::Projection);
                stack.Load(projection);
                stack.SetTransformationMode(TransformationStack::ModelView);
                stack.Push(view);
                stack.SetTransformationMode(TransformationStack::Texture);
                stack.Load(Transformation::Scale(Vector3(2.0f, 2.0f, 2.0f)));
                stack.SetTransformationMode(TransformationStack::ModelView);
            }

            // Passed to every ShaderController built in these tests.
            GLInfo info{GLInfo::V_1_10};
            TransformationStack stack;
            const Transformation projection = Transformation::Perspective(30.0f, 1.5f, 0.5f, 100.0f);
            // Built in a lambda so a member initializer can apply the mutating RotateBy call.
            Transformation view = [] {
                Transformation placement = Transformation::Translation(Vector3(0.0f, -2.0f, -10.0f));
                placement.RotateBy(Vector3(0.2f, 0.6f, 0.0f));
                return placement;
            }();
            // Combines a translation, a rotation and a uniform scale, so a product taken in the
            // wrong order shows up in the comparisons.
            Transformation model = [] {
                Transformation placement = Transformation::Translation(Vector3(3.0f, 1.0f, -4.0f));
                placement.RotateBy(Vector3(-0.4f, 0.0f, 1.1f));
                placement.ScaleBy(Vector3(1.5f, 1.5f, 1.5f));
                return placement;
            }();
        };

        TEST_F(TransformationStackOnDriver, ShaderPathSetsAllThreeMatricesForALitProgram)
        {
            ShaderController controller(info, GLInfo::V_1_30, false);
            controller.LoadShaderProgram(0, GLInfo::V_1_30, false, 1);
            controller.UseProgram(0);

            // The top of ModelView is view, so the expected values are MVP = projection * view *
            // model, MV = view * model, and Normal = the upper-left 3x3 block of MV.
            stack.UploadTransformations(controller, model);

            const Matrix<float> modelView = view * model;
            EXPECT_TRUE(ApproxEqual(Uniform(ShaderSource::Mat_MVP, 4), projection * modelView, 10.0f));
            EXPECT_TRUE(ApproxEqual(Uniform(ShaderSource::Mat_MV, 4), modelView, 10.0f));
            EXPECT_TRUE(ApproxEqual(Uniform(ShaderSource::Mat_Normal, 3), UpperLeft3x3(modelView), 10.0f));

            // With no model given, the ModelView top alone is used, so MVP becomes projection *
            // view.
            stack.UploadTransformations(controller);
            EXPECT_TRUE(ApproxEqual(Uniform(ShaderSource::Mat_MVP, 4), projection * view, 10.0f));
            EXPECT_TRUE(ApproxEqual<float>(Uniform(ShaderSource::Mat_MV, 4), view, 10.0f));
        }

        TEST_F(TransformationStackOnDriver, ShaderPathSetsTheModelViewMatricesOnlyForLightingPrograms)
        {
            const Shader vertex(Shader::Vertex, AllMatricesVertexSource);
            const Shader fragment(Shader::Fragment, ColorFragmentSource);
            // Builds a new controller and program for each case, so uniforms left unset keep the
            // zero values a new link gives them.
            for (const bool lighting : {false, true})
            {
                SCOPED_TRACE(lighting ? "lighting" : "not lighting");
                ShaderController controller(info, GLInfo::V_1_30, false);
                controller.LoadShaderProgram(0, vertex, fragment, false, lighting);
                controller.UseProgram(0);

                // MVP is always set. Mat_MV and Mat_Normal are expected to be written only when
                // the program was loaded with lighting on, and to stay zero otherwise.
                stack.UploadMatricesToShader(controller, &model);

                const Matrix<float> modelView = view * model;
                EXPECT_TRUE(ApproxEqual(Uniform(ShaderSource::Mat_MVP, 4), projection * modelView, 10.0f));
                EXPECT_TRUE(ApproxEqual(Uniform(ShaderSource::Mat_MV, 4), lighting ? modelView : Matrix<float>(4, 4),
                                        10.0f));
                EXPECT_TRUE(ApproxEqual(Uniform(ShaderSource::Mat_Normal, 3),
                                        lighting ? UpperLeft3x3(modelView) : Matrix<float>(3, 3), 10.0f));
            }
        }

        TEST_F(TransformationStackOnDriver, FixedFunctionPathLoadsModelViewAndProjectionAndLeavesProjectionSelected)
        {
            for (const GLInfo::GLSLVersion version : {GLInfo::V_1_10, GLInfo::V_1_20})
            {
                SCOPED_TRACE(static_cast<int>(version));
                ShaderController controller(info, version, false);
                controller.LoadShaderProgram(0, version, false, 1);
                controller.UseProgram(0);
                // Selects GL_TEXTURE first, so the checks after the upload show that the upload
                // itself switches GL's matrix mode.
                glMatrixMode(GL_TEXTURE);

                stack.UploadTransformations(controller, model);

                // The GL texture matrix stays identity even though the Texture stack holds a scale
                // of 2. The upload leaves GL_PROJECTION selected, not the mode that was active
                // before.
                EXPECT_TRUE(ApproxEqual(FixedFunctionMatrix(GL_MODELVIEW_MATRIX), view * model, 10.0f));
                EXPECT_TRUE(ApproxEqual<float>(FixedFunctionMatrix(GL_PROJECTION_MATRIX), projection, NO_TOLERANCE));
                EXPECT_TRUE(ApproxEqual<float>(FixedFunctionMatrix(GL_TEXTURE_MATRIX), Transformation::Identity(),
                                               NO_TOLERANCE));
                EXPECT_EQ(CurrentMatrixMode(), GL_PROJECTION);

                // Reselects modelview, so the later check shows the upload leaves projection
                // selected again.
                glMatrixMode(GL_MODELVIEW);
                stack.UploadTransformations(controller);
                // With no model, GL's modelview is exactly view, since no product is formed.
                EXPECT_TRUE(ApproxEqual<float>(FixedFunctionMatrix(GL_MODELVIEW_MATRIX), view, NO_TOLERANCE));
                EXPECT_EQ(CurrentMatrixMode(), GL_PROJECTION);
            }
        }

        TEST_F(TransformationStackOnDriver, ShaderPathLeavesTheFixedFunctionMatricesAlone)
        {
            ShaderController controller(info, GLInfo::V_1_30, false);
            // A GLSL 1.30 program, so this upload goes through uniforms.
            controller.LoadShaderProgram(0, GLInfo::V_1_30, false, 0);
            controller.UseProgram(0);
            glMatrixMode(GL_TEXTURE);

            stack.UploadTransformations(controller, model);
            stack.UploadTransformations(controller);

            // Both fixed-function matrices stay identity and the GL_TEXTURE mode selected above is
            // kept, which shows the shader path makes no fixed-function calls.
            EXPECT_TRUE(ApproxEqual<float>(FixedFunctionMatrix(GL_MODELVIEW_MATRIX), Transformation::Identity(),
                                           NO_TOLERANCE));
            EXPECT_TRUE(ApproxEqual<float>(FixedFunctionMatrix(GL_PROJECTION_MATRIX), Transformation::Identity(),
                                           NO_TOLERANCE));
            EXPECT_EQ(CurrentMatrixMode(), GL_TEXTURE);
        }

        TEST_F(TransformationStackOnDriver, LegacyMatrixModeAndSingleUploadTargetTheSelectedOpenGLStack)
        {
            const struct
            {
                TransformationStack::TransformationMode mode;
                GLenum glMode;
                GLenum matrix;
            } cases[] = {
                {TransformationStack::ModelView, GL_MODELVIEW, GL_MODELVIEW_MATRIX},
                {TransformationStack::Projection, GL_PROJECTION, GL_PROJECTION_MATRIX},
                {TransformationStack::Texture, GL_TEXTURE, GL_TEXTURE_MATRIX},
            };
            // Both helpers are static, so they work without a stack instance. SetLegacyMatrixMode
            // selects the GL matrix mode that matches the given mode, and UploadLegacyMatrix loads
            // the given transformation into that GL stack exactly.
            for (const auto& testCase : cases)
            {
                SCOPED_TRACE(static_cast<int>(testCase.mode));
                TransformationStack::SetLegacyMatrixMode(testCase.mode);
                EXPECT_EQ(CurrentMatrixMode(), static_cast<GLint>(testCase.glMode));
                TransformationStack::UploadLegacyMatrix(model);
                EXPECT_TRUE(ApproxEqual<float>(FixedFunctionMatrix(testCase.matrix), model, NO_TOLERANCE));
            }
        }
    }
}
