/*
 * Checks Matrix<T> for float, double and long double. Initialiser lists are given row by row,
 * while storage is column major, so element (r, c) of an R x C matrix sits at index c * R + r. The
 * tests cover filling, tolerant zero tests, transposes, products, row operations, fraction-free
 * elimination, inversion under tolerance, scale and non-finite input, and resizing that keeps the
 * top-left block. Many comparisons use NO_TOLERANCE, so those results must be identical bit for
 * bit.
 */
#include "Quarn/Math/Matrix.h"

#include "tests/Support/Approx.h"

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

    template <typename T>
    class MatrixOf : public ::testing::Test
    {
    protected:
        // Returns the raw storage in storage order, which is column major.
        static std::vector<T> Elements(const Matrix<T>& m)
        {
            return std::vector<T>(m.GetElements().begin(), m.GetElements().end());
        }

        static Matrix<T> Identity(const unsigned int order)
        {
            Matrix<T> identity(order, order);
            identity.SetToIdentity();
            return identity;
        }
    };

    using ScalarTypes = ::testing::Types<float, double, long double>;
    TYPED_TEST_SUITE(MatrixOf, ScalarTypes);

    TYPED_TEST(MatrixOf, RowByRowInitialiserIsStoredColumnMajor)
    {
        using T = TypeParam;
        const Matrix<T> square(2, 2, {1, 2, 3, 4});
        EXPECT_EQ(square(0, 1), T(2));
        EXPECT_EQ(square.At(1, 0), T(3));
        // Columns (1, 3) and (2, 4) are stored one after the other.
        EXPECT_EQ(this->Elements(square), (std::vector<T>{1, 3, 2, 4}));

        const Matrix<T> wide(2, 3, {1, 2, 3, 4, 5, 6});
        EXPECT_EQ(wide.Rows(), 2u);
        EXPECT_EQ(wide.Columns(), 3u);
        EXPECT_FALSE(wide.IsSquare());
        // Index c * 2 + r: (0, 1) = 2 lands at index 2, and (1, 0) = 4 at index 1.
        EXPECT_EQ(this->Elements(wide), (std::vector<T>{1, 4, 2, 5, 3, 6}));

        const Matrix<T> zeros(3, 2);
        // A matrix built from its dimensions alone starts as zeros.
        EXPECT_EQ(this->Elements(zeros), std::vector<T>(6, T(0)));
    }

    TYPED_TEST(MatrixOf, FillDiagonalAndTrace)
    {
        using T = TypeParam;
        Matrix<T> m(3, 3);
        m.Fill(T(2));
        EXPECT_EQ(this->Elements(m), std::vector<T>(9, T(2)));
        // Only the three diagonal elements change, so the trace is 3 * 5 = 15 while the
        // off-diagonal elements keep 2.
        m.SetMainDiagonal(T(5));
        EXPECT_EQ(m(1, 1), T(5));
        EXPECT_EQ(m(1, 2), T(2));
        EXPECT_EQ(m.Trace(), T(15));
        m.SetToIdentity();
        EXPECT_TRUE(ApproxEqual(m, Matrix<T>(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}), NO_TOLERANCE));

        // The diagonal of a non-square matrix ends at its shorter side.
        Matrix<T> tall(3, 2);
        // On a 3 x 2 matrix, SetToIdentity sets (0, 0) and (1, 1) and zeros the rest.
        tall.SetToIdentity();
        EXPECT_TRUE(ApproxEqual(tall, Matrix<T>(3, 2, {1, 0, 0, 1, 0, 0}), NO_TOLERANCE));
        Matrix<T> wide(2, 3);
        wide.SetToIdentity();
        EXPECT_TRUE(ApproxEqual(wide, Matrix<T>(2, 3, {1, 0, 0, 0, 1, 0}), NO_TOLERANCE));
    }

    TYPED_TEST(MatrixOf, ZeroTestsAreTolerantAndIncludeTheLastColumn)
    {
        using T = TypeParam;
        // t is the threshold in the element's own type. Elements of magnitude t still count as
        // zero, while 2t does not. The rows are (t, -t, 2t), (0, 0, 0) and (2t, 0, 7).
        const T t = EffectiveTolerance<T>(DEFAULT_TOLERANCE);
        const T beyond = T(2) * t;
        const Matrix<T> m(3, 3, {t, -t, beyond, 0, 0, 0, beyond, 0, 7});
        // The second argument is the last column checked, inclusive. Up to column 1, row 0 holds
        // only t and -t; up to column 2 it reaches 2t. With one argument the whole row is checked.
        EXPECT_TRUE(m.IsRowAllZero(0, 1));
        EXPECT_FALSE(m.IsRowAllZero(0, 2));
        EXPECT_FALSE(m.IsRowAllZero(0));
        EXPECT_TRUE(m.IsRowAllZero(1));
        // Column 0 of row 2 alone is 2t, so even a single-column check fails.
        EXPECT_FALSE(m.IsRowAllZero(2, 0));
        // A matrix with no columns has nothing to test, so its rows count as zero.
        EXPECT_TRUE(Matrix<T>(2, 0).IsRowAllZero(1));
        EXPECT_FALSE(m.IsZeroMatrix());
        EXPECT_FALSE(m.IsDiagonal());
        EXPECT_TRUE(Matrix<T>(2, 2, {t, -t, t, t}).IsZeroMatrix());
        // IsDiagonal ignores off-diagonal elements of magnitude t but not of 2t.
        EXPECT_TRUE(Matrix<T>(2, 2, {5, t, -t, 3}).IsDiagonal());
        EXPECT_FALSE(Matrix<T>(2, 2, {5, beyond, 0, 3}).IsDiagonal());
    }

    TYPED_TEST(MatrixOf, TransposeAndSubMatrix)
    {
        using T = TypeParam;
        Matrix<T> m(2, 3, {1, 2, 3, 4, 5, 6});
        const Matrix<T> expected(3, 2, {1, 4, 2, 5, 3, 6});
        EXPECT_TRUE(ApproxEqual(m.TransposedMatrix(), expected, NO_TOLERANCE));
        m.Transpose();
        EXPECT_TRUE(ApproxEqual(m, expected, NO_TOLERANCE));

        const Matrix<T> square(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        // SubMatrix(r, c) drops row r and column c: removing row 1 and column 0 leaves rows 0 and
        // 2 of columns 1 and 2.
        EXPECT_TRUE(ApproxEqual(square.SubMatrix(1, 0), Matrix<T>(2, 2, {2, 3, 8, 9}), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(square.SubMatrix(2, 2), Matrix<T>(2, 2, {1, 2, 4, 5}), NO_TOLERANCE));
    }

    TYPED_TEST(MatrixOf, Products)
    {
        using T = TypeParam;
        const Matrix<T> a(2, 3, {1, 2, 3, 4, 5, 6});
        const Matrix<T> b(3, 2, {7, 8, 9, 10, 11, 12});
        // Top-left of a * b: 1 * 7 + 2 * 9 + 3 * 11 = 58. Because a is 2 x 3 and b is 3 x 2, b * a
        // is 3 x 3.
        EXPECT_TRUE(ApproxEqual(a * b, Matrix<T>(2, 2, {58, 64, 139, 154}), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(b * a, Matrix<T>(3, 3, {39, 54, 69, 49, 68, 87, 59, 82, 105}), NO_TOLERANCE));

        // Matrix times vector treats the vector as a column, giving (1 - 3, 4 - 6). Vector times
        // matrix treats it as a row, giving (1 - 4, 2 - 5, 3 - 6).
        EXPECT_EQ((a * std::vector<T>{1, 0, -1}), (std::vector<T>{-2, -2}));
        EXPECT_EQ((std::vector<T>{1, -1} * a), (std::vector<T>{-3, -3, -3}));

        Matrix<T> square(2, 2, {1, 2, 3, 4});
        // MultMatrix multiplies in place with its argument on the right: (1 2; 3 4)(5 6; 7 8) =
        // (19 22; 43 50).
        square.MultMatrix(Matrix<T>(2, 2, {5, 6, 7, 8}));
        EXPECT_TRUE(ApproxEqual(square, Matrix<T>(2, 2, {19, 22, 43, 50}), NO_TOLERANCE));
    }

    TYPED_TEST(MatrixOf, ProductsAgreeWithTheirTransposedForms)
    {
        using T = TypeParam;
        const unsigned seed = 2101;
        std::mt19937 generator(seed);
        std::uniform_real_distribution<double> element(-2.0, 2.0);
        // Draws column by column, so a fixed seed gives the same matrices on every run.
        const auto randomMatrix = [&](const unsigned int rows, const unsigned int columns) {
            Matrix<T> m(rows, columns);
            for (unsigned int column = 0; column < columns; ++column)
            {
                for (unsigned int row = 0; row < rows; ++row)
                {
                    m(row, column) = static_cast<T>(element(generator));
                }
            }
            return m;
        };
        for (unsigned int order = 1; order <= 5; ++order)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", order " + std::to_string(order));
            // a and b are non-square for every order, while a * b is order x order.
            const Matrix<T> a = randomMatrix(order, order + 1);
            const Matrix<T> b = randomMatrix(order + 1, order);
            // (AB)^T = B^T A^T, and v A = (A^T v)^T.
            EXPECT_TRUE(ApproxEqual((a * b).TransposedMatrix(), b.TransposedMatrix() * a.TransposedMatrix()));
            std::vector<T> v(order);
            for (T& component : v)
            {
                component = static_cast<T>(element(generator));
            }
            const std::vector<T> rowTimesMatrix = v * a;
            const std::vector<T> transposedTimesColumn = a.TransposedMatrix() * v;
            ASSERT_EQ(rowTimesMatrix.size(), order + 1);
            for (unsigned int i = 0; i <= order; ++i)
            {
                EXPECT_TRUE(ApproxEqual(rowTimesMatrix[i], transposedTimesColumn[i]));
            }
            const Matrix<T> square = randomMatrix(order, order);
            Matrix<T> multiplied = square;
            multiplied.MultMatrix(this->Identity(order));
            // Multiplying by the identity must reproduce square exactly.
            EXPECT_TRUE(ApproxEqual(multiplied, square, NO_TOLERANCE));
            multiplied.MultMatrix(a * b);
            // Exact agreement requires MultMatrix to form each element with the same arithmetic as
            // operator*.
            EXPECT_TRUE(ApproxEqual(multiplied, square * (a * b), NO_TOLERANCE));
        }
    }

    TYPED_TEST(MatrixOf, RowOperations)
    {
        using T = TypeParam;
        Matrix<T> m(3, 2, {1, 2, 3, 4, 5, 6});
        // Rows 0 and 2, (1, 2) and (5, 6), trade places.
        m.SwapRows(0, 2);
        EXPECT_TRUE(ApproxEqual(m, Matrix<T>(3, 2, {5, 6, 3, 4, 1, 2}), NO_TOLERANCE));
        m.ScalarMultiplyRow(1, T(2));
        EXPECT_TRUE(ApproxEqual(m, Matrix<T>(3, 2, {5, 6, 6, 8, 1, 2}), NO_TOLERANCE));
        // OperateOnRow(target, a, source, b) sets the target row to a * target + b * source: 2 *
        // (5, 6) - 3 * (1, 2) = (7, 6).
        m.OperateOnRow(0, T(2), 2, T(-3));
        EXPECT_TRUE(ApproxEqual(m, Matrix<T>(3, 2, {7, 6, 6, 8, 1, 2}), NO_TOLERANCE));

        Matrix<T> pivots(2, 2, {4, 2, 0, 0});
        // ReducePivot divides a row by its first non-zero element, so (4, 2) becomes (1, 0.5). The
        // all-zero row 1 has no pivot and stays as it is.
        pivots.ReducePivot(0);
        pivots.ReducePivot(1);
        EXPECT_TRUE(ApproxEqual(pivots, Matrix<T>(2, 2, {1, T(0.5), 0, 0})));
    }

    TYPED_TEST(MatrixOf, EliminationIsFractionFreeWithTheFirstNonZeroPivot)
    {
        using T = TypeParam;
        // Column 0 has a zero pivot; row 1 is the first candidate, row 2 the
        // largest.
        Matrix<T> m(3, 3, {0, 1, 1, 1, 0, 0, 5, 0, 0});
        m.MakeRowEchelon(0, false);
        EXPECT_TRUE(ApproxEqual(m, Matrix<T>(3, 3, {1, 0, 0, 0, 1, 1, 0, 0, 0}), NO_TOLERANCE));

        // Rows are multiplied by the pivot, not divided by it.
        Matrix<T> step(2, 2, {2, 1, 4, 3});
        step.MakeRowEchelon(0, false);
        // Row 1 becomes 2 * (4, 3) - 4 * (2, 1) = (0, 2), with no division by the pivot 2.
        EXPECT_TRUE(ApproxEqual(step, Matrix<T>(2, 2, {2, 1, 0, 2}), NO_TOLERANCE));
        step.MakeRowEchelon(1, true);
        // Passing true also clears above the pivot: row 0 becomes 2 * (2, 1) - 1 * (0, 2) = (4,
        // 0).
        EXPECT_TRUE(ApproxEqual(step, Matrix<T>(2, 2, {4, 0, 0, 2}), NO_TOLERANCE));

        Matrix<T> whole(2, 3, {2, 1, 1, 4, 3, 5});
        // The one-argument form reduces every column and leaves each pivot at 1. The system 2x + y
        // = 1, 4x + 3y = 5 has the solution x = -1, y = 3, which appears in the last column.
        whole.MakeRowEchelon(true);
        EXPECT_TRUE(ApproxEqual(whole, Matrix<T>(2, 3, {1, 0, -1, 0, 1, 3})));

        // A column with no usable pivot is left alone.
        Matrix<T> noPivot(2, 2, {0, 1, 0, 2});
        // Both column-0 elements are zero, so no swap or elimination happens.
        noPivot.MakeRowEchelon(0, false);
        EXPECT_TRUE(ApproxEqual(noPivot, Matrix<T>(2, 2, {0, 1, 0, 2}), NO_TOLERANCE));
    }

    TYPED_TEST(MatrixOf, EliminationTreatsElementsWithinToleranceAsZero)
    {
        using T = TypeParam;
        const T t = EffectiveTolerance<T>(DEFAULT_TOLERANCE);
        const T half = t / T(2);

        // Neither the pivot nor the first candidate counts as non-zero, so
        // row 2 is swapped in; rows whose element is within t are left alone.
        Matrix<T> search(3, 2, {half, 1, half, 2, 3, 0});
        search.MakeRowEchelon(0, false);
        // Row 2, holding 3, trades places with row 0. The two rows holding half in column 0 are
        // then left unchanged rather than combined with the pivot row.
        EXPECT_TRUE(ApproxEqual(search, Matrix<T>(3, 2, {3, 0, half, 2, half, 1}), NO_TOLERANCE));

        Matrix<T> tinyPivot(1, 2, {half, 4});
        // A leading element within tolerance is not taken as a pivot, so the row is not divided.
        tinyPivot.ReducePivot(0);
        EXPECT_TRUE(ApproxEqual(tinyPivot, Matrix<T>(1, 2, {half, 4}), NO_TOLERANCE));

        // A pivot within t of zero is not scaled to 1, so the matrix counts
        // as singular; one of 2t still is.
        const Matrix<T> nearlySingular(2, 2, {1, 0, 0, half});
        Matrix<T> inverted = nearlySingular;
        EXPECT_FALSE(inverted.Invert());
        // A failed inversion leaves the matrix as it was.
        EXPECT_TRUE(ApproxEqual(inverted, nearlySingular, NO_TOLERANCE));
        Matrix<T> invertible(2, 2, {1, 0, 0, T(2) * t});
        EXPECT_TRUE(invertible.Invert());
    }

    TYPED_TEST(MatrixOf, InvertKnownAndSingularMatrices)
    {
        using T = TypeParam;
        // det = 4 * 6 - 7 * 2 = 10, so the inverse is (6, -7; -2, 4) / 10.
        Matrix<T> m(2, 2, {4, 7, 2, 6});
        ASSERT_TRUE(m.Invert());
        EXPECT_TRUE(ApproxEqual(m, Matrix<T>(2, 2, {T(0.6), T(-0.7), T(-0.2), T(0.4)})));

        const Matrix<T> singularOriginal(2, 2, {1, 2, 2, 4});
        Matrix<T> singular = singularOriginal;
        EXPECT_FALSE(singular.Invert());
        EXPECT_TRUE(ApproxEqual(singular, singularOriginal, NO_TOLERANCE));
        // GetInverse of a singular matrix is expected to give a zero matrix of the same size.
        EXPECT_TRUE(ApproxEqual(singular.GetInverse(), Matrix<T>(2, 2), NO_TOLERANCE));

        const Matrix<T> permutation(3, 3, {0, 1, 0, 0, 0, 1, 1, 0, 0});
        // A permutation matrix is orthogonal, so its inverse is its transpose.
        EXPECT_TRUE(ApproxEqual(permutation.GetInverse(), permutation.TransposedMatrix()));
    }

    TYPED_TEST(MatrixOf, InverseTimesMatrixIsIdentityForRandomWellConditionedMatrices)
    {
        using T = TypeParam;
        const unsigned seed = 2102;
        std::mt19937 generator(seed);
        std::uniform_real_distribution<double> element(-1.0, 1.0);
        // The same construction is repeated at scales from 1e-3 to 1e6 to check that inversion
        // succeeds whatever the size of the entries.
        for (const double scale : {1e-3, 1.0, 4000.0, 1e6})
        {
            for (unsigned int order = 1; order <= 6; ++order)
            {
                for (int draw = 0; draw < 20; ++draw)
                {
                    SCOPED_TRACE("seed " + std::to_string(seed) + ", scale " + std::to_string(scale) + ", order " +
                                 std::to_string(order) + ", draw " + std::to_string(draw));
                    // Diagonally dominant, hence well conditioned at any scale.
                    Matrix<T> a(order, order);
                    for (unsigned int column = 0; column < order; ++column)
                    {
                        for (unsigned int row = 0; row < order; ++row)
                        {
                            // Before scaling, off-diagonal entries lie in [-1, 1], and the
                            // diagonal has order added, so for order 3 it lies in [2, 4].
                            const double value = element(generator) + (row == column ? order : 0.0);
                            a(row, column) = static_cast<T>(scale * value);
                        }
                    }
                    Matrix<T> inverse = a;
                    ASSERT_TRUE(inverse.Invert());
                    EXPECT_TRUE(ApproxEqual(a * inverse, this->Identity(order)));
                    EXPECT_TRUE(ApproxEqual(inverse * a, this->Identity(order)));
                }
            }
        }
    }

    TYPED_TEST(MatrixOf, InvertIsIndependentOfTheMatrixScale)
    {
        using T = TypeParam;
        // Small but far from singular: the inverse is about 400 times the
        // identity, not a product of a tolerance accepting tiny pivots.
        Matrix<T> small(2, 2, {T(0.0025), T(0.00005), T(0.00008), T(0.0023)});
        // Its determinant is 0.0025 * 0.0023 - 0.00005 * 0.00008, about 5.7e-6.
        const Matrix<T> original = small;
        ASSERT_TRUE(small.Invert());
        EXPECT_TRUE(ApproxEqual(original * small, this->Identity(2)));

        // A rotation about z by 30 degrees times a uniform scale of 0.05.
        const T c = static_cast<T>(0.05 * std::cos(0.5235987755982988));
        const T s = static_cast<T>(0.05 * std::sin(0.5235987755982988));
        const Matrix<T> rotation(3, 3, {c, -s, 0, s, c, 0, 0, 0, T(0.05)});
        Matrix<T> inverse = rotation;
        ASSERT_TRUE(inverse.Invert());
        EXPECT_TRUE(ApproxEqual(rotation * inverse, this->Identity(3)));
        // A rotation R scaled by 0.05 has inverse R^T / 0.05 = 20 R^T, which is 400 times the
        // transpose of the scaled matrix, 0.05 R^T.
        Matrix<T> expected = rotation.TransposedMatrix();
        for (unsigned int row = 0; row < 3; ++row)
        {
            expected.ScalarMultiplyRow(row, T(400));
        }
        EXPECT_TRUE(ApproxEqual(inverse, expected, 100.0f));
    }

    TYPED_TEST(MatrixOf, InvertRefusesNonSquareAndNonFiniteMatrices)
    {
        using T = TypeParam;
        // Tall and wide shapes are each refused and left unchanged.
        for (const auto& [rows, columns] : {std::pair{3u, 2u}, std::pair{5u, 4u}, std::pair{2u, 3u}})
        {
            SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
            Matrix<T> nonSquare(rows, columns);
            nonSquare.Fill(T(1));
            const Matrix<T> original = nonSquare;
            EXPECT_FALSE(nonSquare.Invert());
            EXPECT_TRUE(ApproxEqual(nonSquare, original, NO_TOLERANCE));
        }
        // A single NaN or infinity is enough for inversion to be refused.
        Matrix<T> withNaN(2, 2, {1, 0, 0, std::numeric_limits<T>::quiet_NaN()});
        EXPECT_FALSE(withNaN.Invert());
        Matrix<T> withInfinity(2, 2, {1, 0, 0, std::numeric_limits<T>::infinity()});
        EXPECT_FALSE(withInfinity.Invert());
    }

    TYPED_TEST(MatrixOf, IsFiniteFindsANaNOrInfinityInAnyElement)
    {
        using T = TypeParam;
        // An empty matrix has no element that could fail the test.
        EXPECT_TRUE(Matrix<T>(0, 0).IsFinite());
        Matrix<T> extremes(3, 4);
        // The ends of the finite range, and the smallest subnormal, must all count as finite.
        extremes.Fill(std::numeric_limits<T>::max());
        extremes(1, 2) = std::numeric_limits<T>::lowest();
        extremes(2, 0) = std::numeric_limits<T>::denorm_min();
        EXPECT_TRUE(extremes.IsFinite());
        for (const T bad : {std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(),
                            -std::numeric_limits<T>::infinity()})
        {
            // Every one of the 12 positions is tried for each bad value, so no row or column
            // escapes the scan, the last ones included.
            for (unsigned int row = 0; row < 3; ++row)
            {
                for (unsigned int column = 0; column < 4; ++column)
                {
                    SCOPED_TRACE(std::to_string(bad) + " at (" + std::to_string(row) + ", " +
                                 std::to_string(column) + ")");
                    Matrix<T> matrix = extremes;
                    matrix(row, column) = bad;
                    EXPECT_FALSE(matrix.IsFinite());
                }
            }
        }
    }

    TYPED_TEST(MatrixOf, InvertReportsRandomSingularMatrices)
    {
        using T = TypeParam;
        const unsigned seed = 2103;
        std::mt19937 generator(seed);
        // Integers from -3 to 3 keep elimination exact for every T, so the determinant is exactly
        // zero rather than a tiny rounding residue.
        std::uniform_int_distribution<int> element(-3, 3);
        for (unsigned int order = 2; order <= 3; ++order)
        {
            for (int draw = 0; draw < 20; ++draw)
            {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", order " + std::to_string(order) + ", draw " +
                             std::to_string(draw));
                // Small integers keep the elimination exact; the last row is
                // the sum of the others.
                Matrix<T> a(order, order);
                for (unsigned int column = 0; column < order; ++column)
                {
                    for (unsigned int row = 0; row + 1 < order; ++row)
                    {
                        a(row, column) = static_cast<T>(element(generator));
                        // The last row starts at zero from the constructor and accumulates the sum
                        // of the rows above, which makes the rows linearly dependent.
                        a(order - 1, column) += a(row, column);
                    }
                }
                Matrix<T> inverse = a;
                EXPECT_FALSE(inverse.Invert());
                EXPECT_TRUE(ApproxEqual(inverse, a, NO_TOLERANCE));
            }
        }
    }

    TYPED_TEST(MatrixOf, ResizingKeepsTheTopLeftBlock)
    {
        using T = TypeParam;
        // Source for every case, read row by row: (1, 2; 3, 4).
        const Matrix<T> original(2, 2, {1, 2, 3, 4});
        struct Case
        {
            std::string name;
            std::function<void(Matrix<T>&)> resize;
            Matrix<T> expected;
        };
        // New elements are zero, and surviving ones keep their row and column. AddDimensions and
        // RemoveDimensions take rows, then columns. A removal larger than the size leaves zero
        // rows or columns rather than failing, as 2 - 3 rows becomes 0.
        const std::vector<Case> cases = {
            {"ReDimension to 3 x 3", [](Matrix<T>& m) { m.ReDimension(3, 3); }, Matrix<T>(3, 3, {1, 2, 0, 3, 4, 0, 0, 0, 0})},
            {"ReDimension to 1 x 1", [](Matrix<T>& m) { m.ReDimension(1, 1); }, Matrix<T>(1, 1, {1})},
            {"ReDimension to 1 x 3", [](Matrix<T>& m) { m.ReDimension(1, 3); }, Matrix<T>(1, 3, {1, 2, 0})},
            {"AddDimensions", [](Matrix<T>& m) { m.AddDimensions(1, 2); }, Matrix<T>(3, 4, {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0})},
            {"RemoveDimensions", [](Matrix<T>& m) { m.RemoveDimensions(1, 1); }, Matrix<T>(1, 1, {1})},
            {"AddRows", [](Matrix<T>& m) { m.AddRows(1); }, Matrix<T>(3, 2, {1, 2, 3, 4, 0, 0})},
            {"RemoveRows", [](Matrix<T>& m) { m.RemoveRows(1); }, Matrix<T>(1, 2, {1, 2})},
            {"AddColumns", [](Matrix<T>& m) { m.AddColumns(1); }, Matrix<T>(2, 3, {1, 2, 0, 3, 4, 0})},
            {"RemoveColumns", [](Matrix<T>& m) { m.RemoveColumns(1); }, Matrix<T>(2, 1, {1, 3})},
            {"RemoveDimensions beyond the size", [](Matrix<T>& m) { m.RemoveDimensions(3, 1); }, Matrix<T>(0, 1)},
            {"RemoveRows beyond the size", [](Matrix<T>& m) { m.RemoveRows(5); }, Matrix<T>(0, 2)},
            {"RemoveColumns beyond the size", [](Matrix<T>& m) { m.RemoveColumns(3); }, Matrix<T>(2, 0)},
            {"grow past the inline storage", [](Matrix<T>& m) { m.ReDimension(5, 5); },
             Matrix<T>(5, 5, {1, 2, 0, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            Matrix<T> m = original;
            testCase.resize(m);
            EXPECT_TRUE(ApproxEqual(m, testCase.expected, NO_TOLERANCE));
        }

        typename Matrix<T>::ElementArray resized;
        // ReDimensionFrom writes a 3 x 1 resizing of original into a separate element array. In
        // column-major order this is column 0, (1, 3), followed by one new zero.
        Matrix<T>::ReDimensionFrom(resized, original, 3, 1);
        EXPECT_EQ(std::vector<T>(resized.begin(), resized.end()), (std::vector<T>{1, 3, 0}));
    }
}
