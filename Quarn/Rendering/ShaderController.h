#pragma once

#include "Quarn/Rendering/GLInfo.h"
#include "Quarn/Rendering/Light.h"
#include "Quarn/Rendering/Shader.h"
#include "Quarn/Rendering/ShaderProgram.h"


#include <memory>
#include <string>
#include <unordered_map>

namespace Quarn
{
    /// Owns every loaded shader program under a numeric id, tracks the
    /// current one, and sets its uniforms. Destruction deletes every program
    /// object and needs the owning OpenGL context to be current.
    class ShaderController
    {
    public:
        /// The active version is the driver's highest when
        /// `useHighestSupported`, otherwise `version`, taken unchecked.
        ShaderController(const GLInfo& info, GLInfo::GLSLVersion version, bool useHighestSupported);

        ShaderController(const ShaderController&) = delete;
        ShaderController& operator=(const ShaderController&) = delete;

        /// The version all generated shaders and all matrix uploads use.
        [[nodiscard]] GLInfo::GLSLVersion GetActiveGLSLVersion() const;

        /// Links the caller's shaders (the caller keeps them) into a program
        /// stored under `id`, replacing and deleting the program stored there
        /// before. When the replaced program was current, the new one becomes
        /// current. Throws ShaderLinkException; the id then keeps its program.
        void LoadShaderProgram(unsigned int id, const Shader& vertex, const Shader& fragment, bool doesTexturing,
                               bool doesLighting);
        /// Generates, compiles and links the shaders for the arguments, then
        /// stores the program as the other overload does. Throws Exception on
        /// a compile error, ShaderLinkException on a link error; nothing is
        /// stored then.
        void LoadShaderProgram(unsigned int id, GLInfo::GLSLVersion version, bool textured, unsigned int numLights);

        /// Disables the attributes of the program current so far, then makes
        /// the program under `id` current. Throws Exception "Requested shader
        /// program has not been loaded"; the current program then stays.
        void UseProgram(unsigned int id);
        /// Makes no program current; nothing happens when none is.
        void StopProgams();

        /// The current program's location; -1 when no program is current or
        /// the name is not active.
        [[nodiscard]] int GetAttributeLocation(const std::string& name) const;
        /// The same for a uniform.
        [[nodiscard]] int GetUniformLocation(const std::string& name) const;

        /// False when no program is current.
        [[nodiscard]] bool CurrentProgramDoesLighting() const;
        /// False when no program is current.
        [[nodiscard]] bool CurrentProgramDoesTexturing() const;

        /// Disables the vertex attribute arrays of the current program's
        /// attributes (position, normal if lit, texture coordinate if
        /// textured, colour); names the program lacks are skipped.
        void DisableCurrentProgramAttributes();

        // The setters do nothing when no program is current or the current
        // program has no active uniform `name`.

        /// 16 floats, column-major (the order Transformation stores).
        void SetMatrix4Uniform(const std::string& name, const float* columnMajorElements);
        /// 9 floats, column-major.
        void SetMatrix3Uniform(const std::string& name, const float* columnMajorElements);
        /// The texture unit the sampler `name` reads.
        void SetTextureUniform(const std::string& name, unsigned int unit);
        /// Sets the uniforms of light `lightIndex`; the diffuse bytes arrive
        /// divided by 255. Uniforms the program lacks are skipped.
        void SetLightUniforms(unsigned int lightIndex, const Light& light);

    private:
        void StoreProgram(unsigned int id, std::unique_ptr<ShaderProgram> program);

        std::unordered_map<unsigned int, std::unique_ptr<ShaderProgram>> programs;
        GLInfo::GLSLVersion activeGLSLVersion;
        const ShaderProgram* currentProgram = nullptr;
    };
}
