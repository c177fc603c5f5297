#pragma once

#include "Quarn/Math/Float.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quarn::Detail
{
    /// One object's interval as a sorted list holds it: the slot where the
    /// manager keeps the object's extent, and the interval's lower end (world
    /// space), copied from the extent before each sort.
    struct CollisionInterval
    {
        std::uint32_t slot = 0;
        float min = 0.0f;
    };

    /// Orders intervals by their lower ends with tolerance: a before b when
    /// a.min < b.min - 0.0001. Of two lower ends within 0.0001 of each
    /// other, neither comes first.
    struct CollisionIntervalComparator
    {
        [[nodiscard]] bool operator()(const CollisionInterval& a, const CollisionInterval& b) const
        {
            return FLessThan(a.min, b.min);
        }
    };

    /// Insertion sort with bisection, cheap for nearly sorted input: an
    /// element that does not come after its predecessor moves to its lower
    /// bound in the sorted prefix. So with a tolerant comparator an element
    /// level with an earlier one moves in front of it.
    template <typename T, typename Comparator>
    void InsertionSort(std::vector<T>& array, const Comparator& comparator)
    {
        for (std::size_t i = 1; i < array.size(); ++i)
        {
            if (comparator(array[i - 1], array[i]))
            {
                continue;
            }
            const auto position = std::lower_bound(array.begin(), array.begin() + static_cast<std::ptrdiff_t>(i),
                                                   array[i], comparator);
            std::rotate(position, array.begin() + static_cast<std::ptrdiff_t>(i),
                        array.begin() + static_cast<std::ptrdiff_t>(i + 1));
        }
    }
}
