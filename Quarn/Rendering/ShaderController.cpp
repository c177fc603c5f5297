/*
 * Maps numeric ids to owned ShaderProgram objects and keeps a non-owning pointer to the current
 * one. Every uniform and attribute call goes through that pointer and yields -1, false or no
 * effect while it is null. A program is loaded either from shaders the caller supplies or from
 * generated sources that are compiled here, and StoreProgram keeps the pointer valid when the
 * current program is replaced. Switching programs first disables the outgoing program's vertex
 * attribute arrays.
 */
#include "Quarn/Rendering/ShaderController.h"

#include "Quarn/Math/Exception.h"
#include "Quarn/Rendering/ShaderSourceStore.h"
#include "Quarn/Rendering/ShaderVariables.h"

#include <GL/glew.h>

#include <utility>

namespace Quarn
{
    // The version is stored without being checked against what the driver supports.
    ShaderController::ShaderController(const GLInfo& info, GLInfo::GLSLVersion version, bool useHighestSupported)
        : activeGLSLVersion(useHighestSupported ? info.GetHighestSupportedGLSLVersion() : version)
    {
    }

    GLInfo::GLSLVersion ShaderController::GetActiveGLSLVersion() const
    {
        return activeGLSLVersion;
    }

    void ShaderController::LoadShaderProgram(unsigned int id, const Shader& vertex, const Shader& fragment,
                                             bool doesTexturing, bool doesLighting)
    {
        // The ShaderProgram constructor throws on a link error before StoreProgram runs, so in
        // that case the slot keeps its previous program.
        StoreProgram(id, std::make_unique<ShaderProgram>(vertex, fragment, doesTexturing, doesLighting));
    }

    void ShaderController::LoadShaderProgram(unsigned int id, GLInfo::GLSLVersion version, bool textured,
                                             unsigned int numLights)
    {
        // The Shader objects delete their shader objects when this scope
        // ends, on success and on every throw alike.
        const Shader fragment(Shader::Fragment, ShaderSource::Frag(version, textured, numLights));
        const Shader vertex(Shader::Vertex, ShaderSource::Vert(version, textured, numLights));
        // The lighting flag is set exactly when at least one light is requested; for example,
        // numLights = 0 gives an unlit program.
        LoadShaderProgram(id, vertex, fragment, textured, numLights > 0);
    }

    void ShaderController::StoreProgram(unsigned int id, std::unique_ptr<ShaderProgram> program)
    {
        // For a new id, operator[] creates an empty slot, which makes replacesCurrent false.
        std::unique_ptr<ShaderProgram>& slot = programs[id];
        const bool replacesCurrent = slot != nullptr && slot.get() == currentProgram;
        if (replacesCurrent)
        {
            // The attributes are disabled while the old program is still alive, because their
            // locations are looked up on that program.
            DisableCurrentProgramAttributes();
        }
        // Move-assigning destroys the replaced program, and its destructor calls glDeleteProgram.
        slot = std::move(program);
        // The replaced program was deleted while in use, so OpenGL keeps it
        // alive until another program is made current; switching to its
        // successor frees it and keeps currentProgram pointing at a live
        // program.
        if (replacesCurrent)
        {
            currentProgram = slot.get();
            currentProgram->Use();
        }
    }

    void ShaderController::UseProgram(unsigned int id)
    {
        // find is used rather than operator[], so an unknown id leaves the map unchanged.
        const auto found = programs.find(id);
        if (found == programs.end())
        {
            throw Exception("Requested shader program has not been loaded");
        }
        // When `id` is already current, this disables that program's arrays and then makes it
        // current again.
        DisableCurrentProgramAttributes();
        currentProgram = found->second.get();
        currentProgram->Use();
    }

    void ShaderController::StopProgams()
    {
        if (currentProgram == nullptr)
        {
            return;
        }
        currentProgram->Stop();
        currentProgram = nullptr;
    }

    GLint ShaderController::GetAttributeLocation(const std::string& name) const
    {
        // -1 matches what OpenGL returns for an inactive name, so callers only need to test for
        // one value.
        return currentProgram == nullptr ? -1 : currentProgram->GetAttributeLocation(name);
    }

    GLint ShaderController::GetUniformLocation(const std::string& name) const
    {
        return currentProgram == nullptr ? -1 : currentProgram->GetUniformLocation(name);
    }

    bool ShaderController::CurrentProgramDoesLighting() const
    {
        return currentProgram != nullptr && currentProgram->DoesLighting();
    }

    bool ShaderController::CurrentProgramDoesTexturing() const
    {
        return currentProgram != nullptr && currentProgram->DoesTexturing();
    }

    void ShaderController::DisableCurrentProgramAttributes()
    {
        if (currentProgram == nullptr)
        {
            return;
        }
        const auto disable = [this](const std::string& name) {
            const GLint location = currentProgram->GetAttributeLocation(name);
            // Programs for GLSL before 1.30 have none of these attributes;
            // -1 would only raise GL_INVALID_VALUE.
            if (location != -1)
            {
                glDisableVertexAttribArray(static_cast<GLuint>(location));
            }
        };
        disable(ShaderSource::Vert_Pos);
        // The normal and texture-coordinate names are looked up only for programs that use them,
        // so those names are never queried or cached on other programs.
        if (currentProgram->DoesLighting())
        {
            disable(ShaderSource::Vert_Normal);
        }
        if (currentProgram->DoesTexturing())
        {
            disable(ShaderSource::Vert_Tex);
        }
        disable(ShaderSource::Color);
    }

    void ShaderController::SetMatrix4Uniform(const std::string& name, const float* columnMajorElements)
    {
        const GLint location = GetUniformLocation(name);
        if (location != -1)
        {
            // GL_FALSE means no transpose, because the elements are already column-major.
            glUniformMatrix4fv(location, 1, GL_FALSE, columnMajorElements);
        }
    }

    void ShaderController::SetMatrix3Uniform(const std::string& name, const float* columnMajorElements)
    {
        const GLint location = GetUniformLocation(name);
        if (location != -1)
        {
            glUniformMatrix3fv(location, 1, GL_FALSE, columnMajorElements);
        }
    }

    void ShaderController::SetTextureUniform(const std::string& name, unsigned int unit)
    {
        const GLint location = GetUniformLocation(name);
        if (location != -1)
        {
            // A sampler uniform takes the unit number as an int; for example, unit 2 means
            // GL_TEXTURE2.
            glUniform1i(location, static_cast<GLint>(unit));
        }
    }

    void ShaderController::SetLightUniforms(const unsigned int lightIndex, const Light& light)
    {
        if (currentProgram == nullptr)
        {
            return;
        }
        // OpenGL ignores uploads to location -1, the uniforms the program lacks.
        const ShaderProgram::LightLocations& locations = currentProgram->GetLightLocations(lightIndex);
        glUniform3f(locations.eyePosition, light.eyePosition.x, light.eyePosition.y, light.eyePosition.z);
        // The byte channels are scaled to 0–1: 255 becomes 1.0 and 128 becomes about 0.502.
        glUniform4f(locations.diffuse, static_cast<float>(light.diffuse.r / 255.0),
                    static_cast<float>(light.diffuse.g / 255.0), static_cast<float>(light.diffuse.b / 255.0),
                    static_cast<float>(light.diffuse.a / 255.0));
        glUniform1f(locations.attenuation, light.attenuation);
        glUniform1f(locations.linearAttenuation, light.linearAttenuation);
        glUniform1f(locations.quadraticAttenuation, light.quadraticAttenuation);
    }
}
