// Counts every allocation of this test program by replacing the global
// operator new, and shows that the per-frame transformation work does none.

#include "Quarn/Math/Matrix.h"
#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/Transformation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace
{
    std::atomic<std::size_t> allocationCount{0};
}

[[gnu::noinline]] void* operator new(const std::size_t size)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
    {
        return memory;
    }
    throw std::bad_alloc();
}

// Kept out of line: inlined into a caller, free() would look to the
// compiler like a mismatched release of memory from new.
[[gnu::noinline]] void operator delete(void* memory) noexcept
{
    std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace Quarn
{
    namespace
    {
        template <typename Work>
        std::size_t AllocationsOf(Work&& work)
        {
            const std::size_t before = allocationCount.load(std::memory_order_relaxed);
            work();
            return allocationCount.load(std::memory_order_relaxed) - before;
        }
    }

    TEST(TransformationAllocation, FourByFourWorkDoesNotAllocate)
    {
        const Transformation rotation = Transformation::XRotation(0.3f);
        const Transformation translation = Transformation::Translation(Vector3(1, 2, 3));
        Transformation result;
        Moveable moveable;
        Vector3 point(1, 2, 3);

        struct Case
        {
            std::string name;
            std::function<void()> work;
        };
        const std::vector<Case> cases = {
            {"product assigned to a transformation", [&] { result = rotation * translation; }},
            {"MultMatrix", [&] { result.MultMatrix(rotation); }},
            {"copy", [&] { result = Transformation(rotation); }},
            {"factory", [&] { result = Transformation::Perspective(30.0f, 1.5f, 0.1f, 100.0f); }},
            {"in-place composition",
             [&] {
                 result.TranslateBy(Vector3(1, 0, 0));
                 result.RotateBy(Vector3(0.1f, 0.2f, 0.3f));
                 result.ScaleBy(Vector3(2, 2, 2));
                 result.InverseTranslateBy(Vector3(1, 0, 0));
                 result.InverseRotateBy(Vector3(0.1f, 0.2f, 0.3f));
                 result.InverseScaleBy(Vector3(2, 2, 2));
             }},
            {"moving a Moveable",
             [&] {
                 moveable.Translate(Vector3(1, 0, 0));
                 moveable.Rotate(Vector3(0, 0.5f, 0));
                 moveable.Scale(Vector3(1, 2, 1));
             }},
            {"transforming a point", [&] { point = result.MultVertex(result.MultVector(point)); }},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            EXPECT_EQ(AllocationsOf(testCase.work), 0u);
        }
    }

    TEST(TransformationAllocation, LargerMatricesDoAllocate)
    {
        // Shows that the counter sees matrix storage at all.
        const Matrix<float> a(5, 5);
        const Matrix<float> b(5, 5);
        EXPECT_GT(AllocationsOf([&] { const Matrix<float> product = a * b; }), 0u);
    }
}
