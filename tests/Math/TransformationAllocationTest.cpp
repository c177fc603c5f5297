// Shows that the per-frame transformation work allocates nothing.

#include "Quarn/Math/Matrix.h"
#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/Transformation.h"
#include "tests/Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace Quarn
{
    using Testing::AllocationsOf;

    // AllocationsOf counts heap allocations made while the given callable runs. The cases share
    // result, moveable and point by reference, so each case starts from the state the earlier ones
    // left.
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
        // The vector and its std::function objects are built before any counting starts, so only
        // the work inside each lambda is measured.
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
        // a and b are built outside the lambda, so the count covers only the 5 by 5 product.
        EXPECT_GT(AllocationsOf([&] { const Matrix<float> product = a * b; }), 0u);
    }

    TEST(TransformationAllocation, CounterSeesTheNothrowForms)
    {
        // std::stable_sort takes its buffer through new(std::nothrow); a
        // counter that left that form to the standard library would not see
        // it, and under AddressSanitizer our delete would free foreign memory.
        std::vector<int> values(64);
        // The values are filled as 64, 63, ..., 1, so the sort has work to do.
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            values[i] = static_cast<int>(values.size() - i);
        }
        EXPECT_GT(AllocationsOf([&] { std::stable_sort(values.begin(), values.end()); }), 0u);
        // The sort must still produce sorted output while the counter is watching its buffer.
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    }
}
