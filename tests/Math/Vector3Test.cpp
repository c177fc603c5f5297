/*
 * Checks Vector3 layout, construction, constants, indexing, normalization, finiteness, tolerant
 * equality, exact ordering, cross and dot products, angles and rotation. Random cases come from
 * RandomVector with fixed seeds that are printed in each trace. They are compared with independent
 * forms in double precision: Lagrange's identity for the cross product, atan2 for the angle, and
 * Quaternion and axis rotation matrices for rotateAround. Exact results use NO_TOLERANCE, and
 * rounded ones a tolerance that ApproxEqual widens by a factor.
 */
#include "Quarn/Math/Vector3.h"

#include "Quarn/Math/Quaternion.h"
#include "Quarn/Math/Transformation.h"

#include "tests/Support/Approx.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Quarn
{
    using Testing::ApproxEqual;
    using Testing::DrawVector3;

    namespace
    {
        // Each component is uniform in [-range, range]; the generator is passed by reference, so
        // successive calls continue one seeded sequence.
        Vector3 RandomVector(std::mt19937& generator, const float range)
        {
            std::uniform_real_distribution<float> component(-range, range);
            return DrawVector3(generator, component);
        }
    }

    TEST(Vector3, IsThreePackedFloats)
    {
        // Size, standard layout and trivial copying together let a std::vector of Vector3 be read
        // as a flat float array, as the loop below does.
        static_assert(sizeof(Vector3) == 3 * sizeof(float));
        static_assert(std::is_standard_layout_v<Vector3>);
        static_assert(std::is_trivially_copyable_v<Vector3>);
        // A list too short to fill the vector must not compile (it would
        // read past its end).
        static_assert(!std::is_constructible_v<Vector3, float, float>);
        // A single float is rejected as well as two.
        static_assert(!std::is_constructible_v<Vector3, float>);
        const std::vector<Vector3> points = {Vector3(1, 2, 3), Vector3(4, 5, 6)};
        // Reading the floats 1 to 6 in order shows that no padding sits between the elements.
        const float* packed = &points[0].x;
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(packed[i], static_cast<float>(i + 1));
        }
    }

    TEST(Vector3, ConstructionAndAssignment)
    {
        struct Case
        {
            std::string name;
            Vector3 actual;
            Vector3 expected;
        };
        // It starts at (5, 5, 5), so the z kept by assigning a Vector2 can be seen.
        Vector3 assignedFromVector2(5, 5, 5);
        assignedFromVector2 = Vector2(1, 2);
        Vector3 setLater;
        setLater.set(7, 8, 9);
        const std::vector<Case> cases = {
            {"default is zero", Vector3(), Vector3(0, 0, 0)},
            {"initialiser list", Vector3{4.0f, 5.0f, 6.0f}, Vector3(4, 5, 6)},
            {"initialiser list ignores extra elements", Vector3{4.0f, 5.0f, 6.0f, 7.0f, 8.0f}, Vector3(4, 5, 6)},
            {"dynamic array ignores extra elements", Vector3(std::vector<float>{1, 2, 3, 4}), Vector3(1, 2, 3)},
            {"from Vector2 has z 0", Vector3(Vector2(1, 2)), Vector3(1, 2, 0)},
            {"assigning a Vector2 keeps z", assignedFromVector2, Vector3(1, 2, 5)},
            {"set", setLater, Vector3(7, 8, 9)},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            EXPECT_TRUE(ApproxEqual(testCase.actual, testCase.expected, NO_TOLERANCE));
        }
    }

    TEST(Vector3, NamedConstants)
    {
        struct Case
        {
            std::string name;
            const Vector3& constant;
            Vector3 expected;
        };
        const std::vector<Case> cases = {
            {"ZeroVector", Vector3::ZeroVector(), Vector3(0, 0, 0)},
            {"XAxis", Vector3::XAxis(), Vector3(1, 0, 0)},
            {"YAxis", Vector3::YAxis(), Vector3(0, 1, 0)},
            {"ZAxis", Vector3::ZAxis(), Vector3(0, 0, 1)},
            {"NegativeXAxis", Vector3::NegativeXAxis(), Vector3(-1, 0, 0)},
            {"NegativeYAxis", Vector3::NegativeYAxis(), Vector3(0, -1, 0)},
            {"NegativeZAxis", Vector3::NegativeZAxis(), Vector3(0, 0, -1)},
            {"Diagonal", Vector3::Diagonal(), Vector3(1, 1, 1)},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            EXPECT_TRUE(ApproxEqual(testCase.constant, testCase.expected, NO_TOLERANCE));
        }
        // The same address on two calls shows that XAxis returns one shared object, not a new
        // copy.
        EXPECT_EQ(&Vector3::XAxis(), &Vector3::XAxis());
    }

    TEST(Vector3, DiagonalNormalizedIsTheUnitDiagonal)
    {
        const Vector3& unitDiagonal = Vector3::DiagonalNormalized();
        // 1/sqrt(3), about 0.57735, is computed in double and rounded once to float, then compared
        // with NO_TOLERANCE.
        const float expected = static_cast<float>(1.0 / std::sqrt(3.0));
        EXPECT_TRUE(ApproxEqual(unitDiagonal, Vector3(expected, expected, expected), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(unitDiagonal.norm(), 1.0f));
        EXPECT_TRUE(unitDiagonal.goesExactlyTheSameWayAs(Vector3::Diagonal()));
    }

    TEST(Vector3, CoordinateSelectsAComponentAndAnythingElseSelectsZ)
    {
        Vector3 v(1, 2, 3);
        EXPECT_EQ(v[Vector3::X], 1.0f);
        EXPECT_EQ(v[Vector3::Y], 2.0f);
        EXPECT_EQ(v[Vector3::Z], 3.0f);
        // 7 matches none of X, Y or Z, and the test expects z back instead of a fault.
        EXPECT_EQ(v[static_cast<Vector3::Coordinate>(7)], 3.0f);
        // operator[] returns a reference, so writing through it changes y.
        v[Vector3::Y] = 9.0f;
        EXPECT_EQ(v.y, 9.0f);
    }

    TEST(Vector3, NormalizeSkipsOnlyAnExactlyZeroNorm)
    {
        Vector3 zero;
        zero.normalize();
        EXPECT_TRUE(zero.PreciselyEqualTo(Vector3::ZeroVector()));
        EXPECT_TRUE(Vector3().normVector().PreciselyEqualTo(Vector3::ZeroVector()));

        // A norm of 1e-6 still gives (1, 0, 0).
        Vector3 tiny(0.000001f, 0, 0);
        tiny.normalize();
        EXPECT_TRUE(ApproxEqual(tiny, Vector3(1, 0, 0), NO_TOLERANCE));

        const unsigned seed = 1101;
        std::mt19937 generator(seed);
        for (int i = 0; i < 100; ++i)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", draw " + std::to_string(i));
            const Vector3 v = RandomVector(generator, 100.0f);
            const Vector3 unit = v.normVector();
            EXPECT_TRUE(ApproxEqual(unit.norm(), 1.0f));
            // Scaling back by the original norm must recover v; the tolerance widened by 100
            // allows for rounding on components as large as 100.
            EXPECT_TRUE(ApproxEqual(unit * v.norm(), v, 100.0f));
        }
    }

    TEST(Vector3, FiniteOnlyWithoutNaNOrInfinityInAnyComponent)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float infinity = std::numeric_limits<float>::infinity();
        const float largest = std::numeric_limits<float>::max();
        // denorm_min, the smallest subnormal, and max are both finite; only a NaN or an infinity
        // in some component makes a case not finite.
        const float smallest = std::numeric_limits<float>::denorm_min();
        const std::pair<Vector3, bool> cases[] = {
            {Vector3(), true},
            {Vector3(largest, -largest, smallest), true},
            {Vector3(130.0f, -5.0f, 0.25f), true},
            {Vector3(nan, 0.0f, 0.0f), false},
            {Vector3(0.0f, nan, 0.0f), false},
            {Vector3(0.0f, 0.0f, nan), false},
            {Vector3(infinity, 0.0f, 0.0f), false},
            {Vector3(0.0f, -infinity, 0.0f), false},
            {Vector3(0.0f, 0.0f, infinity), false},
        };
        for (const auto& [vector, finite] : cases)
        {
            SCOPED_TRACE("(" + std::to_string(vector.x) + ", " + std::to_string(vector.y) + ", " +
                         std::to_string(vector.z) + ")");
            EXPECT_EQ(vector.isFinite(), finite);
        }
    }

    TEST(Vector3, EqualityIsTolerantAndOrderIsExact)
    {
        const Vector3 a(1, 2, 3);
        // A gap of 0.00009 is within ==, and 0.0002 is not; PreciselyEqualTo rejects both.
        EXPECT_TRUE(a == Vector3(1.00009f, 2, 3));
        EXPECT_FALSE(a != Vector3(1.00009f, 2, 3));
        EXPECT_FALSE(a == Vector3(1.0002f, 2, 3));
        EXPECT_FALSE(a.PreciselyEqualTo(Vector3(1.00009f, 2, 3)));
        EXPECT_FALSE(a.PreciselyEqualTo(Vector3(1.0002f, 2, 3)));
        EXPECT_TRUE(a.PreciselyEqualTo(Vector3(1, 2, 3)));

        // A factor of 10 admits 0.0009 but not 0.0011, so the widened bound lies between them.
        EXPECT_TRUE(a.ApproximatelyEqualTo(Vector3(1.0009f, 2, 3), 10.0f));
        EXPECT_FALSE(a.ApproximatelyEqualTo(Vector3(1.0011f, 2, 3), 10.0f));
        // With NO_TOLERANCE even a gap of 0.00001 counts as different.
        EXPECT_FALSE(a.ApproximatelyEqualTo(Vector3(1.00001f, 2, 3), NO_TOLERANCE));

        const float nan = std::numeric_limits<float>::quiet_NaN();
        // A NaN is never equal to itself, even under PreciselyEqualTo.
        EXPECT_FALSE(Vector3(nan, 0, 0).PreciselyEqualTo(Vector3(nan, 0, 0)));

        struct Case
        {
            std::string name;
            Vector3 a;
            Vector3 b;
            bool less;
        };
        // < ignores the equality tolerance: z values 0.00001 apart still order, although == would
        // call the vectors equal. Order goes x first, then y, then z, and a NaN makes both
        // directions false.
        const std::vector<Case> cases = {
            {"z decides within tolerance", Vector3(1, 2, 3), Vector3(1, 2, 3.00001f), true},
            {"x decides first", Vector3(1, 5, 0), Vector3(2, 0, 0), true},
            {"y decides when x is equal", Vector3(1, 2, 9), Vector3(1, 3, 0), true},
            {"greater x", Vector3(2, 0, 0), Vector3(1, 5, 5), false},
            {"equal is not less", Vector3(1, 2, 3), Vector3(1, 2, 3), false},
            {"NaN compares false", Vector3(nan, 0, 0), Vector3(1, 0, 0), false},
            {"NaN compares false the other way", Vector3(1, 0, 0), Vector3(nan, 0, 0), false},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            EXPECT_EQ(testCase.a < testCase.b, testCase.less);
        }
    }

    TEST(Vector3, CrossProductIsRightHandedAndOrthogonal)
    {
        // The three cyclic products of the unit axes fix the right-handed sign.
        EXPECT_TRUE(ApproxEqual(Vector3::XAxis().cross(Vector3::YAxis()), Vector3::ZAxis(), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(Vector3::YAxis().cross(Vector3::ZAxis()), Vector3::XAxis(), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(Vector3::ZAxis().cross(Vector3::XAxis()), Vector3::YAxis(), NO_TOLERANCE));

        const unsigned seed = 1102;
        std::mt19937 generator(seed);
        for (int i = 0; i < 100; ++i)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", draw " + std::to_string(i));
            const Vector3 a = RandomVector(generator, 10.0f);
            const Vector3 b = RandomVector(generator, 10.0f);
            const Vector3 c = a.cross(b);
            // Lagrange's identity |a x b|^2 = |a|^2 |b|^2 - (a . b)^2, in double.
            const double dotAB = static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
            // The reference is computed in double, so it carries less rounding than the float
            // cross product it checks.
            const double lagrange = static_cast<double>(a.squaredNorm()) * b.squaredNorm() - dotAB * dotAB;
            // The bound is 1e-4 times (1 + lagrange), so near-parallel pairs with a tiny cross
            // product still get an absolute floor of 1e-4.
            EXPECT_NEAR(c.squaredNorm(), lagrange, 1e-4 * (1.0 + lagrange));
            // The cross product must be orthogonal to both inputs, checked as a dot of 0 within a
            // tolerance widened by 100.
            EXPECT_TRUE(ApproxEqual(c.dot(a), 0.0f, 100.0f));
            EXPECT_TRUE(ApproxEqual(c.dot(b), 0.0f, 100.0f));
        }
    }

    TEST(Vector3, AngleBetween)
    {
        // The unit axes are exactly pi/2 apart; the degree form checks the conversion to 90.
        EXPECT_TRUE(ApproxEqual(Vector3::XAxis().angleBetweenRadians(Vector3::YAxis()), 0.5f * PI, NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(Vector3::XAxis().angleBetweenDegrees(Vector3::YAxis()), 90.0f));

        const unsigned seed = 1103;
        std::mt19937 generator(seed);
        for (int i = 0; i < 200; ++i)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", draw " + std::to_string(i));
            const Vector3 a = RandomVector(generator, 10.0f);
            const Vector3 b = RandomVector(generator, 10.0f);
            // atan2(|a x b|, a . b) in double is an independent, well-conditioned
            // form of the same angle.
            const double crossX = static_cast<double>(a.y) * b.z - static_cast<double>(a.z) * b.y;
            // The components of a x b, formed in double.
            const double crossY = static_cast<double>(a.z) * b.x - static_cast<double>(a.x) * b.z;
            const double crossZ = static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
            const double dotAB = static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
            const double expected = std::atan2(std::sqrt(crossX * crossX + crossY * crossY + crossZ * crossZ), dotAB);
            EXPECT_NEAR(a.angleBetweenRadians(b), expected, 1e-3);
            // Parallel and opposite vectors must not fall off acos's domain
            // (acos near +-1 turns a rounding error of 1e-7 into about 5e-4).
            EXPECT_NEAR(a.angleBetweenRadians(a), 0.0, 1e-3);
            // An angle of pi for the opposite vector.
            EXPECT_NEAR(a.angleBetweenRadians(-a), PI, 1e-3);
        }
    }

    TEST(Vector3, Directions)
    {
        // A positive dot of only 1e-6 already counts as the same way.
        EXPECT_TRUE(Vector3(1e-6f, 1, 0).goesTheSameWayAs(Vector3(1, 0, 0)));
        // A dot of exactly 0 does not count as the same way.
        EXPECT_FALSE(Vector3(0, 1, 0).goesTheSameWayAs(Vector3(1, 0, 0)));
        // The dot here is (1)(-1) + (1)(1.00009) = 0.00009, which is within the tolerance; with
        // 1.0002 it is 0.0002, which is not.
        EXPECT_TRUE(Vector3(1, 1, 0).isOrthogonalTo(Vector3(-1, 1.00009f, 0)));
        EXPECT_FALSE(Vector3(1, 1, 0).isOrthogonalTo(Vector3(-1, 1.0002f, 0)));

        struct Case
        {
            std::string name;
            Vector3 a;
            Vector3 b;
            bool sameWay;
        };
        // In the last case the cross product is (0, 0, 0.00005), which is within the tolerance, so
        // nearly parallel vectors count as going exactly the same way.
        const std::vector<Case> cases = {
            {"parallel, longer", Vector3(1, 2, 3), Vector3(2, 4, 6), true},
            {"opposite", Vector3(1, 2, 3), Vector3(-1, -2, -3), false},
            {"not parallel", Vector3(1, 2, 3), Vector3(1, 2, 4), false},
            {"cross within tolerance", Vector3(1, 0, 0), Vector3(1, 0.00005f, 0), true},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            EXPECT_EQ(testCase.a.goesExactlyTheSameWayAs(testCase.b), testCase.sameWay);
        }
    }

    TEST(Vector3Rotation, PositiveAnglesTurnCounterClockwiseSeenFromTheAxisTip)
    {
        struct Case
        {
            std::string name;
            std::function<void(Vector3&)> rotate;
            Vector3 start;
            Vector3 expected;
        };
        // rotate takes degrees, while rotateRadians and rotateAround take radians. rotate and
        // rotateRadians take the angle first, and rotateAround takes the axis first. Rotating z by
        // +90 degrees about y gives x, whatever the axis length. A zero axis must leave the vector
        // unchanged.
        const std::vector<Case> cases = {
            {"rotate 90 degrees about z takes x to y", [](Vector3& v) { v.rotate(90.0f, Vector3::ZAxis()); },
             Vector3::XAxis(), Vector3::YAxis()},
            {"rotateRadians pi about z", [](Vector3& v) { v.rotateRadians(PI, Vector3::ZAxis()); }, Vector3::XAxis(),
             Vector3(-1, 0, 0)},
            {"rotateAround x by +90 degrees takes y to z", [](Vector3& v) { v.rotateAround(Vector3::XAxis(), 0.5f * PI); },
             Vector3::YAxis(), Vector3::ZAxis()},
            {"axis length does not matter", [](Vector3& v) { v.rotateAround(Vector3(0, 5, 0), 0.5f * PI); },
             Vector3::ZAxis(), Vector3::XAxis()},
            {"a vector on the axis stays", [](Vector3& v) { v.rotate(33.0f, Vector3(1, 1, 1)); }, Vector3(2, 2, 2),
             Vector3(2, 2, 2)},
            {"zero axis leaves the vector", [](Vector3& v) { v.rotateAround(Vector3(), 1.0f); }, Vector3(1, 2, 3),
             Vector3(1, 2, 3)},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            Vector3 v = testCase.start;
            testCase.rotate(v);
            // ApproxEqual uses its default tolerance, because sin and cos of pi/2 are not exact in
            // float.
            EXPECT_TRUE(ApproxEqual(v, testCase.expected));
        }
    }

    TEST(Vector3Rotation, AgreesWithQuaternionAndAxisRotationMatrices)
    {
        const unsigned seed = 1104;
        std::mt19937 generator(seed);
        // The angles span two full turns either way, so negative angles and angles past one turn
        // are both covered.
        std::uniform_real_distribution<float> angles(-2.0f * PI, 2.0f * PI);
        for (int i = 0; i < 100; ++i)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", draw " + std::to_string(i));
            const Vector3 start = RandomVector(generator, 10.0f);
            const Vector3 axis = RandomVector(generator, 3.0f);
            const float angle = angles(generator);

            Vector3 rotated = start;
            rotated.rotateAround(axis, angle);
            // A Quaternion from the same axis and angle, turned into a matrix, is an independent
            // route to the same rotation.
            EXPECT_TRUE(ApproxEqual(rotated, Quaternion(axis, angle).ToTransformation().MultVector(start), 10.0f));
            // A rotation must keep the length.
            EXPECT_TRUE(ApproxEqual(rotated.norm(), start.norm(), 10.0f));

            Vector3 inDegrees = start;
            // After conversion with TO_DEGREES, rotate may differ by the extra rounding;
            // rotateRadians must match rotateAround with NO_TOLERANCE.
            inDegrees.rotate(angle * TO_DEGREES, axis);
            EXPECT_TRUE(ApproxEqual(inDegrees, rotated, 10.0f));
            Vector3 inRadians = start;
            inRadians.rotateRadians(angle, axis);
            EXPECT_TRUE(ApproxEqual(inRadians, rotated, NO_TOLERANCE));

            // Each coordinate axis is paired with its own rotation matrix, which ties rotateAround
            // to the sign convention of XRotation, YRotation and ZRotation.
            const std::vector<std::pair<Vector3, Transformation>> axisRotations = {
                {Vector3::XAxis(), Transformation::XRotation(angle)},
                {Vector3::YAxis(), Transformation::YRotation(angle)},
                {Vector3::ZAxis(), Transformation::ZRotation(angle)},
            };
            for (const auto& [coordinateAxis, matrix] : axisRotations)
            {
                Vector3 aboutAxis = start;
                aboutAxis.rotateAround(coordinateAxis, angle);
                EXPECT_TRUE(ApproxEqual(aboutAxis, matrix.MultVector(start), 10.0f));
            }
        }
    }
}
