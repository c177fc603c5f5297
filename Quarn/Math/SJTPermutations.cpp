/*
 * Steps through the permutations of 0 ... n-1 by Even's rule. Each value keeps its position and a
 * direction, and valueAtPosition is the inverse map. A step swaps two adjacent positions, updates
 * both tables, and then redirects the values larger than the one that moved.
 */
#include "Quarn/Math/SJTPermutations.h"

#include <cstddef>
#include <utility>

namespace Quarn
{
    SJTPermutations::SJTPermutations(const int numElements)
        : numElements(numElements), elements(static_cast<std::size_t>(numElements)),
          valueAtPosition(static_cast<std::size_t>(numElements))
    {
        for (int i = 0; i < numElements; ++i)
        {
            // Value 0 starts with None and keeps it, because the redirect loop below only touches
            // values larger than the moving one.
            elements[static_cast<std::size_t>(i)] = Element{i, i, i == 0 ? None : TowardsLower};
            valueAtPosition[static_cast<std::size_t>(i)] = i;
        }
    }

    int SJTPermutations::GetElement(const unsigned int position) const
    {
        return valueAtPosition[position];
    }

    bool SJTPermutations::GenerateNext()
    {
        // The largest value that still has a direction is the one that moves. When every value has
        // None, the last permutation has been reached. For n = 3 the order is 012, 021, 201, 210,
        // 120, 102.
        int mobile = numElements - 1;
        while (mobile >= 0 && elements[static_cast<std::size_t>(mobile)].direction == None)
        {
            --mobile;
        }
        if (mobile < 0)
        {
            return false;
        }

        Element& moving = elements[static_cast<std::size_t>(mobile)];
        const int step = moving.direction == TowardsHigher ? 1 : -1;
        const int from = moving.position;
        const int to = from + step;
        Element& displaced = elements[static_cast<std::size_t>(valueAtPosition[static_cast<std::size_t>(to)])];
        std::swap(valueAtPosition[static_cast<std::size_t>(from)], valueAtPosition[static_cast<std::size_t>(to)]);
        moving.position = to;
        displaced.position = from;

        // The end tests come first so that no position outside the
        // permutation is read.
        if (to == 0 || to == numElements - 1 ||
            valueAtPosition[static_cast<std::size_t>(to + step)] > mobile)
        {
            moving.direction = None;
        }
        // Every value larger than the moved one turns to face it. For example, after 1 moves into
        // position 1 (201 to 210), the 2 at position 0 turns towards higher.
        for (int larger = mobile + 1; larger < numElements; ++larger)
        {
            Element& element = elements[static_cast<std::size_t>(larger)];
            element.direction = element.position > to ? TowardsLower : TowardsHigher;
        }
        return true;
    }
}
