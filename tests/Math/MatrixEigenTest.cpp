/*
 * Checks SolveEigenvalues and SolveEigenvectors for float, double and long double. Eigenvalues
 * come back in ascending order, and eigenvectors come back one per eigenvalue in the same order.
 * Any earlier content of the output vectors is replaced. Small fixed matrices pin exact results
 * and repeated-eigenvalue bases. Random symmetric 3 x 3 matrices are compared with a Jacobi
 * rotation solution computed in double, through the residual |A v - lambda v| / |v| and through
 * the angle between each vector and its reference.
 */
#include "Quarn/Math/MatrixEigenDecomposition.h"

#include "Quarn/Math/Detail/SymmetricEigen.h"

#include "tests/Support/Approx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace Quarn;
using Quarn::Testing::ApproxEqual;

namespace
{
    template <typename T>
    class MatrixEigenTest : public ::testing::Test
    {
    };

    using ScalarTypes = ::testing::Types<float, double, long double>;
    TYPED_TEST_SUITE(MatrixEigenTest, ScalarTypes);

    template <typename T>
    using Vectors = std::vector<std::vector<T>>;

    /// |A v - lambda v| / |v|.
    template <typename T>
    double Residual(const Matrix<T>& matrix, const T eigenvalue, const std::vector<T>& v)
    {
        // Computed in double whatever T is, so all three scalar types are judged on one scale.
        // Dividing by |v| makes the result independent of how the vector is scaled. A zero vector
        // gives 0 / 0, a NaN that fails every EXPECT_LT below.
        const std::vector<T> product = matrix * v;
        double residual = 0.0;
        double norm = 0.0;
        for (std::size_t i = 0; i < v.size(); ++i)
        {
            const double difference = static_cast<double>(product[i]) - static_cast<double>(eigenvalue * v[i]);
            residual += difference * difference;
            norm += static_cast<double>(v[i]) * static_cast<double>(v[i]);
        }
        return std::sqrt(residual / norm);
    }

    TYPED_TEST(MatrixEigenTest, DiagonalMatrixEigenvaluesAreItsSortedDiagonal)
    {
        using T = TypeParam;
        // Preloaded with two unrelated values to show that the call replaces the content rather
        // than appending to it; the vector ends with three values.
        std::vector<T> eigenvalues = {T(42), T(43)};
        ASSERT_TRUE(Matrix<T>(3, 3, {3, 0, 0, 0, 1, 0, 0, 0, 2}).SolveEigenvalues(eigenvalues));
        EXPECT_EQ(eigenvalues, (std::vector<T>{T(1), T(2), T(3)}));
    }

    TYPED_TEST(MatrixEigenTest, SymmetricTwoByTwo)
    {
        using T = TypeParam;
        const Matrix<T> matrix(2, 2, {2, 1, 1, 2});
        std::vector<T> eigenvalues;
        ASSERT_TRUE(matrix.SolveEigenvalues(eigenvalues));
        // (2 - lambda)^2 - 1 = 0 gives 1 and 3, compared exactly.
        EXPECT_EQ(eigenvalues, (std::vector<T>{T(1), T(3)}));

        // Preloaded with one stray vector, which must not survive the call.
        Vectors<T> eigenvectors = {{T(9)}};
        ASSERT_TRUE(matrix.SolveEigenvectors(eigenvectors));
        ASSERT_EQ(eigenvectors.size(), 2u);
        // Along (1, -1) for 1 and (1, 1) for 3: the pivot component is solved,
        // not left at 0.
        EXPECT_TRUE(ApproxEqual(eigenvectors[0][0], -eigenvectors[0][1]));
        EXPECT_TRUE(ApproxEqual(eigenvectors[1][0], eigenvectors[1][1]));
        EXPECT_NE(eigenvectors[0][0], T(0));
        EXPECT_NE(eigenvectors[1][0], T(0));
    }

