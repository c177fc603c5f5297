#include "Quarn/Rendering/ShaderProgram.h"

#include "Quarn/Rendering/ShaderInfoLog.h"
#include "Quarn/Rendering/ShaderLinkException.h"

namespace Quarn
{
    ShaderProgram::ShaderProgram(const Shader& vertex, const Shader& fragment, bool doesTexturing, bool doesLighting)
        : program(glCreateProgram()), doesTexturing(doesTexturing), doesLighting(doesLighting)
    {
        glAttachShader(program, vertex.GetName());
        glAttachShader(program, fragment.GetName());
        glLinkProgram(program);

        GLint status = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &status);
        // Detached whatever the outcome, so deleting the shaders frees them at
        // once instead of waiting for this program.
        glDetachShader(program, vertex.GetName());
        glDetachShader(program, fragment.GetName());
        if (status == GL_TRUE)
        {
            return;
        }

        const std::string log = ReadInfoLog(program, glGetProgramiv, glGetProgramInfoLog);
        // The destructor does not run for a constructor that throws.
        glDeleteProgram(program);
        throw ShaderLinkException("Shader program failed to link.\n\nLog:\n" + log);
    }

    ShaderProgram::~ShaderProgram()
    {
        glDeleteProgram(program);
    }

    void ShaderProgram::Use() const
    {
        glUseProgram(program);
    }

    void ShaderProgram::Stop() const
    {
        glUseProgram(0);
    }

    GLint ShaderProgram::GetAttributeLocation(const std::string& name) const
    {
        const auto cached = attributeLocations.find(name);
        if (cached != attributeLocations.end())
        {
            return cached->second;
        }
        const GLint location = glGetAttribLocation(program, name.c_str());
        attributeLocations.emplace(name, location);
        return location;
    }

    GLint ShaderProgram::GetUniformLocation(const std::string& name) const
    {
        const auto cached = uniformLocations.find(name);
        if (cached != uniformLocations.end())
        {
            return cached->second;
        }
        const GLint location = glGetUniformLocation(program, name.c_str());
        uniformLocations.emplace(name, location);
        return location;
    }

    bool ShaderProgram::DoesTexturing() const
    {
        return doesTexturing;
    }

    bool ShaderProgram::DoesLighting() const
    {
        return doesLighting;
    }

    GLuint ShaderProgram::GetName() const
    {
        return program;
    }
}
