// What Vector2 and Vector3 share, checked once for both.

#include "Quarn/Math/Vector2.h"
#include "Quarn/Math/Vector3.h"
#include "tests/Support/Approx.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quarn
{
    namespace
    {
        using Testing::ApproxEqual;

        /// The vector of the tested dimension from the first components given.
        template <typename VectorType>
        VectorType Make(float x, float y, float z);

        // The Vector2 form drops the third component, so every three-component literal below
        // serves both dimensions, and for Vector2 only the x and y of each expectation are
        // compared.
        template <>
        Vector2 Make<Vector2>(const float x, const float y, float)
        {
            return Vector2(x, y);
        }

        template <>
        Vector3 Make<Vector3>(const float x, const float y, const float z)
        {
            return Vector3(x, y, z);
        }

        // An empty fixture whose only job is to carry the vector type into each TYPED_TEST.
        template <typename VectorType>
        class VectorArithmetic : public ::testing::Test
        {
        };

        using VectorTypes = ::testing::Types<Vector2, Vector3>;
        // Each TYPED_TEST below is built and run once for Vector2 and once for Vector3.
        TYPED_TEST_SUITE(VectorArithmetic, VectorTypes);

        TYPED_TEST(VectorArithmetic, IsComponentWise)
        {
            const auto v = [](const float x, const float y, const float z) { return Make<TypeParam>(x, y, z); };
            const TypeParam a = v(1, 2, 3);
            const TypeParam b = v(4, -5, 0.5f);
            // With a = (1, 2, 3) and b = (4, -5, 0.5): a + b = (5, -3, 3.5) and a - b = (-3, 7,
            // 2.5), and every operand is exact in float.
            EXPECT_TRUE(ApproxEqual(a + b, v(5, -3, 3.5f), NO_TOLERANCE));
            EXPECT_TRUE(ApproxEqual(a - b, v(-3, 7, 2.5f), NO_TOLERANCE));
            EXPECT_TRUE(ApproxEqual(a * 2.0f, v(2, 4, 6), NO_TOLERANCE));
            EXPECT_TRUE(ApproxEqual(2.0f * a, v(2, 4, 6), NO_TOLERANCE));
            EXPECT_TRUE(ApproxEqual(a / 2.0f, v(0.5f, 1, 1.5f), NO_TOLERANCE));
            EXPECT_TRUE(ApproxEqual(-a, v(-1, -2, -3), NO_TOLERANCE));
            // Distance must be symmetric and is compared bit for bit, not approximately.
            EXPECT_EQ(a.distanceTo(b), b.distanceTo(a));
            // The two points differ by (3, 4, 0), so the distance is 5 in both dimensions because
            // the z difference is zero.
            EXPECT_TRUE(ApproxEqual(v(1, 1, 1).distanceTo(v(4, 5, 1)), 5.0f));

            // Compound operators return the vector, so they chain: (1, 2, 3) + (4, -5, 0.5) - (1,
            // 1, 1) = (4, -4, 2.5), and then *2 /4 halves it to (2, -2, 1.25).
            TypeParam accumulated = a;
            (accumulated += b) -= v(1, 1, 1);
            EXPECT_TRUE(ApproxEqual(accumulated, v(4, -4, 2.5f), NO_TOLERANCE));
            (accumulated *= 2.0f) /= 4.0f;
            EXPECT_TRUE(ApproxEqual(accumulated, v(2, -2, 1.25f), NO_TOLERANCE));

            // Under IEEE 754 float rules a nonzero component divided by 0.0f is infinite. Only x
            // and y are checked because Vector2 has no z.
            const TypeParam divided = a / 0.0f;
            EXPECT_TRUE(std::isinf(divided.x) && std::isinf(divided.y));
        }

        TYPED_TEST(VectorArithmetic, AngleNeedsNormsWhoseProductIsBeyondTheTolerance)
        {
            const auto v = [](const float x, const float y, const float z) { return Make<TypeParam>(x, y, z); };
            // A default-constructed vector gives an angle of exactly 0 here, not NaN.
            EXPECT_EQ(TypeParam().angleBetweenRadians(v(1, 2, 3)), 0.0f);
            // 1e-6 is within the tolerance of zero, 2e-4 is not.
            EXPECT_EQ(v(0.001f, 0, 0).angleBetweenRadians(v(0, 0.001f, 0)), 0.0f);
            // Norms of 0.01 and 0.02 multiply to 2e-4, so the true right angle comes back.
            EXPECT_TRUE(ApproxEqual(v(0.01f, 0, 0).angleBetweenRadians(v(0, 0.02f, 0)), 0.5f * PI));
            // The degree form gives 90 for perpendicular axes whatever their lengths, here 2 and
            // 3.
            EXPECT_TRUE(ApproxEqual(v(2, 0, 0).angleBetweenDegrees(v(0, 3, 0)), 90.0f));
        }
    }
}
