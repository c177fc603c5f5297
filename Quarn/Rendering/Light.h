#pragma once

#include "Quarn/Math/Color.h"
#include "Quarn/Math/Vector3.h"

namespace Quarn
{
    /// A diffuse point light as the generated shaders read it. Its
    /// attenuation at distance d is 1 / (attenuation + linearAttenuation d +
    /// quadraticAttenuation d^2); the defaults (1, 0, 0) are OpenGL's: no
    /// fall-off.
    struct Light
    {
        /// Eye (view) space: the shaders subtract eye-space vertex positions.
        Vector3 eyePosition;
        /// The light's colour, scaled by the attenuation.
        Color diffuse;
        /// @name Attenuation
        ///@{

        /// The constant, linear (per unit of eye-space distance) and
        /// quadratic terms of the formula above.
        float attenuation = 1.0f;
        float linearAttenuation = 0.0f;
        float quadraticAttenuation = 0.0f;
        ///@}
    };
}
