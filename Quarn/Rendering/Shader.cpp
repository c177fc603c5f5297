/*
 * Wraps one OpenGL shader object. The constructor creates it, compiles it and checks the compile
 * status; the destructor deletes it. As a result, any Shader that finishes construction holds a
 * shader object that compiled successfully.
 */
#include "Quarn/Rendering/Shader.h"

#include "Quarn/Math/Exception.h"
#include "Quarn/Rendering/Detail/ShaderInfoLog.h"

#include <GL/glew.h>

#include <type_traits>

// The header states the object name without GLEW.
static_assert(std::is_same_v<GLuint, unsigned int>);

namespace Quarn
{
    Shader::Shader(ShaderType type, const std::string& source)
        : shader(glCreateShader(type == Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER))
    {
        const GLchar* text = source.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);

        // Starting at GL_FALSE means a query that writes nothing counts as a failed compile.
        GLint status = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
        if (status == GL_TRUE)
        {
            return;
        }

        // The log is read before the delete, because it belongs to the shader object.
        const std::string log = Detail::ReadInfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        // The destructor does not run for a constructor that throws.
        glDeleteShader(shader);
        throw Exception("Shader compilation failed.\n\nLog:\n" + log);
    }

    Shader::~Shader()
    {
        glDeleteShader(shader);
    }

    GLuint Shader::GetName() const
    {
        return shader;
    }
}
