// Needs Quarn::Quarn: shader text comes without a display, and a missing
// display reaches the program as an Exception from the window layer.
#include "Quarn/Math/Exception.h"
#include "Quarn/Rendering/ShaderSourceStore.h"
#include "Quarn/Simulation/WindowContext.h"
#include "Quarn/Version.h"

#include <cstdio>
#include <string>

int main()
{
    const std::string vertexShader = Quarn::ShaderSource::Vert(Quarn::GLInfo::V_1_30, false, 1);
    std::printf("Quarn %s vertex shader: %s\n", Quarn::VERSION_STRING,
                vertexShader.substr(0, vertexShader.find('\n')).c_str());
    try
    {
        const Quarn::WindowContext context;
        std::printf("window context: ready\n");
    }
    catch (const Quarn::Exception& exception)
    {
        std::printf("window context: %s\n", exception.Message().c_str());
    }
}
