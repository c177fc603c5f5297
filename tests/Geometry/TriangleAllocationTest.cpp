#include "Quarn/Geometry/Triangle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

// Every allocation of this test program passes through these replacements,
// so a test can count what a piece of code takes from the heap.
namespace
{
    std::atomic<long> allocationCount{0};
}

void* operator new(const std::size_t size)
{
    ++allocationCount;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
    {
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new[](const std::size_t size)
{
    return operator new(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace
{
    using namespace Quarn;
    using Triangle3 = Triangle<Vector3>;

    TEST(TriangleAllocation, TrianglesAndTheBooleanIntersectionTestAllocateNothing)
    {
        const std::vector<std::pair<Triangle3, Triangle3>> pairs = {
            {Triangle3(Vector3(-10, -10, 0), Vector3(10, -10, 0), Vector3(0, 10, 0)),
             Triangle3(Vector3(0, 0, -1), Vector3(1, 0, 1), Vector3(-1, 0.5f, 1))},
            {Triangle3(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0)),
             Triangle3(Vector3(1, 1, 0), Vector3(-1, 1, 0), Vector3(1, -1, 0))},
            {Triangle3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)),
             Triangle3(Vector3(2, 2, 0), Vector3(3, 2, 0), Vector3(2, 3, 0))},
            {Triangle3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)),
             Triangle3(Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2))},
        };
        int intersecting = 0;
        const long before = allocationCount.load();
        for (const auto& [first, second] : pairs)
        {
            const Triangle3 copy = first;
            const Triangle3 built(second[0], second[1], second[2]);
            intersecting += copy.TriangleIntersection(built) ? 1 : 0;
        }
        const long allocations = allocationCount.load() - before;
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(intersecting, 2);

        // The counter does see allocations: the point-returning form makes some.
        std::vector<Vector3> points;
        const long beforePoints = allocationCount.load();
        EXPECT_EQ(pairs[1].first.TriangleIntersection(pairs[1].second, points), IntersectionType::Polygon);
        EXPECT_GT(allocationCount.load() - beforePoints, 0);
    }
}
