#pragma once

#include "Quarn/Math/Float.h"

namespace Quarn
{
    /// A horizontal (x) and vertical (y) texture position.
    class TextureCoordinate
    {
    public:
        /// @name Components
        ///@{

        /// In texture space, where 0 to 1 spans the image once along each
        /// axis (OpenGL's s and t); values outside repeat or clamp as the
        /// texture is set up.
        float x = 0.0f;
        float y = 0.0f;
        ///@}

        TextureCoordinate() = default;
        /// Components as given; nothing wraps or clamps them.
        TextureCoordinate(float x, float y);
    };

    /// Tolerant: both components within 0.0001.
    [[nodiscard]] bool operator==(const TextureCoordinate& a, const TextureCoordinate& b);
    /// Not ==, so tolerant as well.
    [[nodiscard]] bool operator!=(const TextureCoordinate& a, const TextureCoordinate& b);
    /// Exact lexicographic order on (x, y), no tolerance.
    [[nodiscard]] bool operator<(const TextureCoordinate& a, const TextureCoordinate& b);

    inline TextureCoordinate::TextureCoordinate(const float x, const float y)
        : x(x), y(y)
    {
    }

    inline bool operator==(const TextureCoordinate& a, const TextureCoordinate& b)
    {
        return FEqual(a.x, b.x) && FEqual(a.y, b.y);
    }

    inline bool operator!=(const TextureCoordinate& a, const TextureCoordinate& b)
    {
        return !(a == b);
    }

    inline bool operator<(const TextureCoordinate& a, const TextureCoordinate& b)
    {
        if (a.x != b.x)
        {
            return a.x < b.x;
        }
        return a.y < b.y;
    }
}
