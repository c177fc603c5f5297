/*
 * Steps an odometer of M counters kept in one vector sized once. GenerateNext carries from the
 * last counter, and Reset zeroes the counters in place.
 */
#include "Quarn/Math/MByNIterations.h"

#include <algorithm>
#include <cstddef>

namespace Quarn
{
    MByNIterations::MByNIterations(const std::uint64_t numElements, const std::uint64_t numValues)
        : numElements(numElements), numValues(numValues), counters(static_cast<std::size_t>(numElements), 0)
    {
    }

    void MByNIterations::Reset()
    {
        std::fill(counters.begin(), counters.end(), 0);
    }

    bool MByNIterations::GenerateNext()
    {
        return R_IncrementFrom(numElements - 1);
    }

    bool MByNIterations::R_IncrementFrom(const std::uint64_t index)
    {
        for (std::uint64_t i = index + 1; i-- > 0;)
        {
            counters[i] = (counters[i] + 1) % numValues;
            // A non-zero result means no carry is needed. With N = 3, {1, 2} becomes {2, 0} and
            // the loop stops there.
            if (counters[i] != 0)
            {
                return true;
            }
        }
        return false;
    }
}
