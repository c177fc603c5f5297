/*
 * Checks Vector2 construction, its constants, norms, tolerant and exact equality, the cross
 * product along z, direction tests and angles. It uses ApproxEqual from the test support, with
 * NO_TOLERANCE where the result should be exact. The angle with the x axis is checked in each
 * quadrant, on the axes and just inside the tolerance. It is also checked against atan2 in double
 * precision on 500 seeded draws, and the member form is compared with the static two-float form.
 */
#include "Quarn/Math/Vector2.h"

#include "Quarn/Math/Vector3.h"
#include "tests/Support/Approx.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <type_traits>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace Quarn
{
    using Testing::ApproxEqual;
    using Testing::DrawVector2;

    TEST(Vector2, ConstructionAndConstants)
    {
        EXPECT_TRUE(ApproxEqual(Vector2(), Vector2(0, 0), NO_TOLERANCE));
        // A dynamic array of three floats fills x and y; the third is ignored.
        EXPECT_TRUE(ApproxEqual(Vector2(std::vector<float>{3, 4, 5}), Vector2(3, 4), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(Vector2{6.0f, 7.0f}, Vector2(6, 7), NO_TOLERANCE));
        // A braced list longer than two also drops the rest, while the static_assert below rejects
        // a single float.
        EXPECT_TRUE(ApproxEqual(Vector2{6.0f, 7.0f, 8.0f}, Vector2(6, 7), NO_TOLERANCE));
        // A list too short to fill the vector must not compile.
        static_assert(!std::is_constructible_v<Vector2, float>);
        // set overwrites both components of an already constructed vector.
        Vector2 v;
        v.set(1, 2);
        EXPECT_TRUE(ApproxEqual(v, Vector2(1, 2), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(Vector2::ZeroVector(), Vector2(0, 0), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(Vector2::XAxis(), Vector2(1, 0), NO_TOLERANCE));
    }

    TEST(Vector2, MetricAndEquality)
    {
        // A 3-4-5 triangle: sqrt(9 + 16) = 5. squaredNorm is checked with EXPECT_EQ because 25 is
        // exact in float.
        EXPECT_TRUE(ApproxEqual(Vector2(3, 4).norm(), 5.0f));
        EXPECT_EQ(Vector2(3, 4).squaredNorm(), 25.0f);
        // The difference is (3, 4), so the distance is again 5.
        EXPECT_TRUE(ApproxEqual(Vector2(1, 1).distanceTo(Vector2(4, 5)), 5.0f));
        EXPECT_TRUE(ApproxEqual(Vector2(3, 4).normVector(), Vector2(0.6f, 0.8f)));
        Vector2 zero;
        // Normalizing the zero vector must leave it zero instead of dividing by zero.
        zero.normalize();
        EXPECT_TRUE(zero.PreciselyEqualTo(Vector2::ZeroVector()));
        // A norm of 1e-6 still normalizes, so only an exactly zero norm is left alone.
        Vector2 tiny(0, -0.000001f);
        tiny.normalize();
        EXPECT_TRUE(ApproxEqual(tiny, Vector2(0, -1), NO_TOLERANCE));

        // == uses a tolerance: a gap of 0.00009 counts as equal and 0.0002 does not, while
        // PreciselyEqualTo sees even the 0.00009.
        EXPECT_TRUE(Vector2(1, 2) == Vector2(1.00009f, 2));
        EXPECT_TRUE(Vector2(1, 2) != Vector2(1.0002f, 2));
        EXPECT_FALSE(Vector2(1, 2).PreciselyEqualTo(Vector2(1.00009f, 2)));
        // The second argument of 10 widens the tolerance enough for a gap of 0.0009 to pass.
        EXPECT_TRUE(Vector2(1, 2).ApproximatelyEqualTo(Vector2(1.0009f, 2), 10.0f));
    }

    TEST(Vector2, CrossIsAVector3AlongZ)
    {
        // Only z is set, as x1*y2 - y1*x2; for (2, 3) and (4, 5) that is 2*5 - 3*4 = -2.
        EXPECT_TRUE(ApproxEqual(Vector2(1, 0).cross(Vector2(0, 1)), Vector3(0, 0, 1), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(Vector2(2, 3).cross(Vector2(4, 5)), Vector3(0, 0, -2), NO_TOLERANCE));
    }

    TEST(Vector2, DirectionsUseATolerantDotProduct)
    {
        // 1e-6 is positive, but not by more than the tolerance (Vector3 says yes).
        EXPECT_FALSE(Vector2(1e-6f, 1).goesTheSameWayAs(Vector2(1, 0)));
        // A dot of 0.0002 is beyond the tolerance, so it counts as the same way.
        EXPECT_TRUE(Vector2(0.0002f, 1).goesTheSameWayAs(Vector2(1, 0)));
        // (2, 4) is (1, 2) doubled, so the two go exactly the same way; the reversed and the
        // non-parallel vectors fail.
        EXPECT_TRUE(Vector2(1, 2).goesExactlyTheSameWayAs(Vector2(2, 4)));
        EXPECT_FALSE(Vector2(1, 2).goesExactlyTheSameWayAs(Vector2(-1, -2)));
        EXPECT_FALSE(Vector2(1, 2).goesExactlyTheSameWayAs(Vector2(2, 3)));
        // Even a vector compared with itself fails when its length is only 0.00001.
        EXPECT_FALSE(Vector2(0.00001f, 0).goesExactlyTheSameWayAs(Vector2(0.00001f, 0)));
        // The dot is (1)(-1) + (1)(1) = 0.
        EXPECT_TRUE(Vector2(1, 1).isOrthogonalTo(Vector2(-1, 1)));
    }

    TEST(Vector2, AngleBetween)
    {
        // (-1, 1) lies at 135 degrees, which is 0.75 pi.
        EXPECT_TRUE(ApproxEqual(Vector2(1, 0).angleBetweenRadians(Vector2(-1, 1)), 0.75f * PI));
        // Identical and opposite vectors only get a loose bound of 1e-3.
        EXPECT_NEAR(Vector2(0.3f, 0.7f).angleBetweenRadians(Vector2(0.3f, 0.7f)), 0.0, 1e-3);
        EXPECT_NEAR(Vector2(0.3f, 0.7f).angleBetweenRadians(Vector2(-0.3f, -0.7f)), PI, 1e-3);
    }

    TEST(Vector2, AngleWithXAxisInEveryQuadrantAndOnTheAxes)
    {
        struct Case
        {
            std::string name;
            Vector2 v;
            float expected;
        };
        // Angles run from 0 up to just below 2 pi, so the negative y axis gives 1.5 pi, not -0.5
        // pi. A y just below the x axis, within the tolerance, gives a small positive angle, or
        // one just below pi, instead of a value near 2 pi or just above pi.
        const std::vector<Case> cases = {
            {"positive x axis", Vector2(1, 0), 0.0f},
            {"positive y axis", Vector2(0, 1), 0.5f * PI},
            {"negative x axis", Vector2(-1, 0), PI},
            {"negative y axis", Vector2(0, -1), 1.5f * PI},
            {"first quadrant", Vector2(1, 0.5f), 0.4636476f},
            {"second quadrant", Vector2(-1, 1), 0.75f * PI},
            {"third quadrant", Vector2(-1, -1), 1.25f * PI},
            {"fourth quadrant", Vector2(1, -1), 1.75f * PI},
            {"near the origin", Vector2(0.00005f, 0), 0.0f},
            {"y within tolerance below the positive x axis", Vector2(1, -0.00005f), 0.00005f},
            {"y within tolerance below the negative x axis", Vector2(-1, -0.00005f), PI - 0.00005f},
            {"x within tolerance, y below", Vector2(0.00005f, -2), 1.5f * PI},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            EXPECT_TRUE(ApproxEqual(testCase.v.AngleWithXAxisRadians(), testCase.expected));
            // EXPECT_EQ, not an approximate check: the static two-float form must give exactly the
            // member's result.
            EXPECT_EQ(Vector2::AngleWithXAxisRadians(testCase.v.x, testCase.v.y), testCase.v.AngleWithXAxisRadians());
        }
    }

    TEST(Vector2, AngleWithXAxisAgreesWithAtan2)
    {
        const unsigned seed = 1201;
        std::mt19937 generator(seed);
        std::uniform_real_distribution<float> component(-10.0f, 10.0f);
        const double twoPi = 2.0 * std::acos(-1.0);
        for (int i = 0; i < 500; ++i)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", draw " + std::to_string(i));
            const Vector2 v = DrawVector2(generator, component);
            // Draws with either component within 0.01 of zero are skipped, because the cases above
            // show the tolerance moves the result away from atan2 there.
            if (std::abs(v.x) < 0.01f || std::abs(v.y) < 0.01f)
            {
                continue;
            }
            double expected = std::atan2(static_cast<double>(v.y), static_cast<double>(v.x));
            // atan2 returns values in (-pi, pi]; adding 2 pi to the negative ones maps them into
            // [0, 2 pi). For example, (1, -1) gives -pi/4 and then 1.75 pi.
            if (expected < 0.0)
            {
                expected += twoPi;
            }
            const float angle = Vector2::AngleWithXAxisRadians(v.x, v.y);
            EXPECT_NEAR(angle, expected, 1e-5);
            EXPECT_GE(angle, 0.0f);
            EXPECT_LT(angle, 2.0f * PI);
        }
    }
}
