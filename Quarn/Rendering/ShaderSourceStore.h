#pragma once

#include "Quarn/Rendering/GLInfo.h"

#include <string>

namespace Quarn::ShaderSource
{
    /// Vertex shader text for `version`: GLSL 1.30 with generic attributes and
    /// matrix uniforms for V_1_30, the same names in GLSL ES 1.00 ("#version
    /// 100", `attribute` and `varying`, precision statements) for V_ES_1_00,
    /// otherwise the fixed-function built-ins
    /// under "#version 110" (V_1_10), "#version 120" (V_1_20) or
    /// "#version 130" (any other value). Lights 0 .. numLights-1 are diffuse
    /// point lights with per-vertex distance attenuation. The text ends with
    /// "}" and no newline.
    [[nodiscard]] std::string Vert(GLInfo::GLSLVersion version, bool textured, unsigned int numLights);

    /// The fragment shader matching Vert with the same arguments.
    [[nodiscard]] std::string Frag(GLInfo::GLSLVersion version, bool textured, unsigned int numLights);
}
