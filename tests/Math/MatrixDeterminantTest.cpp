/*
 * Checks Matrix determinants, invertibility and characteristic polynomials for float, double and
 * long double. Known small cases pin exact values. Seeded random matrices of order 2 to 5 are
 * checked against two identities: det(A) det(A^-1) = 1, and the characteristic polynomial at
 * lambda equals the determinant of A with lambda subtracted from its diagonal. Coefficient i of
 * the polynomial belongs to lambda^i, as the diagonal and identity cases show.
 */
#include "Quarn/Math/MatrixEigenDecomposition.h"

#include "tests/Support/Approx.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace Quarn;
using Quarn::Testing::ApproxEqual;

namespace
{
    // Empty fixture; it exists only so the typed tests run once per scalar type.
    template <typename T>
    class MatrixDeterminantTest : public ::testing::Test
    {
    };

    using ScalarTypes = ::testing::Types<float, double, long double>;
    TYPED_TEST_SUITE(MatrixDeterminantTest, ScalarTypes);

    TYPED_TEST(MatrixDeterminantTest, KnownDeterminants)
    {
        using T = TypeParam;
        struct Case
        {
            const char* name;
            Matrix<T> matrix;
            T determinant;
        };
        Matrix<T> identity(3, 3);
        identity.SetToIdentity();
        // Rows are given one by one. The 3 x 3 case expands along its first row: 1 (50 - 48) - 2
        // (40 - 42) + 3 (32 - 35) = 2 + 4 - 9 = -3. The 4 x 4 case is diag(1, 1, 2, 3) with its
        // first two rows swapped, and the swap flips the sign of 6. The singular case has a second
        // row twice its first.
        const std::vector<Case> cases = {
            {"3 x 3", Matrix<T>(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 10}), T(-3)},
            {"identity", identity, T(1)},
            {"1 x 1", Matrix<T>(1, 1, {T(-2.5)}), T(-2.5)},
            {"2 x 2", Matrix<T>(2, 2, {4, 7, 2, 6}), T(10)},
            {"singular", Matrix<T>(2, 2, {1, 2, 2, 4}), T(0)},
            {"4 x 4 with a row swap", Matrix<T>(4, 4, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3}), T(-6)},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_TRUE(ApproxEqual(c.matrix.Determinant(), c.determinant));
        }
    }

    TYPED_TEST(MatrixDeterminantTest, InvertibleMeansSquareWithNonZeroDeterminant)
    {
        using T = TypeParam;
        EXPECT_TRUE(Matrix<T>(2, 2, {4, 7, 2, 6}).IsInvertible());
        EXPECT_FALSE(Matrix<T>(2, 2, {1, 2, 2, 4}).IsInvertible());
        EXPECT_FALSE(Matrix<T>(2, 3, {1, 0, 0, 0, 1, 0}).IsInvertible());
        // diag(tiny, 1) has determinant tiny, a non-zero value the test expects IsInvertible to
        // treat as zero.
        const T tiny = EffectiveTolerance<T>(0.5f);
        EXPECT_FALSE(Matrix<T>(2, 2, {tiny, 0, 0, 1}).IsInvertible()) << "a determinant within tolerance is zero";
    }

    TEST(MatrixDeterminant, AgreesWithTheEliminationInverse)
    {
        const unsigned int seed = 7341;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<double> element(-2.0, 2.0);
        int compared = 0;
        for (int trial = 0; trial < 200; ++trial)
        {
            // Orders cycle through 2, 3, 4 and 5.
            const unsigned int order = 2 + static_cast<unsigned int>(trial % 4);
            Matrix<double> matrix(order, order);
            for (unsigned int row = 0; row < order; ++row)
            {
                for (unsigned int column = 0; column < order; ++column)
                {
                    matrix(row, column) = element(engine);
                }
            }
            const double determinant = matrix.Determinant();
            // Nearly singular draws are skipped so the inverse, and with it the product below,
            // stays well conditioned.
            if (std::abs(determinant) < 0.1)
            {
                continue;
            }
            // The inverse is the landed elimination, which is judged by its
            // own tests; here only the matrices it inverts are compared.
            Matrix<double> inverse = matrix;
            if (!inverse.Invert())
            {
                continue;
            }
            ++compared;
            // det(A^-1) = 1 / det(A), so the product is 1 up to the rounding of both eliminations.
            EXPECT_NEAR(determinant * inverse.Determinant(), 1.0, 1e-6)
                << "seed " << seed << ", trial " << trial << ", order " << order;
        }
        // Guards against the two filters skipping so many draws that the check becomes empty.
        EXPECT_GT(compared, 100);
    }

    TYPED_TEST(MatrixDeterminantTest, CharacteristicPolynomialCases)
    {
        using T = TypeParam;
        // diag(2, 3) gives (2 - lambda)(3 - lambda) = 6 - 5 lambda + lambda^2, so index 0 holds
        // the constant term.
        const Polynomial<T> diagonal = Matrix<T>(2, 2, {2, 0, 0, 3}).CharacteristicPolynomial();
        ASSERT_EQ(diagonal.GetDegree(), 2u);
        EXPECT_TRUE(ApproxEqual(diagonal[0], T(6)));
        EXPECT_TRUE(ApproxEqual(diagonal[1], T(-5)));
        EXPECT_TRUE(ApproxEqual(diagonal[2], T(1)));

        Matrix<T> identity(3, 3);
        identity.SetToIdentity();
        // (1 - lambda)^3 = 1 - 3 lambda + 3 lambda^2 - lambda^3, which fixes the convention det(A
        // - lambda I): the leading coefficient is -1 for odd order.
        const Polynomial<T> cubic = identity.CharacteristicPolynomial();
        ASSERT_EQ(cubic.GetDegree(), 3u);
        const std::vector<T> expected = {T(1), T(-3), T(3), T(-1)};
        for (unsigned int i = 0; i <= 3; ++i)
        {
            EXPECT_TRUE(ApproxEqual(cubic[i], expected[i])) << "coefficient " << i;
        }

        // A 1 x 1 matrix is expected to yield a polynomial that reports degree 1 yet counts as
        // null.
        const Polynomial<T> single = Matrix<T>(1, 1, {T(5)}).CharacteristicPolynomial();
        EXPECT_EQ(single.GetDegree(), 1u);
        EXPECT_TRUE(single.IsNull());
    }

    TEST(MatrixDeterminant, SubTermSumsOverOrderedCompositions)
    {
        // traces[i] plays t(i + 1), so t1 = 2, t2 = 3, t3 = 5 and t4 = 7. The three sums work out
        // to 2 * (2 * 3 / 2) = 6, then 2 * (2 * 5 / 3) + 3^2 / 4, then 3 * (2^2 * 3 / 2) = 18.
        const std::vector<double> traces = {2.0, 3.0, 5.0, 7.0};
        // S(2, 3): (1, 2) and (2, 1) give t1 t2 / 2 each.
        EXPECT_DOUBLE_EQ(Matrix<double>::CharacteristicPolynomialCoefficientSubTerm(2, 3, traces), 6.0);
        // S(2, 4): (1, 3), (3, 1): t1 t3 / 3 each; (2, 2): t2^2 / 4.
        EXPECT_DOUBLE_EQ(Matrix<double>::CharacteristicPolynomialCoefficientSubTerm(2, 4, traces),
                         2.0 * 2.0 * 5.0 / 3.0 + 9.0 / 4.0);
        // S(3, 4): the three arrangements of (1, 1, 2): t1^2 t2 / 2 each.
        EXPECT_DOUBLE_EQ(Matrix<double>::CharacteristicPolynomialCoefficientSubTerm(3, 4, traces),
                         3.0 * 4.0 * 3.0 / 2.0);
    }

    TEST(MatrixDeterminant, CharacteristicPolynomialIsDeterminantOfTheShiftedMatrix)
    {
        const unsigned int seed = 9127;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<double> element(-2.0, 2.0);
        for (int trial = 0; trial < 60; ++trial)
        {
            const unsigned int order = 2 + static_cast<unsigned int>(trial % 4);
            Matrix<double> matrix(order, order);
            for (unsigned int row = 0; row < order; ++row)
            {
                for (unsigned int column = 0; column < order; ++column)
                {
                    matrix(row, column) = element(engine);
                }
            }
            // Each random matrix is checked at four values of lambda, including zero, where the
            // value must equal det(A) itself.
            const Polynomial<double> characteristic = matrix.CharacteristicPolynomial();
            for (const double lambda : {-1.5, 0.0, 0.7, 2.0})
            {
                Matrix<double> shifted = matrix;
                for (unsigned int i = 0; i < order; ++i)
                {
                    shifted(i, i) -= lambda;
                }
                EXPECT_NEAR(characteristic.ValueAt(lambda), shifted.Determinant(), 1e-9)
                    << "seed " << seed << ", trial " << trial << ", order " << order << ", lambda " << lambda;
            }
        }
    }
}