    TYPED_TEST(MatrixEigenTest, DiagonalAndIdentityEigenvectorsAreTheUnitVectors)
    {
        using T = TypeParam;
        // Compared exactly: each eigenvector of a diagonal matrix is the unit vector at its
        // eigenvalue's position, listed in ascending order of eigenvalue.
        const Vectors<T> unitVectors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        Vectors<T> eigenvectors;
        ASSERT_TRUE(Matrix<T>(3, 3, {1, 0, 0, 0, 2, 0, 0, 0, 3}).SolveEigenvectors(eigenvectors));
        EXPECT_EQ(eigenvectors, unitVectors);

        // One eigenvalue of multiplicity three: a basis of the whole space,
        // one free component 1 at a time.
        Matrix<T> identity(3, 3);
        identity.SetToIdentity();
        // eigenvectors still holds the previous result here, so this also checks that a second
        // call replaces it.
        ASSERT_TRUE(identity.SolveEigenvectors(eigenvectors));
        EXPECT_EQ(eigenvectors, unitVectors);
    }

    TYPED_TEST(MatrixEigenTest, RepeatedEigenvalueGivesABasisOfItsPlane)
    {
        using T = TypeParam;
        // Eigenvalue 1 along (1, -1, 0) and (0, 0, 1), eigenvalue 3 along
        // (1, 1, 0).
        const Matrix<T> matrix(3, 3, {2, 1, 0, 1, 2, 0, 0, 0, 1});
        Vectors<T> eigenvectors;
        ASSERT_TRUE(matrix.SolveEigenvectors(eigenvectors));
        std::vector<T> eigenvalues;
        ASSERT_TRUE(matrix.SolveEigenvalues(eigenvalues));
        ASSERT_EQ(eigenvectors.size(), 3u);
        // Eigenvectors follow ascending eigenvalue order, so the two vectors for 1 come first.
        const std::array<T, 3> eigenvalueOf = {T(1), T(1), T(3)};
        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_LT(Residual(matrix, eigenvalueOf[i], eigenvectors[i]), 1e-3) << "vector " << i;
        }
        // The two vectors of eigenvalue 1 are independent.
        const T cross0 = eigenvectors[0][1] * eigenvectors[1][2] - eigenvectors[0][2] * eigenvectors[1][1];
        const T cross1 = eigenvectors[0][2] * eigenvectors[1][0] - eigenvectors[0][0] * eigenvectors[1][2];
        const T cross2 = eigenvectors[0][0] * eigenvectors[1][1] - eigenvectors[0][1] * eigenvectors[1][0];
        EXPECT_GT(std::abs(cross0) + std::abs(cross1) + std::abs(cross2), T(0.5));
    }

    TYPED_TEST(MatrixEigenTest, EigenvectorWithAZeroLastComponent)
    {
        using T = TypeParam;
        // The vectors of 1 and 2 lie in the xy plane: fixing the last
        // component at 1 cannot give them.
        const Matrix<T> matrix(3, 3, {1, T(0.001), 0, T(0.001), 2, 0, 0, 0, 3});
        std::vector<T> eigenvalues;
        Vectors<T> eigenvectors;
        ASSERT_TRUE(matrix.SolveEigenvalues(eigenvalues));
        ASSERT_TRUE(matrix.SolveEigenvectors(eigenvectors));
        ASSERT_EQ(eigenvalues.size(), 3u);
        ASSERT_EQ(eigenvectors.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_LT(Residual(matrix, eigenvalues[i], eigenvectors[i]), 1e-3) << "vector " << i;
        }
    }

    /// Eigenvalues (ascending) and unit eigenvectors of a symmetric 3 x 3
    /// matrix by cyclic Jacobi rotations in double precision: a method
    /// independent of the characteristic polynomial's roots.
    void JacobiEigen(const std::array<std::array<double, 3>, 3>& a, std::array<double, 3>& values,
                     std::array<std::array<double, 3>, 3>& vectors)
    {
        // The system keeps each eigenvector as a column of vectors. Sorting an index permutation
        // rather than the values keeps every value with its column, and the copy below turns
        // column order[i] into row i of the output.
        const Quarn::Detail::SymmetricEigenSystem system = Quarn::Detail::JacobiEigenSystem(a);
        std::array<int, 3> order = {0, 1, 2};
        std::sort(order.begin(), order.end(),
                  [&system](const int i, const int j) { return system.values[i] < system.values[j]; });
        for (int i = 0; i < 3; ++i)
        {
            values[i] = system.values[order[i]];
            for (int k = 0; k < 3; ++k)
            {
                vectors[i][k] = system.vectors[k][order[i]];
            }
        }
    }

    // Draws 300 random symmetric 3 x 3 matrices with entries in [-scale, scale] and checks each
    // eigenpair against the Jacobi reference. All tolerances are multiplied by scale, so they stay
    // relative to the size of the entries.
    template <typename T>
    void CheckRandomSymmetricMatrices(const unsigned int seed, const double scale, const double valueTolerance,
                                      const double residualTolerance)
    {
        std::mt19937 engine(seed);
        std::uniform_real_distribution<double> element(-scale, scale);
        int checked = 0;
        for (int trial = 0; trial < 300; ++trial)
        {
            std::array<std::array<double, 3>, 3> reference{};
            Matrix<T> matrix(3, 3);
            for (unsigned int row = 0; row < 3; ++row)
            {
                // Only the upper triangle, diagonal included, is drawn and then mirrored: six
                // draws per matrix, which keeps it symmetric.
                for (unsigned int column = row; column < 3; ++column)
                {
                    const T value = static_cast<T>(element(engine));
                    matrix(row, column) = value;
                    matrix(column, row) = value;
                    // The reference takes the already rounded T value, so both solvers see exactly
                    // the same matrix.
                    reference[row][column] = static_cast<double>(value);
                    reference[column][row] = static_cast<double>(value);
                }
            }
            std::array<double, 3> referenceValues{};
            std::array<std::array<double, 3>, 3> referenceVectors{};
            JacobiEigen(reference, referenceValues, referenceVectors);
            // Closely spaced eigenvalues make single eigenvectors ill-defined;
            // the repeated-eigenvalue cases are tested on their own.
            if (referenceValues[1] - referenceValues[0] < 0.05 * scale ||
                referenceValues[2] - referenceValues[1] < 0.05 * scale)
            {
                continue;
            }
            SCOPED_TRACE("seed " + std::to_string(seed) + ", trial " + std::to_string(trial));
            std::vector<T> eigenvalues;
            Vectors<T> eigenvectors;
            ASSERT_TRUE(matrix.SolveEigenvalues(eigenvalues));
            ASSERT_TRUE(matrix.SolveEigenvectors(eigenvectors));
            ASSERT_EQ(eigenvalues.size(), 3u);
            ASSERT_EQ(eigenvectors.size(), 3u);
            ++checked;
            for (std::size_t i = 0; i < 3; ++i)
            {
                SCOPED_TRACE("eigenpair " + std::to_string(i));
                EXPECT_NEAR(static_cast<double>(eigenvalues[i]), referenceValues[i], valueTolerance * scale);
                EXPECT_LT(Residual(matrix, eigenvalues[i], eigenvectors[i]), residualTolerance * scale);
                // |dot| / |v| is the cosine of the angle to the unit reference vector. Taking the
                // absolute value accepts either sign, since v and -v are the same eigenvector.
                double dot = 0.0;
                double norm = 0.0;
                for (std::size_t k = 0; k < 3; ++k)
                {
                    dot += static_cast<double>(eigenvectors[i][k]) * referenceVectors[i][k];
                    norm += static_cast<double>(eigenvectors[i][k]) * static_cast<double>(eigenvectors[i][k]);
                }
                EXPECT_NEAR(std::abs(dot) / std::sqrt(norm), 1.0, residualTolerance * 10.0)
                    << "parallel to the Jacobi eigenvector";
            }
        }
        // At least half of the 300 draws must survive the spacing filter.
        EXPECT_GT(checked, 150);
    }

    TEST(MatrixEigen, RandomSymmetricFloatMatricesAgreeWithJacobi)
    {
        // Each type runs at scale 1 and at scale 100 with its own seed; float gets tolerances a
        // thousand times looser than double.
        CheckRandomSymmetricMatrices<float>(1234u, 1.0, 1e-3, 1e-3);
        CheckRandomSymmetricMatrices<float>(4321u, 100.0, 1e-3, 1e-3);
    }

    TEST(MatrixEigen, RandomSymmetricDoubleMatricesAgreeWithJacobi)
    {
        CheckRandomSymmetricMatrices<double>(5678u, 1.0, 1e-6, 1e-6);
        CheckRandomSymmetricMatrices<double>(8765u, 100.0, 1e-6, 1e-6);
    }
}
