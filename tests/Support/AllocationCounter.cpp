#include "tests/Support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
    std::atomic<std::size_t> allocationCount{0};
    std::atomic<std::size_t> allocatedByteCount{0};

    /// Null when the memory is not there.
    void* CountedAllocationOrNull(const std::size_t size) noexcept
    {
        allocationCount.fetch_add(1, std::memory_order_relaxed);
        allocatedByteCount.fetch_add(size, std::memory_order_relaxed);
        return std::malloc(size == 0 ? 1 : size);
    }

    void* CountedAllocation(const std::size_t size)
    {
        if (void* memory = CountedAllocationOrNull(size))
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

    std::size_t AllocatedByteCount()
    {
        return allocatedByteCount.load(std::memory_order_relaxed);
    }
}

// Every form the program may call is replaced, the std::nothrow ones too
// (std::stable_sort takes its buffer through them): a form left to the
// standard library would hand its memory to our delete, or ours to its.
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

[[gnu::noinline]] void* operator new(const std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocationOrNull(size);
}

[[gnu::noinline]] void* operator new[](const std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocationOrNull(size);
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

[[gnu::noinline]] void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

[[gnu::noinline]] void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
