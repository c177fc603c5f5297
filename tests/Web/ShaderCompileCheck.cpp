// Runs in the browser (tests/Web/ShaderCompileTest.mjs loads it): opens a
// WebGL canvas through the library's windowing layer, checks that the
// browser's shading-language version selects the GLSL ES family, then
// compiles and links the generated GLSL ES programs of every configuration
// with the browser's own compiler and checks that each has the attributes and
// uniforms the rest of the library addresses. One line per program, then
// "N passed, M failed".

#include "Quarn/Math/Exception.h"
#include "Quarn/Rendering/GLInfo.h"
#include "Quarn/Rendering/ShaderController.h"
#include "Quarn/Rendering/ShaderVariables.h"
#include "Quarn/Simulation/Window.h"
#include "Quarn/Simulation/WindowContext.h"

#include <GL/glew.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
    using namespace Quarn;

    /// The names a program of this configuration must expose; empty when all
    /// are there, else the missing ones.
    std::string MissingNames(const ShaderController& controller, bool textured, unsigned int numLights)
    {
        std::vector<std::string> attributes = {ShaderSource::Vert_Pos, ShaderSource::Color};
        std::vector<std::string> uniforms = {ShaderSource::Mat_MVP};
        if (textured)
        {
            attributes.emplace_back(ShaderSource::Vert_Tex);
            uniforms.emplace_back(ShaderSource::Map_Diffuse);
        }
        if (numLights > 0)
        {
            attributes.emplace_back(ShaderSource::Vert_Normal);
            uniforms.emplace_back(ShaderSource::Mat_MV);
            uniforms.emplace_back(ShaderSource::Mat_Normal);
        }
        for (unsigned int light = 0; light < numLights; ++light)
        {
            for (const char* base : {ShaderSource::Light_EyePos, ShaderSource::Light_Diffuse,
                                     ShaderSource::Light_Attenuation, ShaderSource::Light_LinearAttenuation,
                                     ShaderSource::Light_QuadraticAttenuation})
            {
                uniforms.push_back(ShaderSource::GetMultiVariableName(base, light));
            }
        }
        std::string missing;
        for (const std::string& name : attributes)
        {
            if (controller.GetAttributeLocation(name) == -1)
            {
                missing += " attribute " + name;
            }
        }
        for (const std::string& name : uniforms)
        {
            if (controller.GetUniformLocation(name) == -1)
            {
                missing += " uniform " + name;
            }
        }
        return missing;
    }

    int CheckPrograms()
    {
        WindowContext windowContext;
        int width = 0;
        int height = 0;
        windowContext.GetPrimaryMonitorWindowSize(width, height);
        Window window(windowContext, width, height, "Quarn shader check", false, nullptr);
        window.MakeContextCurrent();

        const char* versionString = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
        std::printf("shading language version: %s\n", versionString == nullptr ? "(none)" : versionString);
        // Throws "Required GLSL version is unsupported" unless the browser's
        // string is read as GLSL ES.
        const GLInfo info(GLInfo::V_ES_1_00);
        ShaderController controller(info, GLInfo::V_ES_1_00, false);

        int passed = 0;
        int failed = 0;
        unsigned int id = 0;
        for (const bool textured : {false, true})
        {
            for (const unsigned int numLights : {0U, 1U, 2U, 4U})
            {
                const std::string name =
                    std::string(textured ? "textured" : "untextured") + ", " + std::to_string(numLights) + " lights";
                std::string failure;
                try
                {
                    controller.LoadShaderProgram(id, GLInfo::V_ES_1_00, textured, numLights);
                    controller.UseProgram(id);
                    const std::string missing = MissingNames(controller, textured, numLights);
                    if (!missing.empty())
                    {
                        failure = "missing" + missing;
                    }
                }
                catch (const Exception& exception)
                {
                    failure = exception.Message();
                }
                ++id;
                if (failure.empty())
                {
                    ++passed;
                    std::printf("PASS %s\n", name.c_str());
                }
                else
                {
                    ++failed;
                    std::printf("FAIL %s: %s\n", name.c_str(), failure.c_str());
                }
            }
        }
        controller.StopProgams();
        std::printf("%d passed, %d failed\n", passed, failed);
        return failed == 0 ? 0 : 1;
    }
}

int main()
{
    try
    {
        return CheckPrograms();
    }
    catch (const Exception& exception)
    {
        std::printf("FAIL set-up: %s\n0 passed, 1 failed\n", exception.Message().c_str());
    }
    return 1;
}
