/*
 * Checks Quaternion against the algebra it should follow: axis-angle construction with the axis
 * normalised, Hamilton products of the units, component-wise arithmetic, conjugate, norm and
 * reciprocal, and conversion to a rotation matrix. Expected values are compared component by
 * component through ApproxEqualQuaternion. The property tests draw from std::mt19937 with a fixed
 * seed, and the trace names the draw, so a failing draw can be replayed.
 */
#include "Quarn/Math/Quaternion.h"

#include "tests/Support/Approx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace Quarn
{
    using Testing::ApproxEqual;

    namespace
    {
        ::testing::AssertionResult ApproxEqualQuaternion(const Quaternion& actual, const Quaternion& expected)
        {
            // Each of w, x, y and z must pass FEqual. On failure the message prints both
            // quaternions in (w, x, y, z) order, so the differing component shows in the gtest
            // output.
            if (FEqual(actual.w, expected.w) && FEqual(actual.x, expected.x) && FEqual(actual.y, expected.y) &&
                FEqual(actual.z, expected.z))
            {
                return ::testing::AssertionSuccess();
            }
            return ::testing::AssertionFailure()
                   << "(" << actual.w << ", " << actual.x << ", " << actual.y << ", " << actual.z << ") vs ("
                   << expected.w << ", " << expected.x << ", " << expected.y << ", " << expected.z << ")";
        }

        Quaternion RandomQuaternion(std::mt19937& generator)
        {
            // Components fall in [-2, 2), so the quaternions are generally not of unit norm, and
            // the properties tested with them must hold whatever the norm.
            std::uniform_real_distribution<float> component(-2.0f, 2.0f);
            const float w = component(generator);
            const float x = component(generator);
            const float y = component(generator);
            const float z = component(generator);
            return Quaternion(w, x, y, z);
        }
    }

    TEST(Quaternion, AxisAngleConstructionNormalisesTheAxis)
    {
        struct Case
        {
            std::string name;
            Quaternion actual;
            Quaternion expected;
        };
        const float halfSqrt2 = static_cast<float>(std::sqrt(0.5));
        // In the first case, axis (0, 0, 2) normalises to (0, 0, 1) and a quarter turn has
        // half-angle PI/4, so w and z are both about 0.7071. A half turn about (1, 1, 0) gives w =
        // cos(PI/2) = 0, and x and y each equal sin(PI/2) / sqrt(2). A zero axis is not
        // normalised, so its vector part stays zero while w is still the cosine of half the angle.
        const std::vector<Case> cases = {
            {"axis of length 2", Quaternion(Vector3(0, 0, 2), 0.5f * PI), Quaternion(0.70710677f, 0, 0, 0.70710677f)},
            {"diagonal axis, half turn", Quaternion(Vector3(1, 1, 0), PI), Quaternion(0, halfSqrt2, halfSqrt2, 0)},
            {"zero angle", Quaternion(Vector3::XAxis(), 0.0f), Quaternion(1, 0, 0, 0)},
            {"zero axis stays zero", Quaternion(Vector3(), 1.0f),
             Quaternion(static_cast<float>(std::cos(0.5)), 0, 0, 0)},
            {"components in order w, x, y, z", Quaternion(1, 2, 3, 4), Quaternion(1, 2, 3, 4)},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            EXPECT_TRUE(ApproxEqualQuaternion(testCase.actual, testCase.expected));
        }
        // The four-argument constructor takes w first; reading the fields directly confirms that
        // order without going through the comparison helper.
        const Quaternion ordered(1, 2, 3, 4);
        EXPECT_EQ(ordered.w, 1.0f);
        EXPECT_EQ(ordered.z, 4.0f);
    }

    TEST(Quaternion, HamiltonProductOfTheUnits)
    {
        const Quaternion one(1, 0, 0, 0);
        const Quaternion i(0, 1, 0, 0);
        const Quaternion j(0, 0, 1, 0);
        const Quaternion k(0, 0, 0, 1);
        struct Case
        {
            std::string name;
            Quaternion product;
            Quaternion expected;
        };
        // Products follow Hamilton's rules. j * i = -k shows the product does not commute, and i *
        // j * k evaluates left to right as k * k = -1.
        const std::vector<Case> cases = {
            {"ij = k", i * j, k},   {"jk = i", j * k, i},  {"ki = j", k * i, j},
            {"ji = -k", j * i, -1.0f * k}, {"ii = -1", i * i, -1.0f * one}, {"ijk = -1", i * j * k, -1.0f * one},
            {"1q = q", one * Quaternion(1, 2, 3, 4), Quaternion(1, 2, 3, 4)},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            EXPECT_TRUE(ApproxEqualQuaternion(testCase.product, testCase.expected));
        }
    }

    TEST(Quaternion, ComponentWiseArithmeticConjugateAndNorm)
    {
        const Quaternion q(1, -2, 3, -4);
        EXPECT_TRUE(ApproxEqualQuaternion(q + Quaternion(1, 1, 1, 1), Quaternion(2, -1, 4, -3)));
        EXPECT_TRUE(ApproxEqualQuaternion(q * 2.0f, Quaternion(2, -4, 6, -8)));
        EXPECT_TRUE(ApproxEqualQuaternion(2.0f * q, Quaternion(2, -4, 6, -8)));
        EXPECT_TRUE(ApproxEqualQuaternion(q / 2.0f, Quaternion(0.5f, -1, 1.5f, -2)));
        Quaternion accumulated = q;
        (accumulated += Quaternion(1, 2, 3, 4)) *= 0.5f;
        EXPECT_TRUE(ApproxEqualQuaternion(accumulated, Quaternion(1, 0, 3, 0)));
        EXPECT_TRUE(ApproxEqualQuaternion(q.Conjugate(), Quaternion(1, 2, -3, 4)));
        // The norm of (1, -2, 3, -4) is sqrt(1 + 4 + 9 + 16) = sqrt(30).
        EXPECT_TRUE(ApproxEqual(q.Norm(), std::sqrt(30.0f)));
        EXPECT_TRUE(ApproxEqual(q.NormalizedQuaternion().Norm(), 1.0f));
        Quaternion normalized = q;
        normalized.Normalize();
        EXPECT_TRUE(ApproxEqualQuaternion(normalized, q.NormalizedQuaternion()));
        // (1, 1, 1, 1) has squared norm 4 and conjugate (1, -1, -1, -1), so its reciprocal is
        // (0.25, -0.25, -0.25, -0.25).
        EXPECT_TRUE(ApproxEqualQuaternion(Quaternion(1, 1, 1, 1).Reciprocal(), Quaternion(0.25f, -0.25f, -0.25f, -0.25f)));
    }

    TEST(Quaternion, ProductPropertiesOnRandomQuaternions)
    {
        const unsigned seed = 1301;
        std::mt19937 generator(seed);
        for (int i = 0; i < 100; ++i)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", draw " + std::to_string(i));
            const Quaternion p = RandomQuaternion(generator);
            const Quaternion q = RandomQuaternion(generator);
            // The norm is multiplicative. The allowed error grows with the product of the norms,
            // because larger values carry larger float rounding.
            EXPECT_NEAR((p * q).Norm(), p.Norm() * q.Norm(), 1e-5 * (1.0 + p.Norm() * q.Norm()));
            // p times its reciprocal must give the real unit (1, 0, 0, 0).
            EXPECT_TRUE(ApproxEqualQuaternion(p * p.Reciprocal(), Quaternion(1, 0, 0, 0)));
            // The product composes rotations: the matrix of pq is P x Q.
            EXPECT_TRUE(ApproxEqual((p * q).ToTransformation(), p.ToTransformation() * q.ToTransformation(), 10.0f));
        }
    }

    TEST(Quaternion, ToTransformationIsTheRotationAboutTheAxis)
    {
        // A purely real quaternion of norm 2 must still give the identity, so ToTransformation
        // does not carry the norm into the matrix.
        EXPECT_TRUE(ApproxEqual(Quaternion(2, 0, 0, 0).ToTransformation(), Transformation::Identity()));

        const unsigned seed = 1302;
        std::mt19937 generator(seed);
        // Angles take both signs and reach up to two full turns either way.
        std::uniform_real_distribution<float> angles(-2.0f * PI, 2.0f * PI);
        for (int i = 0; i < 50; ++i)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", draw " + std::to_string(i));
            const float angle = angles(generator);
            EXPECT_TRUE(ApproxEqual(Quaternion(Vector3::XAxis(), angle).ToTransformation(), Transformation::XRotation(angle)));
            EXPECT_TRUE(ApproxEqual(Quaternion(Vector3::YAxis(), angle).ToTransformation(), Transformation::YRotation(angle)));
            EXPECT_TRUE(ApproxEqual(Quaternion(Vector3::ZAxis(), angle).ToTransformation(), Transformation::ZRotation(angle)));
            // A rotation matrix is orthonormal whatever the quaternion's norm.
            const Transformation rotation = RandomQuaternion(generator).ToTransformation();
            EXPECT_TRUE(ApproxEqual(rotation * rotation.TransposedMatrix(), Transformation::Identity()));
        }
    }
}
