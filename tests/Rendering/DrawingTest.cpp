// Run by CTest once per driver environment (see CMakeLists.txt): draws a
// mesh and a line through whichever path the driver's GLSL version selects
// and reads the pixels back.
#include "Quarn/Rendering/GPUVertexData.h"
#include "Quarn/Rendering/LineSegmentCollection.h"
#include "Quarn/Rendering/Mesh.h"
#include "Quarn/Rendering/MeshUtility.h"
#include "Quarn/Rendering/RenderingState.h"

#include "GLTestFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>

namespace Quarn
{
    namespace
    {
        using Pixel = std::array<int, 4>;

        Pixel ReadPixel(const int x, const int y)
        {
            std::array<unsigned char, 4> rgba{};
            glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            return {rgba[0], rgba[1], rgba[2], 255};
        }

        class DrawingOnDriver : public Testing::GLTest
        {
        protected:
            DrawingOnDriver()
            {
                state.SetOpenGLStateToDefault();
                glViewport(0, 0, 64, 64);
                TransformationStack& stack = state.GetTransformationStack();
                stack.SetTransformationMode(TransformationStack::Projection);
                stack.Load(Transformation::Orthographic(-2, 2, -2, 2, -10, 10));
                stack.SetTransformationMode(TransformationStack::ModelView);

                cube.SetColor(Color::Red());
                cube.AssignNormals();
                cube.CreateGPUVertexData();
                cube.UpdateGPUVertexData();
                // y = 1.53 lands inside pixel row 56, away from a row boundary.
                line.AddLineSegment({LineSegment<Vector3>(Vector3(-1.8f, 1.53f, 0), Vector3(1.8f, 1.53f, 0)),
                                     Color::Green()});
                line.CreateGPUVertexData();
                line.UpdateGPUVertexData();
            }

            /// Clears, uploads the matrices and draws the cube (a 16-pixel
            /// square in the middle) and the line (row 56).
            void DrawScene()
            {
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                state.UploadTransformations();
                cube.Draw(state);
                line.Draw(state);
                glFinish();
            }

            void ExpectScene()
            {
                const Pixel red = {255, 0, 0, 255};
                const Pixel green = {0, 255, 0, 255};
                const Pixel black = {0, 0, 0, 255};
                for (const auto& [x, y] : {std::pair{32, 32}, std::pair{26, 26}, std::pair{38, 37}})
                {
                    EXPECT_EQ(ReadPixel(x, y), red) << x << ", " << y;
                }
                for (const int x : {5, 32, 58})
                {
                    EXPECT_EQ(ReadPixel(x, 56), green) << x;
                }
                for (const auto& [x, y] : {std::pair{2, 2}, std::pair{32, 10}, std::pair{21, 32}, std::pair{43, 32},
                                           std::pair{32, 50}, std::pair{1, 56}, std::pair{62, 56}})
                {
                    EXPECT_EQ(ReadPixel(x, y), black) << x << ", " << y;
                }
            }

            RenderingState state{GLInfo::V_1_10, true};
            Mesh cube = MeshUtility::MakeCube(1.0f);
            LineSegmentCollection line;
        };

        // QUARN_EXPECTED_GLSL_VERSION names the version the environment must
        // give, 120 or 130, and so the path that draws.
        TEST_F(DrawingOnDriver, MeshAndLineReachTheScreen)
        {
            const char* expectation = std::getenv("QUARN_EXPECTED_GLSL_VERSION");
            ASSERT_NE(expectation, nullptr) << "QUARN_EXPECTED_GLSL_VERSION is not set";
            const GLInfo::GLSLVersion expected = std::string(expectation) == "130" ? GLInfo::V_1_30 : GLInfo::V_1_20;
            ShaderController& controller = state.GetShaderController();
            ASSERT_EQ(controller.GetActiveGLSLVersion(), expected);

            controller.LoadShaderProgram(0, expected, false, 0);
            controller.UseProgram(0);
            DrawScene();
            ExpectScene();

            if (expected == GLInfo::V_1_20)
            {
                // The bare fixed-function pipeline reads the same arrays.
                controller.StopProgams();
                DrawScene();
                ExpectScene();
            }
        }

        /// Red pixels in the cube's 16-pixel square, rows and columns 24 to 39.
        int RedPixelsInTheCubeSquare()
        {
            std::array<unsigned char, 16 * 16 * 4> rgba{};
            glReadPixels(24, 24, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            int red = 0;
            for (std::size_t pixel = 0; pixel < 16 * 16; ++pixel)
            {
                red += rgba[pixel * 4] == 255 && rgba[pixel * 4 + 1] == 0 && rgba[pixel * 4 + 2] == 0 ? 1 : 0;
            }
            return red;
        }

        // The wire frame of contexts without a polygon mode, drawn here on
        // the desktop driver through whichever path its version selects.
        TEST_F(DrawingOnDriver, EdgeDrawingOutlinesTheTrianglesAndLeavesTheirInsidesEmpty)
        {
            ShaderController& controller = state.GetShaderController();
            controller.LoadShaderProgram(0, controller.GetActiveGLSLVersion(), false, 0);
            controller.UseProgram(0);
            const GPUVertexData& data = *cube.GetGPUVertexData();
            ASSERT_EQ(data.primitiveType, static_cast<GLenum>(GL_TRIANGLES));

            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            state.UploadTransformations();
            data.DrawEdges(controller);
            glFinish();
            const int edgePixels = RedPixelsInTheCubeSquare();
            // Inside the front face, off its outline and off both diagonals
            // (one of them is the edge the face is split along).
            const Pixel black = {0, 0, 0, 255};
            for (const auto& [x, y] : {std::pair{27, 33}, std::pair{37, 31}, std::pair{33, 37}, std::pair{31, 27}})
            {
                EXPECT_EQ(ReadPixel(x, y), black) << x << ", " << y;
            }

            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            data.Draw(controller);
            glFinish();
            const int filledPixels = RedPixelsInTheCubeSquare();
            EXPECT_EQ(filledPixels, 16 * 16);
            // Four sides and a diagonal of 16 pixels each at most, and at
            // least the two sides and the diagonal that lie inside the square.
            EXPECT_GE(edgePixels, 3 * 15);
            EXPECT_LE(edgePixels, 5 * 16);
        }

        TEST_F(DrawingOnDriver, NormalArrayIsOnOnlyDuringAFixedFunctionDraw)
        {
            ShaderController& controller = state.GetShaderController();
            if (controller.GetActiveGLSLVersion() > GLInfo::V_1_20)
            {
                GTEST_SKIP() << "the GLSL 1.30 path uses no client arrays";
            }
            const GPUVertexData& data = *cube.GetGPUVertexData();
            ASSERT_TRUE(data.useNormals);
            data.PreDraw(controller);
            EXPECT_EQ(glIsEnabled(GL_NORMAL_ARRAY), GL_TRUE);
            EXPECT_EQ(glIsEnabled(GL_TEXTURE_COORD_ARRAY), GL_TRUE);
            data.Draw(controller);
            EXPECT_EQ(glIsEnabled(GL_NORMAL_ARRAY), GL_FALSE);
            EXPECT_EQ(glIsEnabled(GL_TEXTURE_COORD_ARRAY), GL_FALSE);
            EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY), GL_TRUE);
            EXPECT_EQ(glIsEnabled(GL_COLOR_ARRAY), GL_TRUE);
        }
    }
}
