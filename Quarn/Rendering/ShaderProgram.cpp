/*
 * Owns one linked OpenGL program object built from a vertex Shader and a fragment Shader, plus
 * flags that say whether it textures and lights. Attribute, uniform and per-light locations are
 * looked up the first time they are asked for and cached by name or light index. Because the const
 * accessors fill these caches, the caches have to be mutable. Names the program lacks are cached
 * as -1 as well. The light locations are built from uniform lookups, so they also fill the uniform
 * cache.
 */
#include "Quarn/Rendering/ShaderProgram.h"

#include "Quarn/Rendering/Detail/ShaderInfoLog.h"
#include "Quarn/Rendering/ShaderLinkException.h"
#include "Quarn/Rendering/ShaderVariables.h"

#include <GL/glew.h>

#include <type_traits>

// The header states locations and names without GLEW.
static_assert(std::is_same_v<GLint, int> && std::is_same_v<GLuint, unsigned int>);

namespace Quarn
{
    ShaderProgram::ShaderProgram(const Shader& vertex, const Shader& fragment, bool doesTexturing, bool doesLighting)
        : program(glCreateProgram()), doesTexturing(doesTexturing), doesLighting(doesLighting)
    {
        glAttachShader(program, vertex.GetName());
        glAttachShader(program, fragment.GetName());
        glLinkProgram(program);

        // Starting at GL_FALSE means a query that writes nothing counts as a failed link.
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

        // The log is read before the delete, because it belongs to the program object.
        const std::string log = Detail::ReadInfoLog(program, glGetProgramiv, glGetProgramInfoLog);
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
        // Binding 0 unbinds whatever program is in use, not only this one.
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
        // A -1 result is cached too, so a name the program lacks is never queried a second time.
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

    const ShaderProgram::LightLocations& ShaderProgram::GetLightLocations(const unsigned int lightIndex) const
    {
        const auto cached = lightLocations.find(lightIndex);
        if (cached != lightLocations.end())
        {
            return cached->second;
        }
        const auto location = [this, lightIndex](const char* baseName) {
            // Each light uniform name is built from its base name and the light index by
            // GetMultiVariableName.
            return GetUniformLocation(ShaderSource::GetMultiVariableName(baseName, lightIndex));
        };
        LightLocations locations;
        locations.eyePosition = location(ShaderSource::Light_EyePos);
        locations.diffuse = location(ShaderSource::Light_Diffuse);
        locations.attenuation = location(ShaderSource::Light_Attenuation);
        locations.linearAttenuation = location(ShaderSource::Light_LinearAttenuation);
        locations.quadraticAttenuation = location(ShaderSource::Light_QuadraticAttenuation);
        // The function returns a reference to the entry stored in the cache, not to the local
        // copy.
        return lightLocations.emplace(lightIndex, locations).first->second;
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
