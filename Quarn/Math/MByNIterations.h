#pragma once

#include <cstdint>
#include <vector>

namespace Quarn
{
    /// Every M-tuple of integers in 0 ... N-1, like an odometer: lexicographic
    /// order with the last counter changing fastest, starting at all zeros.
    /// Read the state, then GenerateNext, while it returns true. M and N must
    /// be at least 1; nothing allocates after the constructor.
    class MByNIterations
    {
    public:
        /// M = numElements counters over N = numValues values, all at 0.
        MByNIterations(std::uint64_t numElements, std::uint64_t numValues);

        /// M, the number of counters.
        [[nodiscard]] std::uint64_t NumElements() const { return numElements; }
        /// Counter index (below M, not checked) of the current tuple: a value
        /// in 0 ... N-1.
        [[nodiscard]] std::uint64_t GetElement(std::uint64_t index) const { return counters[index]; }
        /// Every counter back to 0.
        void Reset();
        /// Advances to the next tuple; after the last one returns false with
        /// every counter back at 0.
        bool GenerateNext();
        /// Adds 1 modulo N to counter index, carrying into the counters
        /// before it; false when counter 0 wrapped too.
        bool R_IncrementFrom(std::uint64_t index);

    private:
        std::uint64_t numElements;
        std::uint64_t numValues;
        std::vector<std::uint64_t> counters;
    };
}
