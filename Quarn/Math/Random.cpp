/*
 * Draws uniform doubles, integers and coin flips from one std::mt19937 engine. A double or a coin
 * flip always takes two draws through UnitIntervalFromDraws. An integer takes one draw or more,
 * because of rejection, so what a seeded sequence yields depends on the order of the calls.
 */
#include "Quarn/Math/Random.h"

#include <cmath>
#include <limits>

namespace Quarn
{
    namespace
    {
        std::uint32_t SeedFromRandomDevice()
        {
            // Each standard library's own default source: libstdc++ names it
            // "default", libc++ (Emscripten's) accepts only "/dev/urandom".
            std::random_device device;
            return static_cast<std::uint32_t>(device());
        }
    }

    double UnitIntervalFromDraws(const std::uint32_t first, const std::uint32_t second)
    {
        const double twoToThe32 = 4294967296.0;
        const double sum = static_cast<double>(first) + static_cast<double>(second) * twoToThe32;
        const double unit = sum / (twoToThe32 * twoToThe32);
        // Rounding sum to double can give exactly 2^64 (first = second = 2^32 - 1), which makes
        // unit 1. As an example of a normal value, first = 0 and second = 2^31 give 0.5.
        return unit < 1.0 ? unit : std::nextafter(1.0, 0.0);
    }

    Random::Random()
        : Random(SeedFromRandomDevice())
    {
    }

    Random::Random(const std::uint32_t seed)
        : engine(seed)
    {
    }

    double Random::NextUnitInterval()
    {
        const std::uint32_t first = static_cast<std::uint32_t>(engine());
        const std::uint32_t second = static_cast<std::uint32_t>(engine());
        return UnitIntervalFromDraws(first, second);
    }

    double Random::RandomDouble(const double min, const double max)
    {
        // When min equals max, this is always min.
        return NextUnitInterval() * (max - min) + min;
    }

    int Random::RandomInt(const int min, const int max)
    {
        // Division with rejection, as std::uniform_int_distribution long did;
        // written out because standard libraries now differ in the method,
        // and a seeded sequence should not.
        const std::uint64_t engineRange = std::numeric_limits<std::uint32_t>::max();
        const std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
        std::uint64_t offset = 0;
        if (range < engineRange)
        {
            const std::uint64_t bucketCount = range + 1;
            const std::uint64_t bucketSize = engineRange / bucketCount;
            // For min 1 and max 6 there are six buckets of 715827882 draws each, and limit is
            // 4294967292. The four largest draws are rejected, so every offset from 0 to 5 is
            // equally likely.
            const std::uint64_t limit = bucketCount * bucketSize;
            std::uint64_t draw = engine();
            while (draw >= limit)
            {
                draw = engine();
            }
            offset = draw / bucketSize;
        }
        else
        {
            // Only min = INT_MIN with max = INT_MAX gets here. Every 32-bit draw is then one value
            // of the range, so the draw is used as the offset directly.
            offset = engine();
        }
        return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(offset));
    }

    bool Random::FlipCoin(const double probability)
    {
        return NextUnitInterval() <= probability;
    }
}
