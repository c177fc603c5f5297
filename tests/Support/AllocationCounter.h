#pragma once

#include <cstddef>
#include <utility>

namespace Quarn::Testing
{
    /// How many times the global operator new (plain or array, throwing or
    /// std::nothrow) has run in this program. Linking this counter replaces
    /// the global allocation functions for the whole program.
    [[nodiscard]] std::size_t AllocationCount();

    /// How many bytes those allocations have asked for in all.
    [[nodiscard]] std::size_t AllocatedByteCount();

    /// How many heap allocations `work` makes.
    template <typename Work>
    [[nodiscard]] std::size_t AllocationsOf(Work&& work)
    {
        const std::size_t before = AllocationCount();
        std::forward<Work>(work)();
        return AllocationCount() - before;
    }

    /// How many bytes the heap allocations of `work` ask for.
    template <typename Work>
    [[nodiscard]] std::size_t BytesAllocatedBy(Work&& work)
    {
        const std::size_t before = AllocatedByteCount();
        std::forward<Work>(work)();
        return AllocatedByteCount() - before;
    }
}
