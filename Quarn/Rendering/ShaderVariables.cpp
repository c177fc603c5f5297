/*
 * Builds per-light names, e.g. ("ToLightDirection", 0) gives "ToLightDirection_0".
 */
#include "Quarn/Rendering/ShaderVariables.h"

namespace Quarn::ShaderSource
{
    std::string GetMultiVariableName(const std::string& name, unsigned int index)
    {
        return name + "_" + std::to_string(index);
    }
}
