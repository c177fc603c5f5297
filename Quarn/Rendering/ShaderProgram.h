#pragma once

#include "Quarn/Rendering/Shader.h"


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
        [[nodiscard]] int GetAttributeLocation(const std::string& name) const;
        /// -1 when `name` is not an active uniform; cached like attributes.
        [[nodiscard]] int GetUniformLocation(const std::string& name) const;

        /// Locations of the uniforms of one point light; -1 for those the
        /// program lacks.
        struct LightLocations
        {
            /// @name Uniform locations
            ///@{

            /// Of the Light members of the same names.
            int eyePosition = -1;
            int diffuse = -1;
            int attenuation = -1;
            int linearAttenuation = -1;
            int quadraticAttenuation = -1;
            ///@}
        };
        /// Asks OpenGL once per light index, so that setting a light every
        /// frame builds no uniform names.
        [[nodiscard]] const LightLocations& GetLightLocations(unsigned int lightIndex) const;

        /// The program samples a diffuse texture.
        [[nodiscard]] bool DoesTexturing() const;
        /// The program applies at least one point light.
        [[nodiscard]] bool DoesLighting() const;
        /// The OpenGL program object name.
        [[nodiscard]] unsigned int GetName() const;

    private:
        unsigned int program;
        bool doesTexturing;
        bool doesLighting;
        mutable std::map<std::string, int> attributeLocations;
        mutable std::map<std::string, int> uniformLocations;
        mutable std::map<unsigned int, LightLocations> lightLocations;
    };
}
