/*
 * Exercises Shader and ShaderProgram on a live OpenGL context from the GLTest fixture. The
 * expected results come from raw GL calls made on the same inputs. CompileLogOf and LinkLogOf
 * compile or link the same sources directly, so each expected error text is the driver's own log
 * and not a fixed string. The tests cover stage selection, compile failure, the link, detach and
 * delete lifecycle, link failure, and location caching. The caching test relinks the program
 * object behind ShaderProgram's back, so only a cached answer can stay unchanged.
 */
#include "Quarn/Rendering/Shader.h"
#include "Quarn/Rendering/ShaderLinkException.h"
#include "Quarn/Rendering/ShaderProgram.h"

#include "GLReadBack.h"
#include "GLTestFixture.h"
#include "ThrownMessage.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        using Testing::GLTest;
        using Testing::ThrownMessage;

        // An empty subclass: these tests get GLTest's context setup under their own suite name.
        class ShaderOnDriver : public GLTest
        {
        };

        // Both the uniform and the attribute feed gl_Position, so the linker keeps them active and
        // gives them locations that the caching test can look up.
        const std::string VertexSource = "#version 110\n"
                                         "uniform vec4 offset;\n"
                                         "attribute vec4 position;\n"
                                         "void main()\n"
                                         "{\n"
                                         "gl_Position = position + offset;\n"
                                         "}";

        // Declares no inputs, so it links with any of the vertex sources here.
        const std::string FragmentSource = "#version 110\n"
                                           "void main()\n"
                                           "{\n"
                                           "gl_FragColor = vec4(1.0);\n"
                                           "}";

        /// Uses one more attribute and one more uniform than VertexSource.
        const std::string ExtendedVertexSource = "#version 110\n"
                                                 "uniform vec4 offset;\n"
                                                 "uniform vec4 extraOffset;\n"
                                                 "attribute vec4 position;\n"
                                                 "attribute vec4 extra;\n"
                                                 "void main()\n"
                                                 "{\n"
                                                 "gl_Position = position + offset + extra + extraOffset;\n"
                                                 "}";

        /// Compiles, but calls a function no stage defines.
        const std::string UnlinkableVertexSource = "#version 110\n"
                                                   "vec4 undefinedFunction();\n"
                                                   "void main()\n"
                                                   "{\n"
                                                   "gl_Position = undefinedFunction();\n"
                                                   "}";

        // Compiles the source on a throwaway shader object and returns its info log. This is the
        // exact text that Shader is expected to append to its exception message.
        std::string CompileLogOf(GLenum type, const std::string& source)
        {
            const GLuint shader = glCreateShader(type);
            const GLchar* text = source.c_str();
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            // Zero-filled, so the returned string ends at the driver's terminator. A log longer
            // than the buffer comes back truncated.
            std::vector<GLchar> log(4096, '\0');
            glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
            glDeleteShader(shader);
            return log.data();
        }

        // Links the two shaders into a separate program and returns its log. Deleting that program
        // before returning leaves the caller's Shader objects attached to nothing.
        std::string LinkLogOf(const Shader& vertex, const Shader& fragment)
        {
            const GLuint program = glCreateProgram();
            glAttachShader(program, vertex.GetName());
            glAttachShader(program, fragment.GetName());
            glLinkProgram(program);
            std::vector<GLchar> log(4096, '\0');
            glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
            glDeleteProgram(program);
            return log.data();
        }

        GLint ShaderParameter(GLuint shader, GLenum parameter)
        {
            // Starts at -1 so that a query which writes nothing can't be mistaken for a real
            // GL_FALSE or 0.
            GLint value = -1;
            glGetShaderiv(shader, parameter, &value);
            return value;
        }

        TEST_F(ShaderOnDriver, CompilesTheRequestedStageAndDeletesItOnDestruction)
        {
            // Each case maps a Shader::ShaderType to the GL stage it must create. source refers to
            // the namespace-level strings, which outlive the loop.
            const struct
            {
                const char* name;
                Shader::ShaderType type;
                const std::string& source;
                GLenum expectedType;
            } cases[] = {
                {"vertex", Shader::Vertex, VertexSource, GL_VERTEX_SHADER},
                {"fragment", Shader::Fragment, FragmentSource, GL_FRAGMENT_SHADER},
                {"any other value is a fragment shader", static_cast<Shader::ShaderType>(5), FragmentSource,
                 GL_FRAGMENT_SHADER},
            };
            // The third case passes 5, which is not an enumerator. It expects every type other
            // than Vertex to produce a fragment shader.
            for (const auto& testCase : cases)
            {
                SCOPED_TRACE(testCase.name);
                // Declared outside the inner block so the name is still available after the Shader
                // is destroyed.
                GLuint name = 0;
                {
                    const Shader shader(testCase.type, testCase.source);
                    name = shader.GetName();
                    EXPECT_EQ(glIsShader(name), GL_TRUE);
                    EXPECT_EQ(ShaderParameter(name, GL_SHADER_TYPE), static_cast<GLint>(testCase.expectedType));
                    EXPECT_EQ(ShaderParameter(name, GL_COMPILE_STATUS), GL_TRUE);
                }
                // The shader was never attached to a program, so the destructor's delete takes
                // effect at once and the name stops being a shader.
                EXPECT_EQ(glIsShader(name), GL_FALSE);
            }
        }

        TEST_F(ShaderOnDriver, BrokenSourceFailsWithTheDriversLog)
        {
            const std::string broken = "#version 110\nvoid main()\n{\ngl_Position = not valid glsl;\n}";
            const std::string driverLog = CompileLogOf(GL_VERTEX_SHADER, broken);
            // Stops the test if the driver gives no log. Otherwise the comparison below would
            // check only the fixed prefix.
            ASSERT_FALSE(driverLog.empty());

            // ThrownMessage returns a marker text when nothing is thrown, so this single check
            // fails both on no throw and on a wrong message. The expected format is the prefix, a
            // blank line, "Log:", a newline, then the driver log verbatim.
            EXPECT_EQ(ThrownMessage([&broken] { Shader shader(Shader::Vertex, broken); }),
                      "Shader compilation failed.\n\nLog:\n" + driverLog);
        }

        TEST_F(ShaderOnDriver, ProgramLinksDetachesItsShadersAndIsDeletedOnDestruction)
        {
            const Shader vertex(Shader::Vertex, VertexSource);
            const Shader fragment(Shader::Fragment, FragmentSource);
            GLuint name = 0;
            {
                // The third and fourth arguments come back unchanged through DoesTexturing and
                // DoesLighting.
                const ShaderProgram program(vertex, fragment, true, false);
                name = program.GetName();
                EXPECT_EQ(glIsProgram(name), GL_TRUE);
                GLint linked = GL_FALSE;
                glGetProgramiv(name, GL_LINK_STATUS, &linked);
                EXPECT_EQ(linked, GL_TRUE);
                GLint attached = -1;
                glGetProgramiv(name, GL_ATTACHED_SHADERS, &attached);
                // Zero attached shaders after a successful link means the constructor detaches
                // both shaders once linking is done.
                EXPECT_EQ(attached, 0);
                EXPECT_TRUE(program.DoesTexturing());
                EXPECT_FALSE(program.DoesLighting());

                // Use makes this program current and Stop sets the current program back to 0.
                program.Use();
                EXPECT_EQ(Testing::CurrentProgramName(), name);
                program.Stop();
                EXPECT_EQ(Testing::CurrentProgramName(), 0U);
            }
            // After the inner block, the destructor has deleted the program object.
            EXPECT_EQ(glIsProgram(name), GL_FALSE);
        }

        TEST_F(ShaderOnDriver, LinkFailureThrowsShaderLinkExceptionWithTheDriversLog)
        {
            const Shader vertex(Shader::Vertex, UnlinkableVertexSource);
            const Shader fragment(Shader::Fragment, FragmentSource);
            // The same shaders are linked on a separate program, so the expected log is whatever
            // this driver reports for this exact failure.
            const std::string driverLog = LinkLogOf(vertex, fragment);
            ASSERT_FALSE(driverLog.empty());

            try
            {
                // Only ShaderLinkException is caught here. Any other exception type propagates and
                // fails the test.
                const ShaderProgram program(vertex, fragment, false, false);
                ADD_FAILURE() << "linking did not fail";
            }
            catch (const ShaderLinkException& exception)
            {
                EXPECT_EQ(exception.Message(), "Shader program failed to link.\n\nLog:\n" + driverLog);
            }
            // Detached before the program was deleted, so the shaders are
            // attached to nothing and stay intact for their owner.
            EXPECT_EQ(glIsShader(vertex.GetName()), GL_TRUE);
            // GL_DELETE_STATUS being false shows the shader is not flagged for deletion, which
            // would happen if it were still attached to a deleted program.
            EXPECT_EQ(ShaderParameter(vertex.GetName(), GL_DELETE_STATUS), GL_FALSE);
        }

        /// Relinks `program`'s object from other shaders behind its back, so
        /// the driver's answers change while the program's caches do not.
        void RelinkWith(const ShaderProgram& program, const Shader& vertex, const Shader& fragment)
        {
            // ShaderProgram leaves its object with no shaders attached, so these two are the only
            // ones this link uses.
            glAttachShader(program.GetName(), vertex.GetName());
            glAttachShader(program.GetName(), fragment.GetName());
            glLinkProgram(program.GetName());
            // Detaching after the link keeps the new executable and restores the
            // no-shaders-attached state the wrapper left.
            glDetachShader(program.GetName(), vertex.GetName());
            glDetachShader(program.GetName(), fragment.GetName());
        }

        TEST_F(ShaderOnDriver, LocationsAreAskedOnceAndMissingNamesStayCachedAsMinusOne)
        {
            const Shader vertex(Shader::Vertex, VertexSource);
            const Shader extendedVertex(Shader::Vertex, ExtendedVertexSource);
            const Shader fragment(Shader::Fragment, FragmentSource);
            const ShaderProgram program(vertex, fragment, false, false);

            // The first lookups go to the driver and are then cached by name.
            const GLint positionLocation = program.GetAttributeLocation("position");
            const GLint offsetLocation = program.GetUniformLocation("offset");
            EXPECT_EQ(positionLocation, glGetAttribLocation(program.GetName(), "position"));
            EXPECT_EQ(offsetLocation, glGetUniformLocation(program.GetName(), "offset"));
            EXPECT_NE(positionLocation, -1);
            EXPECT_NE(offsetLocation, -1);
            // Names the linked program lacks come back as -1. The later checks show that this -1
            // is cached as well.
            EXPECT_EQ(program.GetAttributeLocation("extra"), -1);
            EXPECT_EQ(program.GetUniformLocation("extraOffset"), -1);

            // Pin "position" elsewhere and make the missing names active.
            const GLuint movedPosition = positionLocation == 5 ? 6 : 5;
            // The binding takes effect only at the next link. The chosen slot always differs from
            // the current one: for example, a current location of 0 moves to 5, and a current
            // location of 5 moves to 6.
            glBindAttribLocation(program.GetName(), movedPosition, "position");
            RelinkWith(program, extendedVertex, fragment);
            // Confirms the driver's answers really changed, so the checks after this prove caching
            // and not an unchanged link.
            ASSERT_EQ(glGetAttribLocation(program.GetName(), "position"), static_cast<GLint>(movedPosition));
            ASSERT_NE(glGetAttribLocation(program.GetName(), "extra"), -1);
            ASSERT_NE(glGetUniformLocation(program.GetName(), "extraOffset"), -1);

            // The wrapper still returns the pre-relink location for "position", and -1 for the
            // names that are now active.
            EXPECT_EQ(program.GetAttributeLocation("position"), positionLocation);
            EXPECT_EQ(program.GetAttributeLocation("extra"), -1);
            EXPECT_EQ(program.GetUniformLocation("extraOffset"), -1);
        }
    }
}
