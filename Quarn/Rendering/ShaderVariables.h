#pragma once

#include <string>

namespace Quarn::ShaderSource
{
    /// Names shared between the generated GLSL and the code that feeds it.
    /// Constant arrays, initialised before any code runs, so statics of other
    /// files may use them.
    /// Attributes exist in GLSL 1.30 programs only; the matrices are uniforms
    /// of GLSL 1.30 programs only (earlier programs read the fixed-function
    /// matrices).
    inline constexpr char Vert_Pos[] = "Vert_Pos";
    inline constexpr char Color[] = "Color";
    /// Lit programs only.
    inline constexpr char Vert_Normal[] = "Vert_Normal";
    /// Textured programs only.
    inline constexpr char Vert_Tex[] = "Vert_Tex";
    /// Projection x view x model.
    inline constexpr char Mat_MVP[] = "Mat_MVP";
    /// View x model; lit programs only.
    inline constexpr char Mat_MV[] = "Mat_MV";
    /// Upper-left 3 x 3 of Mat_MV; lit programs only.
    inline constexpr char Mat_Normal[] = "Mat_Normal";
    /// The diffuse texture's sampler; textured programs only.
    inline constexpr char Map_Diffuse[] = "Map_Diffuse";

    /// Per-light base names; the uniform of light i is
    /// GetMultiVariableName(base, i). The eye position is in eye space.
    inline constexpr char Light_EyePos[] = "Light_EyePos";
    inline constexpr char Light_Diffuse[] = "Light_Diffuse";
    inline constexpr char Light_Attenuation[] = "Light_Attenuation";
    inline constexpr char Light_LinearAttenuation[] = "Light_LinearAttenuation";
    inline constexpr char Light_QuadraticAttenuation[] = "Light_QuadraticAttenuation";
    inline constexpr char ToLightDirection[] = "ToLightDirection";
    inline constexpr char CalculatedLightAttenuation[] = "CalculatedLightAttenuation";

    /// Reserved names that no generated program uses yet.
    inline constexpr char Light_Ambient[] = "Light_Ambient";
    inline constexpr char Light_Specular[] = "Light_Specular";
    inline constexpr char ToEyeDirection[] = "ToEyeDirection";

    /// `name` + "_" + `index` in decimal: ("Light_Diffuse", 10) gives
    /// "Light_Diffuse_10".
    [[nodiscard]] std::string GetMultiVariableName(const std::string& name, unsigned int index);
}
