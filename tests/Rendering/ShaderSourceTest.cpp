/*
 * Checks the GLSL text that ShaderSource::Vert and Frag generate for each version, texture setting
 * and light count, without an OpenGL context. One table compares whole texts against literal
 * expectations. The other tests check properties across many combinations: the first colour line
 * of lit untextured fragments, pre-1.30 versions sharing one body, and the order and count of
 * per-light declarations and statements. They also check the closing brace with no trailing
 * newline and the naming of indexed variables. The constants below hold the per-light pieces for
 * light 0, so the table and the order test compare the same text.
 */
#include "Quarn/Rendering/ShaderSourceStore.h"
#include "Quarn/Rendering/ShaderVariables.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace Quarn
{
    namespace
    {
        using ShaderSource::Frag;
        using ShaderSource::Vert;

        // Vertex statements for light 0: the vector to the light in view space, its length d, and
        // the attenuation 1 / (constant + linear * d + quadratic * d * d). At d = 2 with factors
        // 1, 0.5 and 0.25 this gives 1 / 3. These statements declare lightDistance, which later
        // lights reuse without declaring it again.
        const std::string LightStatements0 =
            "ToLightDirection_0 = Light_EyePos_0 - positionInViewSpace;\n"
            "float lightDistance = length(ToLightDirection_0);\n"
            "CalculatedLightAttenuation_0 = 1.0 / (Light_Attenuation_0 + (Light_LinearAttenuation_0 * lightDistance) + "
            "(Light_QuadraticAttenuation_0 * lightDistance * lightDistance));\n";

        // Fragment statement for light 0: adds the light's diffuse colour, scaled by the clamped
        // cosine between the normal and the light direction and by the attenuation from the vertex
        // stage.
        const std::string DiffuseTerm0 = "diffuseColor += clamp(dot(normal, normalize(ToLightDirection_0)), 0.0, 1.0) * "
                                         "CalculatedLightAttenuation_0 * Light_Diffuse_0;\n";

        // One row of the full-text table: generated is built when the table is filled, and
        // expected is the literal text.
        struct TextCase
        {
            const char* name;
            std::string generated;
            std::string expected;
        };

        TEST(ShaderSourceGeneration, ProducesTheCompleteTexts)
        {
            // Each row fixes every line and its order, so any change in declaration order,
            // whitespace or qualifiers fails here. 1.30 and ES 1.00 use their own attributes and
            // uniforms, while 1.10 and 1.20 read built-ins such as gl_Vertex, gl_Color and
            // gl_ModelViewProjectionMatrix. ES 1.00 vertex texts ask for highp floats and fragment
            // texts for mediump, while 1.30 uses mediump in both. 1.30 fragments write
            // mygl_FragColor, the others gl_FragColor.
            const TextCase cases[] = {
                {"1.30 vertex, untextured, unlit", Vert(GLInfo::V_1_30, false, 0),
                 "#version 130\n"
                 "precision mediump float;\n"
                 "in vec4 Vert_Pos;\n"
                 "in vec4 Color;\n"
                 "out vec4 out_Color;\n"
                 "uniform mat4 Mat_MVP;\n"
                 "void main()\n"
                 "{\n"
                 "out_Color = Color;\n"
                 "gl_Position = Mat_MVP * Vert_Pos;\n"
                 "}"},
                {"1.30 fragment, untextured, unlit", Frag(GLInfo::V_1_30, false, 0),
                 "#version 130\n"
                 "precision mediump float;\n"
                 "in vec4 out_Color;\n"
                 "out vec4 mygl_FragColor;\n"
                 "void main()\n"
                 "{\n"
                 "mygl_FragColor = out_Color;\n"
                 "}"},
                {"1.10 vertex, untextured, unlit", Vert(GLInfo::V_1_10, false, 0),
                 "#version 110\n"
                 "void main()\n"
                 "{\n"
                 "gl_FrontColor = gl_Color;\n"
                 "gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                 "}"},
                {"1.10 fragment, untextured, unlit", Frag(GLInfo::V_1_10, false, 0),
                 "#version 110\n"
                 "void main()\n"
                 "{\n"
                 "gl_FragColor = gl_Color;\n"
                 "}"},
                {"1.30 vertex, textured, one light", Vert(GLInfo::V_1_30, true, 1),
                 "#version 130\n"
                 "precision mediump float;\n"
                 "in vec4 Vert_Pos;\n"
                 "in vec4 Color;\n"
                 "out vec4 out_Color;\n"
                 "uniform mat4 Mat_MVP;\n"
                 "in vec2 Vert_Tex;\n"
                 "out vec2 out_Vert_Tex;\n"
                 "uniform mat4 Mat_MV;\n"
                 "in vec3 Vert_Normal;\n"
                 "out vec3 out_Vert_Normal;\n"
                 "uniform mat3 Mat_Normal;\n"
                 "uniform vec3 Light_EyePos_0;\n"
                 "uniform float Light_Attenuation_0;\n"
                 "uniform float Light_LinearAttenuation_0;\n"
                 "uniform float Light_QuadraticAttenuation_0;\n"
                 "out vec3 ToLightDirection_0;\n"
                 "out float CalculatedLightAttenuation_0;\n"
                 "void main()\n"
                 "{\n"
                 "out_Color = Color;\n"
                 "out_Vert_Tex = Vert_Tex;\n"
                 "out_Vert_Normal = normalize(Mat_Normal * Vert_Normal);\n"
                 "vec3 positionInViewSpace = vec3(Mat_MV * Vert_Pos);\n" +
                     LightStatements0 +
                     "gl_Position = Mat_MVP * Vert_Pos;\n"
                     "}"},
                {"1.30 fragment, textured, one light", Frag(GLInfo::V_1_30, true, 1),
                 "#version 130\n"
                 "precision mediump float;\n"
                 "in vec4 out_Color;\n"
                 "in vec2 out_Vert_Tex;\n"
                 "uniform sampler2D Map_Diffuse;\n"
                 "in vec3 out_Vert_Normal;\n"
                 "in vec3 ToLightDirection_0;\n"
                 "in float CalculatedLightAttenuation_0;\n"
                 "uniform vec4 Light_Diffuse_0;\n"
                 "out vec4 mygl_FragColor;\n"
                 "void main()\n"
                 "{\n"
                 "vec4 diffuseColor = out_Color * texture2D(Map_Diffuse, out_Vert_Tex);\n"
                 "vec3 normal = normalize(out_Vert_Normal);\n" +
                     DiffuseTerm0 +
                     "mygl_FragColor = diffuseColor;\n"
                     "}"},
                {"1.20 vertex, textured, one light", Vert(GLInfo::V_1_20, true, 1),
                 "#version 120\n"
                 "varying vec3 out_Vert_Normal;\n"
                 "uniform vec3 Light_EyePos_0;\n"
                 "uniform float Light_Attenuation_0;\n"
                 "uniform float Light_LinearAttenuation_0;\n"
                 "uniform float Light_QuadraticAttenuation_0;\n"
                 "varying vec3 ToLightDirection_0;\n"
                 "varying float CalculatedLightAttenuation_0;\n"
                 "void main()\n"
                 "{\n"
                 "gl_FrontColor = gl_Color;\n"
                 "gl_TexCoord[0] = gl_MultiTexCoord0;\n"
                 "out_Vert_Normal = normalize(gl_NormalMatrix * gl_Normal);\n"
                 "vec3 positionInViewSpace = vec3(gl_ModelViewMatrix * gl_Vertex);\n" +
                     LightStatements0 +
                     "gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                     "}"},
                {"1.20 fragment, textured, one light", Frag(GLInfo::V_1_20, true, 1),
                 "#version 120\n"
                 "uniform sampler2D Map_Diffuse;\n"
                 "varying vec3 out_Vert_Normal;\n"
                 "varying vec3 ToLightDirection_0;\n"
                 "varying float CalculatedLightAttenuation_0;\n"
                 "uniform vec4 Light_Diffuse_0;\n"
                 "void main()\n"
                 "{\n"
                 "vec4 diffuseColor = gl_Color * texture2D(Map_Diffuse, gl_TexCoord[0].st);\n"
                 "vec3 normal = normalize(out_Vert_Normal);\n" +
                     DiffuseTerm0 +
                     "gl_FragColor = diffuseColor;\n"
                     "}"},
                {"1.10 fragment, textured, unlit", Frag(GLInfo::V_1_10, true, 0),
                 "#version 110\n"
                 "uniform sampler2D Map_Diffuse;\n"
                 "void main()\n"
                 "{\n"
                 "gl_FragColor = gl_Color * texture2D(Map_Diffuse, gl_TexCoord[0].st);\n"
                 "}"},
                {"1.30 fragment, textured, unlit", Frag(GLInfo::V_1_30, true, 0),
                 "#version 130\n"
                 "precision mediump float;\n"
                 "in vec4 out_Color;\n"
                 "in vec2 out_Vert_Tex;\n"
                 "uniform sampler2D Map_Diffuse;\n"
                 "out vec4 mygl_FragColor;\n"
                 "void main()\n"
                 "{\n"
                 "mygl_FragColor = out_Color * texture2D(Map_Diffuse, out_Vert_Tex);\n"
                 "}"},
                {"ES 1.00 vertex, untextured, unlit", Vert(GLInfo::V_ES_1_00, false, 0),
                 "#version 100\n"
                 "precision highp float;\n"
                 "attribute vec4 Vert_Pos;\n"
                 "attribute vec4 Color;\n"
                 "varying vec4 out_Color;\n"
                 "uniform mat4 Mat_MVP;\n"
                 "void main()\n"
                 "{\n"
                 "out_Color = Color;\n"
                 "gl_Position = Mat_MVP * Vert_Pos;\n"
                 "}"},
                {"ES 1.00 fragment, untextured, unlit", Frag(GLInfo::V_ES_1_00, false, 0),
                 "#version 100\n"
                 "precision mediump float;\n"
                 "varying vec4 out_Color;\n"
                 "void main()\n"
                 "{\n"
                 "gl_FragColor = out_Color;\n"
                 "}"},
                {"ES 1.00 vertex, textured, one light", Vert(GLInfo::V_ES_1_00, true, 1),
                 "#version 100\n"
                 "precision highp float;\n"
                 "attribute vec4 Vert_Pos;\n"
                 "attribute vec4 Color;\n"
                 "varying vec4 out_Color;\n"
                 "uniform mat4 Mat_MVP;\n"
                 "attribute vec2 Vert_Tex;\n"
                 "varying vec2 out_Vert_Tex;\n"
                 "uniform mat4 Mat_MV;\n"
                 "attribute vec3 Vert_Normal;\n"
                 "varying vec3 out_Vert_Normal;\n"
                 "uniform mat3 Mat_Normal;\n"
                 "uniform vec3 Light_EyePos_0;\n"
                 "uniform float Light_Attenuation_0;\n"
                 "uniform float Light_LinearAttenuation_0;\n"
                 "uniform float Light_QuadraticAttenuation_0;\n"
                 "varying vec3 ToLightDirection_0;\n"
                 "varying float CalculatedLightAttenuation_0;\n"
                 "void main()\n"
                 "{\n"
                 "out_Color = Color;\n"
                 "out_Vert_Tex = Vert_Tex;\n"
                 "out_Vert_Normal = normalize(Mat_Normal * Vert_Normal);\n"
                 "vec3 positionInViewSpace = vec3(Mat_MV * Vert_Pos);\n" +
                     LightStatements0 +
                     "gl_Position = Mat_MVP * Vert_Pos;\n"
                     "}"},
                {"ES 1.00 fragment, textured, one light", Frag(GLInfo::V_ES_1_00, true, 1),
                 "#version 100\n"
                 "precision mediump float;\n"
                 "varying vec4 out_Color;\n"
                 "varying vec2 out_Vert_Tex;\n"
                 "uniform sampler2D Map_Diffuse;\n"
                 "varying vec3 out_Vert_Normal;\n"
                 "varying vec3 ToLightDirection_0;\n"
                 "varying float CalculatedLightAttenuation_0;\n"
                 "uniform vec4 Light_Diffuse_0;\n"
                 "void main()\n"
                 "{\n"
                 "vec4 diffuseColor = out_Color * texture2D(Map_Diffuse, out_Vert_Tex);\n"
                 "vec3 normal = normalize(out_Vert_Normal);\n" +
                     DiffuseTerm0 +
                     "gl_FragColor = diffuseColor;\n"
                     "}"},
                {"ES 1.00 fragment, textured, unlit", Frag(GLInfo::V_ES_1_00, true, 0),
                 "#version 100\n"
                 "precision mediump float;\n"
                 "varying vec4 out_Color;\n"
                 "varying vec2 out_Vert_Tex;\n"
                 "uniform sampler2D Map_Diffuse;\n"
                 "void main()\n"
                 "{\n"
                 "gl_FragColor = out_Color * texture2D(Map_Diffuse, out_Vert_Tex);\n"
                 "}"},
                {"1.30 vertex, textured, unlit", Vert(GLInfo::V_1_30, true, 0),
                 "#version 130\n"
                 "precision mediump float;\n"
                 "in vec4 Vert_Pos;\n"
                 "in vec4 Color;\n"
                 "out vec4 out_Color;\n"
                 "uniform mat4 Mat_MVP;\n"
                 "in vec2 Vert_Tex;\n"
                 "out vec2 out_Vert_Tex;\n"
                 "void main()\n"
                 "{\n"
                 "out_Color = Color;\n"
                 "out_Vert_Tex = Vert_Tex;\n"
                 "gl_Position = Mat_MVP * Vert_Pos;\n"
                 "}"},
            };
            // All rows run even after a mismatch, since EXPECT_EQ does not stop the loop.
            for (const TextCase& testCase : cases)
            {
                SCOPED_TRACE(testCase.name);
                // On failure gtest prints both texts, and the trace names the row.
                EXPECT_EQ(testCase.generated, testCase.expected);
            }
        }

        // Drops everything up to and including the first newline; with no newline, find gives
        // npos, npos + 1 wraps to 0, and the whole text comes back.
        std::string WithoutFirstLine(const std::string& text)
        {
            return text.substr(text.find('\n') + 1);
        }

        // Keeps the first line with its newline; with no newline, the length npos + 1 wraps to 0
        // and the result is empty.
        std::string FirstLine(const std::string& text)
        {
            return text.substr(0, text.find('\n') + 1);
        }

        // Row of the version-line test: the version passed in and the exact first line its texts
        // must start with.
        struct VersionLineCase
        {
            const char* name;
            GLInfo::GLSLVersion version;
            std::string expectedFirstLine;
        };

        // Without a texture, a lit fragment's diffuse colour starts from the interpolated colour
        // alone: out_Color for 1.30 and ES 1.00, gl_Color for 1.10 and 1.20.
        TEST(ShaderSourceGeneration, LitUntexturedFragmentsStartFromTheInterpolatedColour)
        {
            struct Case
            {
                const char* name;
                std::string generated;
                std::string line;
            };
            // The 1.10 row uses two lights, so the starting line is also checked in a text with
            // several accumulation lines after it.
            const Case cases[] = {
                {"1.30", Frag(GLInfo::V_1_30, false, 1), "\nvec4 diffuseColor = out_Color;\n"},
                {"ES 1.00", Frag(GLInfo::V_ES_1_00, false, 1), "\nvec4 diffuseColor = out_Color;\n"},
                {"1.20", Frag(GLInfo::V_1_20, false, 1), "\nvec4 diffuseColor = gl_Color;\n"},
                {"1.10", Frag(GLInfo::V_1_10, false, 2), "\nvec4 diffuseColor = gl_Color;\n"},
            };
            for (const Case& testCase : cases)
            {
                SCOPED_TRACE(testCase.name);
                // The newlines on both sides mean the match must be a whole line on its own; the
                // full text is printed on failure.
                EXPECT_NE(testCase.generated.find(testCase.line), std::string::npos) << testCase.generated;
                // No texture2D may appear anywhere, since the text is untextured.
                EXPECT_EQ(testCase.generated.find("texture2D"), std::string::npos) << testCase.generated;
            }
        }

        // 1.20, V_None and an unnamed version value must all produce the 1.10 body; only the first
        // line differs, and the last two are expected to print #version 130.
        TEST(ShaderSourceGeneration, PreGLSL130TextsDifferOnlyInTheirVersionLine)
        {
            // The cast makes a version value that no enumerator used here names; it is expected to
            // behave like V_None.
            const VersionLineCase cases[] = {
                {"1.20", GLInfo::V_1_20, "#version 120\n"},
                {"none", GLInfo::V_None, "#version 130\n"},
                {"out-of-scale value", static_cast<GLInfo::GLSLVersion>(7), "#version 130\n"},
            };
            for (const VersionLineCase& testCase : cases)
            {
                SCOPED_TRACE(testCase.name);
                for (const bool textured : {false, true})
                {
                    // Zero and two lights cover texts with and without the per-light blocks.
                    for (const unsigned int numLights : {0U, 2U})
                    {
                        SCOPED_TRACE(std::string(textured ? "textured, " : "untextured, ") + std::to_string(numLights) +
                                     " lights");
                        const std::string vertex = Vert(testCase.version, textured, numLights);
                        const std::string fragment = Frag(testCase.version, textured, numLights);
                        // The version line must match exactly, newline included.
                        EXPECT_EQ(FirstLine(vertex), testCase.expectedFirstLine);
                        EXPECT_EQ(FirstLine(fragment), testCase.expectedFirstLine);
                        // The rest of each text must equal the 1.10 text for the same texture and
                        // light settings.
                        EXPECT_EQ(WithoutFirstLine(vertex), WithoutFirstLine(Vert(GLInfo::V_1_10, textured, numLights)));
                        EXPECT_EQ(WithoutFirstLine(fragment), WithoutFirstLine(Frag(GLInfo::V_1_10, textured, numLights)));
                    }
                }
            }
        }

        // Counts matches of part in text. The search restarts one past each hit, so overlapping
        // matches count: aa in aaa gives 2. An empty part matches at every position, size + 1
        // times.
        std::string::size_type CountOccurrences(const std::string& text, const std::string& part)
        {
            std::string::size_type count = 0;
            for (std::string::size_type position = text.find(part); position != std::string::npos;
                 position = text.find(part, position + 1))
            {
                ++count;
            }
            return count;
        }

        /// Every part occurs exactly once, and in the given order.
        void ExpectInOrder(const std::string& text, const std::initializer_list<std::string>& parts)
        {
            // Starts at 0, so the first part may sit anywhere.
            std::string::size_type previous = 0;
            for (const std::string& part : parts)
            {
                SCOPED_TRACE(part);
                // Exactly one match is required, so a declaration repeated for another light or a
                // duplicated statement fails here.
                EXPECT_EQ(CountOccurrences(text, part), 1U);
                const std::string::size_type position = text.find(part);
                // ASSERT only leaves this helper, so the calling test goes on with its next check.
                ASSERT_NE(position, std::string::npos);
                // Positions are those of the single matches, so each part must start at or after
                // the previous one.
                EXPECT_GE(position, previous);
                previous = position;
            }
        }

        // Two lights must each get their four uniforms and two varyings in light order. The vertex
        // body must run light 0's block before light 1's, and light 1 must reuse the lightDistance
        // local instead of declaring another.
        TEST(ShaderSourceGeneration, TwoLightsAreDeclaredInOrderAndShareOneDistanceLocal)
        {
            // vertexVarying and fragmentVarying hold the qualifiers each version uses for values
            // passed between stages: out and in for 1.30, varying for ES 1.00 and 1.10.
            const struct
            {
                const char* name;
                GLInfo::GLSLVersion version;
                std::string vertexVarying;
                std::string fragmentVarying;
            } cases[] = {
                {"1.30", GLInfo::V_1_30, "out", "in"},
                {"ES 1.00", GLInfo::V_ES_1_00, "varying", "varying"},
                {"1.10", GLInfo::V_1_10, "varying", "varying"},
            };
            for (const auto& testCase : cases)
            {
                SCOPED_TRACE(testCase.name);
                // Untextured, so the order checks see only the base and per-light declarations.
                const std::string vertex = Vert(testCase.version, false, 2);
                const std::string fragment = Frag(testCase.version, false, 2);
                // The leading newline in light 1's distance line makes it match only where
                // lightDistance starts a line, which rules out a second float lightDistance
                // declaration there.
                ExpectInOrder(vertex, {
                                          "uniform vec3 Light_EyePos_0;\n",
                                          "uniform float Light_Attenuation_0;\n",
                                          "uniform float Light_LinearAttenuation_0;\n",
                                          "uniform float Light_QuadraticAttenuation_0;\n",
                                          testCase.vertexVarying + " vec3 ToLightDirection_0;\n",
                                          testCase.vertexVarying + " float CalculatedLightAttenuation_0;\n",
                                          "uniform vec3 Light_EyePos_1;\n",
                                          "uniform float Light_Attenuation_1;\n",
                                          "uniform float Light_LinearAttenuation_1;\n",
                                          "uniform float Light_QuadraticAttenuation_1;\n",
                                          testCase.vertexVarying + " vec3 ToLightDirection_1;\n",
                                          testCase.vertexVarying + " float CalculatedLightAttenuation_1;\n",
                                          "void main()\n",
                                          LightStatements0,
                                          "ToLightDirection_1 = Light_EyePos_1 - positionInViewSpace;\n",
                                          "\nlightDistance = length(ToLightDirection_1);\n",
                                          "CalculatedLightAttenuation_1 = 1.0 / (Light_Attenuation_1 + "
                                          "(Light_LinearAttenuation_1 * lightDistance) + "
                                          "(Light_QuadraticAttenuation_1 * lightDistance * lightDistance));\n",
                                      });
                // Checks the whole text, so no light after the first may redeclare the local.
                EXPECT_EQ(CountOccurrences(vertex, "float lightDistance"), 1U);
                // Fragment texts keep the same light order, with each Light_Diffuse uniform
                // following that light's two varyings.
                ExpectInOrder(fragment, {
                                            testCase.fragmentVarying + " vec3 ToLightDirection_0;\n",
                                            testCase.fragmentVarying + " float CalculatedLightAttenuation_0;\n",
                                            "uniform vec4 Light_Diffuse_0;\n",
                                            testCase.fragmentVarying + " vec3 ToLightDirection_1;\n",
                                            testCase.fragmentVarying + " float CalculatedLightAttenuation_1;\n",
                                            "uniform vec4 Light_Diffuse_1;\n",
                                            "void main()\n",
                                            DiffuseTerm0,
                                            "diffuseColor += clamp(dot(normal, normalize(ToLightDirection_1)), 0.0, "
                                            "1.0) * CalculatedLightAttenuation_1 * Light_Diffuse_1;\n",
                                        });
            }
        }

        // Covers every version, including V_None, with both texture settings and 0, 1 or 3 lights,
        // for both stages.
        TEST(ShaderSourceGeneration, EveryTextEndsWithAClosingBraceAndNoNewline)
        {
            for (const GLInfo::GLSLVersion version : {GLInfo::V_None, GLInfo::V_1_10, GLInfo::V_1_20, GLInfo::V_1_30,
                                                      GLInfo::V_ES_1_00})
            {
                for (const bool textured : {false, true})
                {
                    for (const unsigned int numLights : {0U, 1U, 3U})
                    {
                        // Versions appear in the trace as their integer enum values.
                        SCOPED_TRACE(testing::Message() << "version " << static_cast<int>(version)
                                                        << (textured ? ", textured, " : ", untextured, ") << numLights
                                                        << " lights");
                        for (const std::string& text :
                             {Vert(version, textured, numLights), Frag(version, textured, numLights)})
                        {
                            // substr(size - 2) needs at least two characters; on a shorter text
                            // size - 2 wraps and substr would throw, so the assertion stops first.
                            ASSERT_GE(text.size(), 2U);
                            // The last two characters must be a newline and a closing brace, so no
                            // text ends with a trailing newline.
                            EXPECT_EQ(text.substr(text.size() - 2), "\n}");
                        }
                    }
                }
            }
        }

        // Indexed variable names are the base name, an underscore, and the index in decimal.
        TEST(ShaderSourceGeneration, MultiVariableNamesAppendTheDecimalIndex)
        {
            // Two-digit indices are written in full, with no padding or separator.
            EXPECT_EQ(ShaderSource::GetMultiVariableName("Light_Diffuse", 10), "Light_Diffuse_10");
            EXPECT_EQ(ShaderSource::GetMultiVariableName(ShaderSource::Light_EyePos, 0), "Light_EyePos_0");
            // 4294967295 is the largest 32-bit unsigned value; it must print in full with no sign.
            EXPECT_EQ(ShaderSource::GetMultiVariableName("x", 4294967295U), "x_4294967295");
        }
    }
}
