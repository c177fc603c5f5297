#include "tests/Support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
    std::atomic<std::size_t> allocationCount{0};

    void* CountedAllocation(const std::size_t size)
    {
        allocationCount.fetch_add(1, std::memory_order_relaxed);
        if (void* memory = std::malloc(size == 0 ? 1 : size))
        {
            return memory;
        }
        throw std::bad_alloc();
    }
}

namespace Quarn::Testing
{
    std::size_t AllocationCount()
    {
        return allocationCount.load(std::memory_order_relaxed);
    }
}

// Kept out of line: inlined into a caller, free() would look to the compiler
// like a mismatched release of memory from new.
[[gnu::noinline]] void* operator new(const std::size_t size)
{
    return CountedAllocation(size);
}

[[gnu::noinline]] void* operator new[](const std::size_t size)
{
    return CountedAllocation(size);
}

[[gnu::noinline]] void operator delete(void* memory) noexcept
{
    std::free(memory);
}

[[gnu::noinline]] void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

[[gnu::noinline]] void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
