#pragma once

#include <string>

namespace Quarn::ShaderSource
{
    /// Names shared between the generated GLSL and the code that feeds it.
    /// Attributes exist in GLSL 1.30 programs only; the matrices are uniforms
    /// of GLSL 1.30 programs only (earlier programs read the fixed-function
    /// matrices).
    extern const std::string Vert_Pos;
    extern const std::string Color;
    /// Lit programs only.
    extern const std::string Vert_Normal;
    /// Textured programs only.
    extern const std::string Vert_Tex;
    /// Projection x view x model.
    extern const std::string Mat_MVP;
    /// View x model; lit programs only.
    extern const std::string Mat_MV;
    /// Upper-left 3 x 3 of Mat_MV; lit programs only.
    extern const std::string Mat_Normal;
    /// The diffuse texture's sampler; textured programs only.
    extern const std::string Map_Diffuse;

    /// Per-light base names; the uniform of light i is
    /// GetMultiVariableName(base, i). The eye position is in eye space.
    extern const std::string Light_EyePos;
    extern const std::string Light_Diffuse;
    extern const std::string Light_Attenuation;
    extern const std::string Light_LinearAttenuation;
    extern const std::string Light_QuadraticAttenuation;
    extern const std::string ToLightDirection;
    extern const std::string CalculatedLightAttenuation;

    /// Reserved names that no generated program uses yet.
    extern const std::string Light_Ambient;
    extern const std::string Light_Specular;
    extern const std::string ToEyeDirection;

    /// `name` + "_" + `index` in decimal: ("Light_Diffuse", 10) gives
    /// "Light_Diffuse_10".
    [[nodiscard]] std::string GetMultiVariableName(const std::string& name, unsigned int index);
}
