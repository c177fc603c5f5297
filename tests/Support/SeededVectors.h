#pragma once

// Vectors drawn from a seeded engine one component after another. Drawn
// inside one argument list, the components would come in an order the
// compiler chooses, and a seeded test would not draw the same values
// everywhere.

#include "Quarn/Math/Vector2.h"
#include "Quarn/Math/Vector3.h"

#include <utility>

namespace Quarn::Testing
{
    /// x, then y, then z, each drawn by distribution(engine); distribution is
    /// a standard distribution or any callable taking the engine.
    template <typename Engine, typename Distribution>
    Vector3 DrawVector3(Engine& engine, Distribution&& distribution)
    {
        const auto x = distribution(engine);
        const auto y = distribution(engine);
        const auto z = distribution(engine);
        return Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    }

    /// x, then y, each drawn by distribution(engine).
    template <typename Engine, typename Distribution>
    Vector2 DrawVector2(Engine& engine, Distribution&& distribution)
    {
        const auto x = distribution(engine);
        const auto y = distribution(engine);
        return Vector2(static_cast<float>(x), static_cast<float>(y));
    }
}
