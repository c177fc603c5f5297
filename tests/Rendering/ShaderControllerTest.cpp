/*
 * Drives ShaderController on a live OpenGL context; each test starts from a GLInfo built for 1.10
 * and a controller fixed to GLSL 1.30. Programs are loaded under integer ids and made current with
 * UseProgram. They are then inspected through the controller's location and capability queries and
 * through raw GL read-backs of the current program and its uniforms. The tests cover every
 * generated variant, replacing a loaded id, failed links, unloaded ids, the case with no program,
 * attribute disabling on a switch, and uniform uploads for matrices, textures and lights.
 */
#include "Quarn/Rendering/GLInfo.h"
#include "Quarn/Rendering/Light.h"
#include "Quarn/Rendering/Shader.h"
#include "Quarn/Rendering/ShaderController.h"
#include "Quarn/Rendering/ShaderLinkException.h"
#include "Quarn/Rendering/ShaderSourceStore.h"
#include "Quarn/Rendering/ShaderVariables.h"

#include "GLReadBack.h"
#include "GLTestFixture.h"
#include "ThrownMessage.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        using Testing::ClearGLErrors;
        using Testing::CurrentProgramName;
        using Testing::ThrownMessage;
        using Testing::UniformFloats;

        namespace Names = ShaderSource;

        class ShaderControllerOnDriver : public Testing::GLTest
        {
        protected:
            // With the highest-supported flag off, the requested 1.30 becomes the active version
            // whatever the driver reports.
            GLInfo info{GLInfo::V_1_10};
            ShaderController controller{info, GLInfo::V_1_30, false};
        };

        // Used only to label traces; any version without a case, such as V_None, prints as none.
        std::string VersionName(GLInfo::GLSLVersion version)
        {
            switch (version)
            {
            case GLInfo::V_1_10:
                return "1.10";
            case GLInfo::V_1_20:
                return "1.20";
            case GLInfo::V_1_30:
                return "1.30";
            default:
                return "none";
            }
        }

        TEST_F(ShaderControllerOnDriver, EveryGeneratedProgramCompilesLinksAndSwitchesCleanly)
        {
            // Loading 1.30 programs needs driver support, so the loops stop here instead of
            // failing once per variant.
            ASSERT_TRUE(info.Supports(GLInfo::V_1_30)) << "the driver must compile every generated version";
            // Each of the 18 variants (three versions, two texture settings, three light counts)
            // gets its own id, so no load replaces an earlier program.
            unsigned int id = 0;
            for (const GLInfo::GLSLVersion version : {GLInfo::V_1_10, GLInfo::V_1_20, GLInfo::V_1_30})
            {
                for (const bool textured : {false, true})
                {
                    for (const unsigned int numLights : {0U, 1U, 3U})
                    {
                        SCOPED_TRACE(VersionName(version) + (textured ? ", textured, " : ", untextured, ") +
                                     std::to_string(numLights) + " lights");
                        // Clears errors left by the previous iteration, so the final glGetError
                        // check belongs to this variant.
                        ClearGLErrors();
                        // ThrownMessage yields the placeholder text when the call returns
                        // normally, so a mismatch prints the real exception message.
                        ASSERT_EQ(ThrownMessage([&] { controller.LoadShaderProgram(id, version, textured, numLights); }),
                                  "<no exception thrown>");
                        controller.UseProgram(id);
                        // After the increment, id - 1 names the program just loaded.
                        ++id;

                        EXPECT_EQ(glIsProgram(CurrentProgramName()), GL_TRUE);
                        EXPECT_EQ(controller.CurrentProgramDoesTexturing(), textured);
                        EXPECT_EQ(controller.CurrentProgramDoesLighting(), numLights > 0);

                        // Generic attributes and matrix uniforms exist in 1.30
                        // programs only; the others read the built-ins.
                        const bool generic = version == GLInfo::V_1_30;
                        EXPECT_EQ(controller.GetAttributeLocation(Names::Vert_Pos) != -1, generic);
                        EXPECT_EQ(controller.GetAttributeLocation(Names::Color) != -1, generic);
                        EXPECT_EQ(controller.GetUniformLocation(Names::Mat_MVP) != -1, generic);
                        // Mat_MV is expected only when a 1.30 program also has lights.
                        EXPECT_EQ(controller.GetUniformLocation(Names::Mat_MV) != -1, generic && numLights > 0);
                        EXPECT_EQ(controller.GetUniformLocation(Names::Map_Diffuse) != -1, textured);
                        // Three light slots are checked, so a one-light program must expose only
                        // Light_Diffuse_0, and a three-light program must expose Light_Diffuse_0
                        // through Light_Diffuse_2.
                        for (unsigned int light = 0; light < 3; ++light)
                        {
                            EXPECT_EQ(controller.GetUniformLocation(
                                          Names::GetMultiVariableName(Names::Light_Diffuse, light)) != -1,
                                      light < numLights);
                        }

                        // UseProgram above disabled the previous program's
                        // attributes; names that program lacks must not have
                        // reached OpenGL, nor may stopping and reselecting.
                        controller.StopProgams();
                        controller.UseProgram(id - 1);
                        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
                    }
                }
            }
        }

        TEST_F(ShaderControllerOnDriver, ActiveVersionIsTheDriversHighestOrTheGivenOne)
        {
            // With the flag set, the requested 1.10 is ignored.
            EXPECT_EQ(ShaderController(info, GLInfo::V_1_10, true).GetActiveGLSLVersion(),
                      info.GetHighestSupportedGLSLVersion());
            for (const GLInfo::GLSLVersion version : {GLInfo::V_None, GLInfo::V_1_10, GLInfo::V_1_20, GLInfo::V_1_30})
            {
                SCOPED_TRACE(VersionName(version));
                // With the flag off, V_None passes through just like the real versions.
                EXPECT_EQ(ShaderController(info, version, false).GetActiveGLSLVersion(), version);
            }
        }

        TEST_F(ShaderControllerOnDriver, UsingAnUnloadedIdThrowsAndKeepsTheCurrentProgram)
        {
            // Before any load nothing is current, and a failed UseProgram must not change that.
            EXPECT_EQ(ThrownMessage([this] { controller.UseProgram(7); }), "Requested shader program has not been loaded");
            EXPECT_EQ(CurrentProgramName(), 0U);
            EXPECT_FALSE(controller.CurrentProgramDoesLighting());

            // One light, so the lighting query below shows whether the controller still reports
            // this program after the failure.
            controller.LoadShaderProgram(0, GLInfo::V_1_30, false, 1);
            controller.UseProgram(0);
            const GLuint current = CurrentProgramName();

            EXPECT_EQ(ThrownMessage([this] { controller.UseProgram(7); }), "Requested shader program has not been loaded");
            EXPECT_EQ(CurrentProgramName(), current);
            EXPECT_TRUE(controller.CurrentProgramDoesLighting());
            // Location queries keep answering for the program that stayed current.
            EXPECT_NE(controller.GetUniformLocation(Names::Mat_MVP), -1);
        }

        TEST_F(ShaderControllerOnDriver, ReplacingAProgramDeletesTheOldProgramObject)
        {
            controller.LoadShaderProgram(0, GLInfo::V_1_30, false, 0);
            // Program 1 is made current before id 0 is replaced, so this covers replacing a loaded
            // program that is not in use.
            controller.UseProgram(0);
            const GLuint first = CurrentProgramName();
            controller.LoadShaderProgram(1, GLInfo::V_1_30, false, 0);
            controller.UseProgram(1);

            controller.LoadShaderProgram(0, GLInfo::V_1_30, true, 0);
            // The old object is already gone before UseProgram(0) runs, so the deletion happens
            // inside the replacing load.
            EXPECT_EQ(glIsProgram(first), GL_FALSE);
            controller.UseProgram(0);
            EXPECT_NE(CurrentProgramName(), first);
            EXPECT_TRUE(controller.CurrentProgramDoesTexturing());
        }

        TEST_F(ShaderControllerOnDriver, ReplacingTheCurrentProgramMakesItsSuccessorCurrent)
        {
            controller.LoadShaderProgram(0, GLInfo::V_1_30, false, 2);
            controller.UseProgram(0);
            const GLuint first = CurrentProgramName();

            // No UseProgram follows: replacing the current id must switch GL to the new object on
            // its own.
            controller.LoadShaderProgram(0, GLInfo::V_1_30, true, 0);

            const GLuint successor = CurrentProgramName();
            EXPECT_NE(successor, first);
            EXPECT_EQ(glIsProgram(successor), GL_TRUE);
            EXPECT_EQ(glIsProgram(first), GL_FALSE);
            EXPECT_FALSE(controller.CurrentProgramDoesLighting());
            EXPECT_TRUE(controller.CurrentProgramDoesTexturing());
            // The controller's answer must equal a direct lookup on the successor and not a value
            // left over from the deleted program.
            EXPECT_EQ(controller.GetUniformLocation(Names::Map_Diffuse),
                      glGetUniformLocation(successor, Names::Map_Diffuse));
        }

        TEST_F(ShaderControllerOnDriver, FailedLinkStoresNothingAndKeepsThePreviousProgram)
        {
            controller.LoadShaderProgram(0, GLInfo::V_1_30, false, 0);
            controller.UseProgram(0);
            const GLuint original = CurrentProgramName();
            // Stopping here lets the later UseProgram(0) show that id 0 still maps to the original
            // object, and not merely that it stayed current.
            controller.StopProgams();

            // The shader declares missing() but never defines it, so it compiles and only the link
            // fails.
            const Shader unlinkable(Shader::Vertex,
                                    "#version 110\nvec4 missing();\nvoid main()\n{\ngl_Position = missing();\n}");
            const Shader fragment(Shader::Fragment, ShaderSource::Frag(GLInfo::V_1_10, false, 0));
            EXPECT_THROW(controller.LoadShaderProgram(0, unlinkable, fragment, false, false), ShaderLinkException);
            // One failed load replaces an existing id and the other creates a new id; both must
            // leave the loaded programs unchanged.
            EXPECT_THROW(controller.LoadShaderProgram(5, unlinkable, fragment, false, false), ShaderLinkException);

            controller.UseProgram(0);
            EXPECT_EQ(CurrentProgramName(), original);
            // The failed load under id 5 must not have registered that id.
            EXPECT_EQ(ThrownMessage([this] { controller.UseProgram(5); }), "Requested shader program has not been loaded");
        }

        TEST_F(ShaderControllerOnDriver, WithoutACurrentProgramQueriesAndSettersDoNothing)
        {
            // Textured and lit, so every query and setter below would find a target if the
            // controller ignored that no program is current.
            controller.LoadShaderProgram(0, GLInfo::V_1_30, true, 1);
            controller.UseProgram(0);
            controller.StopProgams();
            EXPECT_EQ(CurrentProgramName(), 0U);
            // A second stop with nothing current must also be harmless.
            controller.StopProgams();

            const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            ClearGLErrors();
            EXPECT_EQ(controller.GetAttributeLocation(Names::Vert_Pos), -1);
            EXPECT_EQ(controller.GetUniformLocation(Names::Mat_MVP), -1);
            EXPECT_FALSE(controller.CurrentProgramDoesLighting());
            EXPECT_FALSE(controller.CurrentProgramDoesTexturing());
            controller.SetMatrix4Uniform(Names::Mat_MVP, identity);
            controller.SetMatrix3Uniform(Names::Mat_Normal, identity);
            controller.SetTextureUniform(Names::Map_Diffuse, 1);
            controller.SetLightUniforms(0, Light{});
            controller.DisableCurrentProgramAttributes();
            // A uniform setter that reached GL with no program in use would raise
            // GL_INVALID_OPERATION here.
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }

        TEST_F(ShaderControllerOnDriver, SwitchingProgramsDisablesOnlyTheOldProgramsAttributes)
        {
            // Program 0 is textured and lit, so it uses all four generic attributes; program 1 is
            // neither textured nor lit.
            controller.LoadShaderProgram(0, GLInfo::V_1_30, true, 1);
            controller.LoadShaderProgram(1, GLInfo::V_1_30, false, 0);
            controller.UseProgram(0);

            std::vector<GLuint> used;
            // The test enables these arrays itself, so only UseProgram can turn them off
            // afterwards.
            for (const char* name : {Names::Vert_Pos, Names::Vert_Normal, Names::Vert_Tex, Names::Color})
            {
                const GLint location = controller.GetAttributeLocation(name);
                ASSERT_NE(location, -1) << name;
                used.push_back(static_cast<GLuint>(location));
                glEnableVertexAttribArray(static_cast<GLuint>(location));
            }
            // Picks the lowest index that program 0 does not use: if program 0 holds 0 to 3 this
            // gives 4, and if it holds 1 to 4 it gives 0.
            GLuint unrelated = 0;
            while (std::find(used.begin(), used.end(), unrelated) != used.end())
            {
                ++unrelated;
            }
            glEnableVertexAttribArray(unrelated);

            controller.UseProgram(1);

            const auto enabled = [](GLuint index) {
                // -1 marks a query that wrote nothing, so it cannot be mistaken for GL_FALSE or
                // GL_TRUE.
                GLint value = -1;
                glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
                return value;
            };
            for (const GLuint location : used)
            {
                SCOPED_TRACE(location);
                EXPECT_EQ(enabled(location), GL_FALSE);
            }
            // An index program 0 does not use stays enabled, so the switch must not disable every
            // array.
            EXPECT_EQ(enabled(unrelated), GL_TRUE);
        }

        TEST_F(ShaderControllerOnDriver, MatrixAndTextureUniformsReachTheDriverUnchanged)
        {
            controller.LoadShaderProgram(0, GLInfo::V_1_30, true, 1);
            controller.UseProgram(0);
            const GLuint program = CurrentProgramName();

            std::vector<float> matrix4(16);
            for (std::size_t index = 0; index < matrix4.size(); ++index)
            {
                // Gives distinct values from -7.0 at index 0 to 15.5 at index 15, so any
                // reordering or transposition of the floats shows up.
                matrix4[index] = static_cast<float>(index) * 1.5f - 7.0f;
            }
            const std::vector<float> matrix3 = {0.5f, -1.0f, 2.0f, 3.25f, 4.0f, -5.5f, 6.0f, 7.0f, 8.75f};

            controller.SetMatrix4Uniform(Names::Mat_MVP, matrix4.data());
            // The reversed copy runs from 15.5 down to -7.0 and tells Mat_MV apart from Mat_MVP.
            const std::vector<float> otherMatrix4(matrix4.rbegin(), matrix4.rend());
            controller.SetMatrix4Uniform(Names::Mat_MV, otherMatrix4.data());
            controller.SetMatrix3Uniform(Names::Mat_Normal, matrix3.data());
            controller.SetTextureUniform(Names::Map_Diffuse, 3);

            // Exact float equality, so the setters must pass the arrays through without conversion
            // or reordering.
            EXPECT_EQ(UniformFloats(program, Names::Mat_MVP, 16), matrix4);
            EXPECT_EQ(UniformFloats(program, Names::Mat_MV, 16), otherMatrix4);
            EXPECT_EQ(UniformFloats(program, Names::Mat_Normal, 9), matrix3);
            GLint unit = -1;
            // Sampler uniforms hold a texture unit index, so they are read back with
            // glGetUniformiv.
            glGetUniformiv(program, glGetUniformLocation(program, Names::Map_Diffuse), &unit);
            EXPECT_EQ(unit, 3);
        }

        TEST_F(ShaderControllerOnDriver, LightUniformsReachTheDriverForTheirIndexOnly)
        {
            // Two lights, so index 1 exists and index 2 does not.
            controller.LoadShaderProgram(0, GLInfo::V_1_30, false, 2);
            controller.UseProgram(0);
            const GLuint program = CurrentProgramName();
            const auto lightUniform = [program](const std::string& baseName, unsigned int index, std::size_t count) {
                return UniformFloats(program, Names::GetMultiVariableName(baseName, index), count);
            };

            Light light;
            light.eyePosition = Vector3(1.5f, -2.0f, 3.25f);
            // Channels are expected divided by 255: 255 gives 1.0, 128 gives 128/255 (about
            // 0.502), and 0 gives 0.0.
            light.diffuse = Color(255, 128, 0, 255);
            light.attenuation = 0.5f;
            light.linearAttenuation = 0.25f;
            light.quadraticAttenuation = 0.125f;
            controller.SetLightUniforms(1, light);

            EXPECT_EQ(lightUniform(Names::Light_EyePos, 1, 3), (std::vector<float>{1.5f, -2.0f, 3.25f}));
            EXPECT_EQ(lightUniform(Names::Light_Diffuse, 1, 4),
                      (std::vector<float>{1.0f, static_cast<float>(128 / 255.0), 0.0f, 1.0f}));
            EXPECT_EQ(lightUniform(Names::Light_Attenuation, 1, 1), std::vector<float>{0.5f});
            EXPECT_EQ(lightUniform(Names::Light_LinearAttenuation, 1, 1), std::vector<float>{0.25f});
            EXPECT_EQ(lightUniform(Names::Light_QuadraticAttenuation, 1, 1), std::vector<float>{0.125f});

            // Light 0 keeps its initial zeros, and index 2 does not exist in
            // a two-light program.
            Light other;
            other.eyePosition = Vector3(9.0f, 9.0f, 9.0f);
            other.diffuse = Color(1, 2, 3, 4);
            other.attenuation = 9.0f;
            ClearGLErrors();
            // Index 2 has no uniforms in a two-light program; the call must raise no GL error and
            // must leave both existing lights as they were.
            controller.SetLightUniforms(2, other);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            for (unsigned int index : {0U, 1U})
            {
                SCOPED_TRACE(index);
                const bool written = index == 1;
                EXPECT_EQ(lightUniform(Names::Light_EyePos, index, 3),
                          written ? (std::vector<float>{1.5f, -2.0f, 3.25f}) : std::vector<float>(3, 0.0f));
                EXPECT_EQ(lightUniform(Names::Light_Attenuation, index, 1),
                          std::vector<float>{written ? 0.5f : 0.0f});
            }
        }
    }
}
