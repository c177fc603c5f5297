#pragma once

#include <cstdint>
#include <random>

namespace Quarn
{
    /// Combines two 32-bit engine outputs, first then second, into
    /// (first + second x 2^32) x 2^-64, a double in [0, 1). Rounding to double
    /// would turn the largest sums into exactly 1; those give the largest
    /// double below 1 instead.
    [[nodiscard]] double UnitIntervalFromDraws(std::uint32_t first, std::uint32_t second);

    /// Random numbers from one 32-bit Mersenne Twister (std::mt19937). Not
    /// synchronised.
    class Random
    {
    public:
        /// Seeded once from the system's non-deterministic random device.
        Random();
        /// Seeded with seed, for a reproducible sequence.
        explicit Random(std::uint32_t seed);

        /// Uniform in [min, max), from two engine draws.
        [[nodiscard]] double RandomDouble(double min, double max);
        /// Uniform over min ... max, both included; min must not exceed max.
        [[nodiscard]] int RandomInt(int min, int max);
        /// True with the given probability (u <= probability for u from two
        /// engine draws, so 1 is always true and 0 only when u is 0).
        [[nodiscard]] bool FlipCoin(double probability);

    private:
        [[nodiscard]] double NextUnitInterval();

        std::mt19937 engine;
    };
}
