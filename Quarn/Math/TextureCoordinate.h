#pragma once

#include "Quarn/Math/Float.h"

namespace Quarn
{
    /// A horizontal (x) and vertical (y) texture position.
    class TextureCoordinate
    {
    public:
        float x = 0.0f;
        float y = 0.0f;

        TextureCoordinate() = default;
        TextureCoordinate(float x, float y);
    };

    /// Tolerant: both components within 0.0001.
    [[nodiscard]] bool operator==(const TextureCoordinate& a, const TextureCoordinate& b);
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
