#pragma once

#include "Quarn/Rendering/Shader.h"

#include <GL/glew.h>

#include <map>
#include <string>

namespace Quarn
{
    /// A linked OpenGL program object, deleted on destruction, with caches of
    /// its attribute and uniform locations.
    class ShaderProgram
    {
    public:
        /// Links the two shaders (they stay owned by the caller and are
        /// detached again). No attribute locations are bound: the linker
        /// chooses them. Throws ShaderLinkException "Shader program failed to
        /// link.\n\nLog:\n" followed by the driver's log; the program object
        /// is deleted first.
        ShaderProgram(const Shader& vertex, const Shader& fragment, bool doesTexturing, bool doesLighting);
        ~ShaderProgram();

        ShaderProgram(const ShaderProgram&) = delete;
        ShaderProgram& operator=(const ShaderProgram&) = delete;

        /// Makes this program current (glUseProgram).
        void Use() const;
        /// Makes no program current (glUseProgram(0)).
        void Stop() const;

        /// -1 when `name` is not an active attribute. Asks OpenGL once per
        /// name; -1 is cached like any other answer.
        [[nodiscard]] GLint GetAttributeLocation(const std::string& name) const;
        /// -1 when `name` is not an active uniform; cached like attributes.
        [[nodiscard]] GLint GetUniformLocation(const std::string& name) const;

        /// The program samples a diffuse texture.
        [[nodiscard]] bool DoesTexturing() const;
        /// The program applies at least one point light.
        [[nodiscard]] bool DoesLighting() const;
        /// The OpenGL program object name.
        [[nodiscard]] GLuint GetName() const;

    private:
        GLuint program;
        bool doesTexturing;
        bool doesLighting;
        mutable std::map<std::string, GLint> attributeLocations;
        mutable std::map<std::string, GLint> uniformLocations;
    };
}
