#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <string>
#include <vector>

namespace Quarn::Testing
{
    /// Discards every pending OpenGL error so a later glGetError reports only
    /// what the code under test raised.
    inline void ClearGLErrors()
    {
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    inline GLuint CurrentProgramName()
    {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        return static_cast<GLuint>(program);
    }

    /// The first `count` floats of the uniform `name` of `program`, read
    /// back from the driver.
    inline std::vector<float> UniformFloats(GLuint program, const std::string& name, std::size_t count)
    {
        std::vector<float> values(16, -12345.0f);
        glGetUniformfv(program, glGetUniformLocation(program, name.c_str()), values.data());
        values.resize(count);
        return values;
    }

    inline std::vector<float> FloatState(GLenum name, std::size_t count)
    {
        std::vector<float> values(16, -12345.0f);
        glGetFloatv(name, values.data());
        values.resize(count);
        return values;
    }
}
