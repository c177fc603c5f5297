#pragma once

// The determinant, characteristic polynomial and eigen-decomposition members
// of Matrix. Include this header to use them with an element type other than
// float, double or long double, for which the library holds them compiled.

#include "Quarn/Math/Float.h"
#include "Quarn/Math/MByNIterations.h"
#include "Quarn/Math/Matrix.h"
#include "Quarn/Math/Polynomial.h"
#include "Quarn/Math/SJTPermutations.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Quarn
{
    namespace Detail
    {
        /// Appends to basis the vectors that span the null space of the
        /// square matrix once its rank is taken to be n - nullity. Gauss-Jordan
        /// elimination with complete pivoting picks the pivot columns by
        /// magnitude, so the equations dropped are the ones closest to
        /// dependent; each free column in ascending order then gives one
        /// vector with that component 1, the other free ones 0 and the pivot
        /// components solved.
        template <typename T>
        void AppendNullSpaceBasis(Matrix<T> m, const unsigned int nullity, std::vector<std::vector<T>>& basis)
        {
            const unsigned int order = m.Rows();
            const unsigned int rank = nullity < order ? order - nullity : 0;
            constexpr unsigned int NO_PIVOT = ~0u;
            std::vector<unsigned int> pivotRowOfColumn(order, NO_PIVOT);
            std::vector<bool> rowUsed(order, false);
            for (unsigned int step = 0; step < rank; ++step)
            {
                unsigned int pivotRow = 0;
                unsigned int pivotColumn = 0;
                T largest = T(-1);
                for (unsigned int column = 0; column < order; ++column)
                {
                    for (unsigned int row = 0; row < order; ++row)
                    {
                        if (pivotRowOfColumn[column] == NO_PIVOT && !rowUsed[row] && std::abs(m(row, column)) > largest)
                        {
                            largest = std::abs(m(row, column));
                            pivotRow = row;
                            pivotColumn = column;
                        }
                    }
                }
                if (largest <= T(0))
                {
                    break;
                }
                rowUsed[pivotRow] = true;
                pivotRowOfColumn[pivotColumn] = pivotRow;
                m.ScalarMultiplyRow(pivotRow, T(1) / m(pivotRow, pivotColumn));
                for (unsigned int row = 0; row < order; ++row)
                {
                    if (row != pivotRow)
                    {
                        m.OperateOnRow(row, T(1), pivotRow, -m(row, pivotColumn));
                    }
                }
            }
            for (unsigned int freeColumn = 0; freeColumn < order; ++freeColumn)
            {
                if (pivotRowOfColumn[freeColumn] != NO_PIVOT)
                {
                    continue;
                }
                std::vector<T> vector(order, T(0));
                vector[freeColumn] = T(1);
                for (unsigned int column = 0; column < order; ++column)
                {
                    if (pivotRowOfColumn[column] != NO_PIVOT)
                    {
                        vector[column] = -m(pivotRowOfColumn[column], freeColumn);
                    }
                }
                basis.push_back(std::move(vector));
            }
        }
    }

    template <typename T>
    T Matrix<T>::Determinant() const
    {
        SJTPermutations permutations(static_cast<int>(rows));
        T sign = T(1);
        T sum = T(0);
        do
        {
            T product = sign;
            for (unsigned int row = 0; row < rows; ++row)
            {
                product *= At(row, static_cast<unsigned int>(permutations.GetElement(row)));
            }
            sum += product;
            // Consecutive permutations differ by one adjacent swap.
            sign = -sign;
        } while (permutations.GenerateNext());
        return sum;
    }

    template <typename T>
    bool Matrix<T>::IsInvertible() const
    {
        return IsSquare() && FNotZero(Determinant());
    }

    template <typename T>
    Polynomial<T> Matrix<T>::CharacteristicPolynomial() const
    {
        const unsigned int order = rows;
        Polynomial<T> result(order);
        if (order < 2)
        {
            return result;
        }
        result[0] = Determinant();

        std::vector<T> traces;
        traces.reserve(order);
        Matrix power = *this;
        traces.push_back(power.Trace());
        for (unsigned int k = 2; k <= order; ++k)
        {
            power.MultMatrix(*this);
            traces.push_back(power.Trace());
        }

        // Newton's identities in closed form: the elementary symmetric
        // function e_j of the eigenvalues is the sum over m of
        // (-1)^(j - m) S(m, j) / m!, and lambda^(n - j) has the coefficient
        // (-1)^(n + j) e_j.
        const T orderSign = order % 2 == 0 ? T(1) : T(-1);
        result[order] = orderSign;
        result[order - 1] = -orderSign * traces[0];
        for (unsigned int j = 2; j < order; ++j)
        {
            T sum = -traces[j - 1] / static_cast<T>(j);
            std::uint64_t factorial = 1;
            for (unsigned int m = 2; m < j; ++m)
            {
                factorial *= m;
                const T termSign = m % 2 == 0 ? T(1) : T(-1);
                sum += termSign * CharacteristicPolynomialCoefficientSubTerm(m, j, traces) / static_cast<T>(factorial);
            }
            factorial *= j;
            const T lastSign = j % 2 == 0 ? T(1) : T(-1);
            const T traceToTheJ = static_cast<T>(std::pow(static_cast<double>(traces[0]), static_cast<double>(j)));
            sum += lastSign * traceToTheJ / static_cast<T>(factorial);
            result[order - j] = orderSign * sum;
        }
        return result;
    }

    template <typename T>
    T Matrix<T>::CharacteristicPolynomialCoefficientSubTerm(const unsigned int m, const unsigned int k,
                                                             const std::vector<T>& traces)
    {
        // Each part p runs over 1 ... k - m + 1, stored as p - 1.
        MByNIterations parts(m, k - m + 1);
        T sum = T(0);
        do
        {
            std::uint64_t partSum = 0;
            for (std::uint64_t i = 0; i < m; ++i)
            {
                partSum += parts.GetElement(i) + 1;
            }
            if (partSum != k)
            {
                continue;
            }
            T product = T(1);
            std::uint64_t partProduct = 1;
            for (std::uint64_t i = 0; i < m; ++i)
            {
                product *= traces[static_cast<std::size_t>(parts.GetElement(i))];
                partProduct *= parts.GetElement(i) + 1;
            }
            sum += product / static_cast<T>(partProduct);
        } while (parts.GenerateNext());
        return sum;
    }

    template <typename T>
    bool Matrix<T>::SolveEigenvalues(std::vector<T>& eigenvalues) const
    {
        eigenvalues.clear();
        if (IsDiagonal())
        {
            for (unsigned int i = 0; i < rows; ++i)
            {
                eigenvalues.push_back(At(i, i));
            }
        }
        else if (!CharacteristicPolynomial().Solve(eigenvalues))
        {
            return false;
        }
        std::sort(eigenvalues.begin(), eigenvalues.end());
        return true;
    }

    template <typename T>
    bool Matrix<T>::SolveEigenvectors(std::vector<std::vector<T>>& eigenvectors) const
    {
        std::vector<T> eigenvalues;
        if (!SolveEigenvalues(eigenvalues))
        {
            return false;
        }
        eigenvectors.clear();
        eigenvectors.reserve(eigenvalues.size());
        eigenvalues.erase(std::unique(eigenvalues.begin(), eigenvalues.end()), eigenvalues.end());

        const unsigned int order = rows;
        for (const T eigenvalue : eigenvalues)
        {
            Matrix shifted = *this;
            for (unsigned int i = 0; i < order; ++i)
            {
                shifted(i, i) -= eigenvalue;
            }
            // The elimination decides how many independent vectors belong to
            // this eigenvalue: one per row it reduces to zero, at least one
            // since the eigenvalue is only approximate.
            Matrix augmented = shifted;
            augmented.AddColumns(1);
            augmented.MakeRowEchelon(false);
            unsigned int zeroRows = 0;
            for (unsigned int row = 0; row < order; ++row)
            {
                zeroRows += augmented.IsRowAllZero(row, order - 1) ? 1 : 0;
            }
            Detail::AppendNullSpaceBasis(std::move(shifted), std::max(zeroRows, 1u), eigenvectors);
        }
        return true;
    }
}
