#pragma once

// Turns a fuzzer's bytes into the numbers the fuzz targets build shapes from,
// and the check that ends a run when an invariant breaks.

#include "Quarn/Math/Vector2.h"
#include "Quarn/Math/Vector3.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Quarn::Fuzzing
{
    /// Coordinates up to this size (twice the demo's world of +-130) get
    /// their results checked for finiteness and symmetry. The library's
    /// tolerance is an absolute 0.0001, which floats resolve only up to about
    /// 500; beyond that, answers near the tolerance depend on rounding.
    /// Larger, infinite and NaN coordinates must only not crash or hang.
    constexpr float CHECKED_RANGE = 256.0f;

    /// Aborts, which the fuzzer records as a crash with the input that
    /// caused it.
    inline void Require(const bool condition, const char* invariant)
    {
        if (!condition)
        {
            std::fprintf(stderr, "invariant broken: %s\n", invariant);
            std::abort();
        }
    }

    /// For code written for either vector type.
    [[nodiscard]] inline bool IsFinite(const Vector3& v)
    {
        return v.isFinite();
    }

    [[nodiscard]] inline bool IsFinite(const Vector2& v)
    {
        return std::isfinite(v.x) && std::isfinite(v.y);
    }

    [[nodiscard]] inline bool IsWithinCheckedRange(const Vector3& v)
    {
        return std::abs(v.x) <= CHECKED_RANGE && std::abs(v.y) <= CHECKED_RANGE && std::abs(v.z) <= CHECKED_RANGE;
    }

    class FuzzInput
    {
    public:
        FuzzInput(const std::uint8_t* data, const std::size_t size) : data(data), size(size) {}

        /// The next byte; zero once the input is used up.
        [[nodiscard]] std::uint8_t Byte()
        {
            return offset < size ? data[offset++] : 0;
        }

        /// Three quarters of the coordinates come from coarse grids at three
        /// scales (unit, the demo's and a thousandth), so shared vertices,
        /// shared planes and collinear points are common; the rest are the
        /// raw bits of a float, NaN, infinities and subnormals included.
        [[nodiscard]] float Coordinate()
        {
            const std::uint8_t tag = Byte();
            float value = 0.0f;
            if (tag < 192)
            {
                constexpr float scales[3] = {1.0f / 8.0f, 2.0f, 1.0f / 8192.0f};
                value = static_cast<float>(static_cast<std::int8_t>(Byte())) * scales[tag % 3];
            }
            else
            {
                std::uint8_t bytes[sizeof(float)];
                for (std::uint8_t& byte : bytes)
                {
                    byte = Byte();
                }
                std::memcpy(&value, bytes, sizeof value);
            }
            if (!(std::abs(value) <= CHECKED_RANGE))
            {
                withinCheckedRange = false;
            }
            if (std::isfinite(value))
            {
                largestFiniteMagnitude = std::max(largestFiniteMagnitude, std::abs(value));
            }
            return value;
        }

        [[nodiscard]] Vector3 Point3()
        {
            const float x = Coordinate();
            const float y = Coordinate();
            const float z = Coordinate();
            return Vector3(x, y, z);
        }

        [[nodiscard]] Vector2 Point2()
        {
            const float x = Coordinate();
            const float y = Coordinate();
            return Vector2(x, y);
        }

        /// Every coordinate read so far was finite and within CHECKED_RANGE.
        [[nodiscard]] bool WithinCheckedRange() const
        {
            return withinCheckedRange;
        }

        /// The largest size of a finite coordinate read so far.
        [[nodiscard]] float LargestFiniteMagnitude() const
        {
            return largestFiniteMagnitude;
        }

    private:
        const std::uint8_t* data;
        std::size_t size;
        std::size_t offset = 0;
        bool withinCheckedRange = true;
        float largestFiniteMagnitude = 0.0f;
    };
}
