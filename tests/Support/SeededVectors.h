#pragma once

// Vectors drawn from a seeded engine one component after another. Drawn
// inside one argument list, the components would come in an order the
// compiler chooses, and a seeded test would not draw the same values
// everywhere.

#include "Quarn/Math/Vector2.h"
#include "Quarn/Math/Vector3.h"

#include <random>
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
    /// One float drawn uniformly from [low, high).
    template <typename Engine>
    float DrawFloat(Engine& engine, const float low, const float high)
    {
        return std::uniform_real_distribution<float>(low, high)(engine);
    }

    /// A point drawn uniformly from the cube [low, high)^3.
    template <typename Engine>
    Vector3 DrawVectorIn(Engine& engine, const float low, const float high)
    {
        std::uniform_real_distribution<float> coordinate(low, high);
        return DrawVector3(engine, coordinate);
    }

    /// A unit vector, drawn uniformly over directions (points of the unit
    /// ball, too short ones refused, scaled to length 1).
    template <typename Engine>
    Vector3 DrawDirection(Engine& engine)
    {
        while (true)
        {
            const Vector3 v = DrawVectorIn(engine, -1.0f, 1.0f);
            const float length = v.norm();
            if (length > 0.1f && length <= 1.0f)
            {
                return v / length;
            }
        }
    }
}
