#include "Quarn/Rendering/ShaderVariables.h"

namespace Quarn::ShaderSource
{
    const std::string Vert_Pos = "Vert_Pos";
    const std::string Color = "Color";
    const std::string Vert_Normal = "Vert_Normal";
    const std::string Vert_Tex = "Vert_Tex";
    const std::string Mat_MVP = "Mat_MVP";
    const std::string Mat_MV = "Mat_MV";
    const std::string Mat_Normal = "Mat_Normal";
    const std::string Map_Diffuse = "Map_Diffuse";

    const std::string Light_EyePos = "Light_EyePos";
    const std::string Light_Diffuse = "Light_Diffuse";
    const std::string Light_Attenuation = "Light_Attenuation";
    const std::string Light_LinearAttenuation = "Light_LinearAttenuation";
    const std::string Light_QuadraticAttenuation = "Light_QuadraticAttenuation";
    const std::string ToLightDirection = "ToLightDirection";
    const std::string CalculatedLightAttenuation = "CalculatedLightAttenuation";

    const std::string Light_Ambient = "Light_Ambient";
    const std::string Light_Specular = "Light_Specular";
    const std::string ToEyeDirection = "ToEyeDirection";

    std::string GetMultiVariableName(const std::string& name, unsigned int index)
    {
        return name + "_" + std::to_string(index);
    }
}
