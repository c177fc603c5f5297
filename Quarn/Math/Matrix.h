#pragma once

#include "Quarn/Math/Float.h"
#include "Quarn/Math/Detail/MatrixElements.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Quarn
{
    template <typename T>
    class Polynomial;

    namespace Detail
    {
        // product (rows x columns, zero on entry) += left (rows x inner) x
        // right (inner x columns), all column-major. Works on the raw arrays
        // because per-element index arithmetic would cost more than the
        // multiplications; the loop order walks every array contiguously.
        // The 4 x 4 case of MultiplyColumnMajor, each element's sum formed
        // in the same order; one product column at a time, as a whole.
        template <typename T>
        void MultiplyColumnMajor4x4(const T* __restrict left, const T* __restrict right, T* __restrict product)
        {
            for (std::size_t column = 0; column < 4; ++column)
            {
                T sums[4];
                for (std::size_t row = 0; row < 4; ++row)
                {
                    sums[row] = product[4 * column + row];
                }
                for (std::size_t k = 0; k < 4; ++k)
                {
                    const T factor = right[4 * column + k];
                    for (std::size_t row = 0; row < 4; ++row)
                    {
                        sums[row] += left[4 * k + row] * factor;
                    }
                }
                for (std::size_t row = 0; row < 4; ++row)
                {
                    product[4 * column + row] = sums[row];
                }
            }
        }

        template <typename T>
        void MultiplyColumnMajor(const T* left, const T* right, T* product, const unsigned int rows,
                                 const unsigned int inner, const unsigned int columns)
        {
            // Transformations are 4 x 4 and multiplied on every move.
            if (rows == 4 && inner == 4 && columns == 4)
            {
                MultiplyColumnMajor4x4(left, right, product);
                return;
            }
            for (unsigned int column = 0; column < columns; ++column)
            {
                T* productColumn = product + static_cast<std::size_t>(column) * rows;
                for (unsigned int k = 0; k < inner; ++k)
                {
                    const T factor = right[k + static_cast<std::size_t>(column) * inner];
                    const T* leftColumn = left + static_cast<std::size_t>(k) * rows;
                    for (unsigned int row = 0; row < rows; ++row)
                    {
                        productColumn[row] += leftColumn[row] * factor;
                    }
                }
            }
        }
    }

    /// A dense rows x columns matrix over float, double or long double, stored
    /// column-major: element (r, c) is GetElements()[r + c x rows]. An element
    /// counts as zero when FIsZero holds for it with the base tolerance of T.
    /// No operation checks indices or dimensions: callers keep r < Rows() and
    /// c < Columns().
    template <typename T>
    class Matrix
    {
    public:
        /// Column-major storage that keeps up to 16 elements (4 x 4) inside
        /// the matrix, so small matrices never touch the heap.
        using ElementArray = MatrixElements<T>;

        /// All elements 0.
        Matrix(unsigned int rows, unsigned int columns);
        /// Elements given row by row (first row first), as written on paper;
        /// the list must hold at least rows x columns values.
        Matrix(unsigned int rows, unsigned int columns, std::initializer_list<T> rowByRowElements);

        /// Column-major.
        [[nodiscard]] const ElementArray& GetElements() const { return elements; }

        // Each member carries its own line below, not only the first one of
        // its group: Doxygen's copies for Matrix<float> (the base of
        // Transformation) do not receive a group's shared comment.

        /// @name Dimensions
        ///@{

        /// As constructed or last resized.
        [[nodiscard]] unsigned int Rows() const { return rows; }
        /// As constructed or last resized.
        [[nodiscard]] unsigned int Columns() const { return columns; }
        ///@}

        /// @name Element access
        ///@{

        /// Element (row, column); the indices are not checked.
        [[nodiscard]] T& At(const unsigned int row, const unsigned int column) { return elements[Index(row, column)]; }
        /// Element (row, column); the indices are not checked.
        [[nodiscard]] const T& At(const unsigned int row, const unsigned int column) const { return elements[Index(row, column)]; }
        /// At under a shorter name.
        [[nodiscard]] T& operator()(const unsigned int row, const unsigned int column) { return At(row, column); }
        /// At under a shorter name.
        [[nodiscard]] const T& operator()(const unsigned int row, const unsigned int column) const { return At(row, column); }
        ///@}

        /// Rows() == Columns(), the empty 0 x 0 matrix included.
        [[nodiscard]] bool IsSquare() const { return rows == columns; }

        /// Every element = value, dimensions unchanged.
        void Fill(T value);
        /// Element (i, i) = value for every i < min(Rows(), Columns()).
        void SetMainDiagonal(T value);
        /// Zeros, then SetMainDiagonal(1): the identity of a square matrix.
        void SetToIdentity();

        /// Elements (row, 0) to (row, lastColumn), both included, are all
        /// zero within tolerance.
        [[nodiscard]] bool IsRowAllZero(unsigned int row, unsigned int lastColumn) const;
        /// The same over the whole row; true for a matrix without columns.
        [[nodiscard]] bool IsRowAllZero(unsigned int row) const;
        /// Every element is zero within tolerance; true for an empty matrix.
        [[nodiscard]] bool IsZeroMatrix() const;
        /// Every element off the main diagonal is zero within tolerance.
        [[nodiscard]] bool IsDiagonal() const;
        /// No element is NaN or infinite; true for an empty matrix.
        [[nodiscard]] bool IsFinite() const;

        /// @name Transposition
        ///@{

        /// Element (r, c) moves to (c, r), so rows x columns becomes columns x
        /// rows.
        void Transpose();
        /// The transpose as a new matrix; this one is unchanged.
        [[nodiscard]] Matrix TransposedMatrix() const;
        ///@}

        /// The matrix without the given row and column.
        [[nodiscard]] Matrix SubMatrix(unsigned int row, unsigned int column) const;
        /// this = this x m, for square matrices of equal order.
        void MultMatrix(const Matrix& m);
        /// Sum of element (i, i) for i < rows.
        [[nodiscard]] T Trace() const;
        /// Inverts a square matrix by Gauss-Jordan elimination with partial
        /// pivoting. Returns false, leaving this matrix unchanged, when the
        /// matrix is not square, is empty, holds a NaN or infinity, or is
        /// singular: some pivot is within the tolerance (0.0001 for float,
        /// 1e-7 otherwise) times the largest element in size.
        bool Invert();
        /// An inverted copy; the zero matrix when Invert fails.
        [[nodiscard]] Matrix GetInverse() const;

        /// Exchanges the two rows over all columns; equal rows change nothing.
        void SwapRows(unsigned int rowA, unsigned int rowB);
        /// row = factor x row.
        void ScalarMultiplyRow(unsigned int row, T factor);
        /// row1 = factor1 x row1 + factor2 x row2, over all columns.
        void OperateOnRow(unsigned int row1, T factor1, unsigned int row2, T factor2);
        /// Scales the row to a leading 1 at (row, row) unless that element is
        /// zero within tolerance.
        void ReducePivot(unsigned int row);
        /// One fraction-free elimination step with the pivot at (column,
        /// column): a zero pivot is replaced by the first lower row with a
        /// non-zero element in the column (not the largest); rows below (and
        /// above, if reduced) become pivot x row - element x pivot row.
        void MakeRowEchelon(unsigned int column, bool reduced);
        /// The step for every column j < min(rows, columns), then, if reduced,
        /// ReducePivot for the same j. Needs at least one row and one column.
        void MakeRowEchelon(bool reduced);

        /// @name Resizing
        ///@{

        /// Resizing keeps the overlapping top-left block and fills new
        /// elements with 0; rows and columns come and go at the end. The Add
        /// and Remove forms change the dimensions by a count; removing more
        /// rows or columns than there are leaves none.
        void ReDimension(unsigned int newRows, unsigned int newColumns);
        /// ReDimension(Rows() + addedRows, Columns() + addedColumns).
        void AddDimensions(unsigned int addedRows, unsigned int addedColumns);
        /// ReDimension(Rows() - removedRows, Columns() - removedColumns).
        void RemoveDimensions(unsigned int removedRows, unsigned int removedColumns);
        /// ReDimension(Rows() + addedRows, Columns()).
        void AddRows(unsigned int addedRows);
        /// ReDimension(Rows() - removedRows, Columns()).
        void RemoveRows(unsigned int removedRows);
        /// ReDimension(Rows(), Columns() + addedColumns).
        void AddColumns(unsigned int addedColumns);
        /// ReDimension(Rows(), Columns() - removedColumns).
        void RemoveColumns(unsigned int removedColumns);
        ///@}

        /// Fills resizedElements, column-major, with the newRows x newColumns
        /// elements that source has after resizing by the rule above.
        static void ReDimensionFrom(ElementArray& resizedElements, const Matrix& source, unsigned int newRows,
                                    unsigned int newColumns);

        // Determinant and eigen-decomposition: exact formulas meant for small
        // matrices (the library uses 3 x 3). Defined in
        // MatrixEigenDecomposition.h, which pulls in the polynomial root
        // finders, and compiled into the library for float, double and long
        // double, so that users of Matrix need not include it.

        /// The Leibniz sum over all permutations (n x n! products); needs at
        /// least one row.
        [[nodiscard]] T Determinant() const;
        /// Square, with a determinant that is not zero within tolerance.
        [[nodiscard]] bool IsInvertible() const;
        /// det(A - lambda I) of a square matrix of order n >= 2, coefficient
        /// i belonging to lambda^i, expanded from the traces of the powers of
        /// A; the zero polynomial of degree n for n < 2.
        [[nodiscard]] Polynomial<T> CharacteristicPolynomial() const;
        /// The sum over the ordered sequences (p1 ... pm) of positive
        /// integers adding up to k of the product of t(pi) / pi, where
        /// traces[i] holds t(i + 1) = trace(A^(i + 1)).
        [[nodiscard]] static T CharacteristicPolynomialCoefficientSubTerm(unsigned int m, unsigned int k,
                                                                          const std::vector<T>& traces);
        /// Replaces eigenvalues by the real eigenvalues in ascending order: the
        /// diagonal of a diagonal matrix, otherwise the real roots of the
        /// characteristic polynomial (repeated as often as the root finder
        /// returns them). False when the root finder fails.
        bool SolveEigenvalues(std::vector<T>& eigenvalues) const;
        /// Replaces eigenvectors by unnormalised eigenvectors, grouped by
        /// distinct eigenvalue in ascending order. Where elimination of
        /// A - lambda I leaves f zero rows, f vectors spanning the null space
        /// (each with one free component 1 and the others 0, in order); with
        /// no zero row the one vector closest to it. Every vector v has
        /// (A - lambda I) v close to zero. False when SolveEigenvalues fails.
        bool SolveEigenvectors(std::vector<std::vector<T>>& eigenvectors) const;

    private:
        [[nodiscard]] std::size_t Index(const unsigned int row, const unsigned int column) const
        {
            return row + static_cast<std::size_t>(column) * rows;
        }

        unsigned int rows;
        unsigned int columns;
        ElementArray elements;
    };

    /// The a.Rows() x b.Columns() product, summing over a.Columns().
    template <typename T>
    [[nodiscard]] Matrix<T> operator*(const Matrix<T>& a, const Matrix<T>& b)
    {
        Matrix<T> product(a.Rows(), b.Columns());
        if (!product.GetElements().empty())
        {
            Detail::MultiplyColumnMajor(a.GetElements().data(), b.GetElements().data(), &product(0, 0), a.Rows(),
                                        a.Columns(), b.Columns());
        }
        return product;
    }

    /// Matrix times a column vector of m.Columns() values: m.Rows() values.
    template <typename T>
    [[nodiscard]] std::vector<T> operator*(const Matrix<T>& m, const std::vector<T>& v)
    {
        std::vector<T> product(m.Rows(), T(0));
        for (unsigned int column = 0; column < m.Columns(); ++column)
        {
            for (unsigned int row = 0; row < m.Rows(); ++row)
            {
                product[row] += m(row, column) * v[column];
            }
        }
        return product;
    }

    /// A row vector of m.Rows() values times the matrix: m.Columns() values.
    template <typename T>
    [[nodiscard]] std::vector<T> operator*(const std::vector<T>& v, const Matrix<T>& m)
    {
        std::vector<T> product(m.Columns(), T(0));
        for (unsigned int column = 0; column < m.Columns(); ++column)
        {
            for (unsigned int row = 0; row < m.Rows(); ++row)
            {
                product[column] += v[row] * m(row, column);
            }
        }
        return product;
    }

    template <typename T>
    Matrix<T>::Matrix(const unsigned int rows, const unsigned int columns)
        : rows(rows), columns(columns), elements(static_cast<std::size_t>(rows) * columns)
    {
    }

    template <typename T>
    Matrix<T>::Matrix(const unsigned int rows, const unsigned int columns, const std::initializer_list<T> rowByRowElements)
        : Matrix(rows, columns)
    {
        const T* given = rowByRowElements.begin();
        for (unsigned int row = 0; row < rows; ++row)
        {
            for (unsigned int column = 0; column < columns; ++column)
            {
                At(row, column) = *given++;
            }
        }
    }

    template <typename T>
    void Matrix<T>::Fill(const T value)
    {
        std::fill(elements.begin(), elements.end(), value);
    }

    template <typename T>
    void Matrix<T>::SetMainDiagonal(const T value)
    {
        const unsigned int diagonalLength = std::min(rows, columns);
        for (unsigned int i = 0; i < diagonalLength; ++i)
        {
            At(i, i) = value;
        }
    }

    template <typename T>
    void Matrix<T>::SetToIdentity()
    {
        Fill(T(0));
        SetMainDiagonal(T(1));
    }

    template <typename T>
    bool Matrix<T>::IsRowAllZero(const unsigned int row, const unsigned int lastColumn) const
    {
        for (unsigned int column = 0; column <= lastColumn; ++column)
        {
            if (!FIsZero(At(row, column)))
            {
                return false;
            }
        }
        return true;
    }

    template <typename T>
    bool Matrix<T>::IsRowAllZero(const unsigned int row) const
    {
        return columns == 0 || IsRowAllZero(row, columns - 1);
    }

    template <typename T>
    bool Matrix<T>::IsZeroMatrix() const
    {
        return std::all_of(elements.begin(), elements.end(), [](const T element) { return FIsZero(element); });
    }

    template <typename T>
    bool Matrix<T>::IsFinite() const
    {
        return std::all_of(elements.begin(), elements.end(), [](const T element) { return std::isfinite(element); });
    }

    template <typename T>
    bool Matrix<T>::IsDiagonal() const
    {
        for (unsigned int column = 0; column < columns; ++column)
        {
            for (unsigned int row = 0; row < rows; ++row)
            {
                if (row != column && !FIsZero(At(row, column)))
                {
                    return false;
                }
            }
        }
        return true;
    }

    template <typename T>
    void Matrix<T>::Transpose()
    {
        *this = TransposedMatrix();
    }

    template <typename T>
    Matrix<T> Matrix<T>::TransposedMatrix() const
    {
        Matrix transposed(columns, rows);
        for (unsigned int column = 0; column < columns; ++column)
        {
            for (unsigned int row = 0; row < rows; ++row)
            {
                transposed(column, row) = At(row, column);
            }
        }
        return transposed;
    }

    template <typename T>
    Matrix<T> Matrix<T>::SubMatrix(const unsigned int row, const unsigned int column) const
    {
        Matrix minor(rows - 1, columns - 1);
        for (unsigned int sourceColumn = 0, targetColumn = 0; sourceColumn < columns; ++sourceColumn)
        {
            if (sourceColumn == column)
            {
                continue;
            }
            for (unsigned int sourceRow = 0, targetRow = 0; sourceRow < rows; ++sourceRow)
            {
                if (sourceRow != row)
                {
                    minor(targetRow++, targetColumn) = At(sourceRow, sourceColumn);
                }
            }
            ++targetColumn;
        }
        return minor;
    }

    template <typename T>
    void Matrix<T>::MultMatrix(const Matrix& m)
    {
        ElementArray product(elements.size());
        Detail::MultiplyColumnMajor(elements.data(), m.elements.data(), product.data(), rows, columns, columns);
        elements = std::move(product);
    }

    template <typename T>
    T Matrix<T>::Trace() const
    {
        T trace = T(0);
        for (unsigned int i = 0; i < rows; ++i)
        {
            trace += At(i, i);
        }
        return trace;
    }

    template <typename T>
    bool Matrix<T>::Invert()
    {
        if (!IsSquare() || rows == 0)
        {
            return false;
        }
        const unsigned int order = rows;
        T largest = T(0);
        for (const T element : elements)
        {
            if (!std::isfinite(element))
            {
                return false;
            }
            largest = std::max(largest, std::abs(element));
        }
        // A pivot is zero when it is negligible beside the matrix's largest
        // element, so the answer does not change when the matrix is scaled.
        const T negligible = EffectiveTolerance<T>(DEFAULT_TOLERANCE) * largest;
        // Gauss-Jordan elimination of [this | I] with partial pivoting (the
        // largest remaining element of each column is the pivot), which
        // keeps every multiplier at most 1 in size.
        Matrix reduced = *this;
        Matrix inverse(order, order);
        inverse.SetToIdentity();
        for (unsigned int column = 0; column < order; ++column)
        {
            unsigned int pivotRow = column;
            for (unsigned int row = column + 1; row < order; ++row)
            {
                if (std::abs(reduced(row, column)) > std::abs(reduced(pivotRow, column)))
                {
                    pivotRow = row;
                }
            }
            if (std::abs(reduced(pivotRow, column)) <= negligible)
            {
                return false;
            }
            reduced.SwapRows(column, pivotRow);
            inverse.SwapRows(column, pivotRow);
            const T pivotReciprocal = T(1) / reduced(column, column);
            reduced.ScalarMultiplyRow(column, pivotReciprocal);
            inverse.ScalarMultiplyRow(column, pivotReciprocal);
            for (unsigned int row = 0; row < order; ++row)
            {
                const T factor = reduced(row, column);
                if (row != column && factor != T(0))
                {
                    reduced.OperateOnRow(row, T(1), column, -factor);
                    inverse.OperateOnRow(row, T(1), column, -factor);
                }
            }
        }
        *this = inverse;
        return true;
    }

    template <typename T>
    Matrix<T> Matrix<T>::GetInverse() const
    {
        Matrix inverse = *this;
        if (!inverse.Invert())
        {
            inverse.Fill(T(0));
        }
        return inverse;
    }

    template <typename T>
    void Matrix<T>::SwapRows(const unsigned int rowA, const unsigned int rowB)
    {
        for (unsigned int column = 0; column < columns; ++column)
        {
            std::swap(At(rowA, column), At(rowB, column));
        }
    }

    template <typename T>
    void Matrix<T>::ScalarMultiplyRow(const unsigned int row, const T factor)
    {
        for (unsigned int column = 0; column < columns; ++column)
        {
            At(row, column) *= factor;
        }
    }

    template <typename T>
    void Matrix<T>::OperateOnRow(const unsigned int row1, const T factor1, const unsigned int row2, const T factor2)
    {
        for (unsigned int column = 0; column < columns; ++column)
        {
            At(row1, column) = factor1 * At(row1, column) + factor2 * At(row2, column);
        }
    }

    template <typename T>
    void Matrix<T>::ReducePivot(const unsigned int row)
    {
        const T pivot = At(row, row);
        if (FNotZero(pivot))
        {
            ScalarMultiplyRow(row, T(1) / pivot);
        }
    }

    template <typename T>
    void Matrix<T>::MakeRowEchelon(const unsigned int column, const bool reduced)
    {
        if (FIsZero(At(column, column)))
        {
            unsigned int candidate = column + 1;
            while (candidate < rows && !FNotZero(At(candidate, column)))
            {
                ++candidate;
            }
            if (candidate == rows)
            {
                return;
            }
            SwapRows(candidate, column);
        }

        // Fraction-free: each row is multiplied by the pivot instead of the
        // pivot row being divided by it, so no division happens until
        // ReducePivot, at the price of growing values.
        const T pivot = At(column, column);
        const unsigned int firstRow = reduced ? 0 : column + 1;
        for (unsigned int row = firstRow; row < rows; ++row)
        {
            const T element = At(row, column);
            if (row != column && FNotZero(element))
            {
                OperateOnRow(row, pivot, column, -element);
            }
        }
    }

    template <typename T>
    void Matrix<T>::MakeRowEchelon(const bool reduced)
    {
        const unsigned int steps = std::min(rows, columns);
        for (unsigned int j = 0; j < steps; ++j)
        {
            MakeRowEchelon(j, reduced);
        }
        if (reduced)
        {
            for (unsigned int j = 0; j < steps; ++j)
            {
                ReducePivot(j);
            }
        }
    }

    template <typename T>
    void Matrix<T>::ReDimension(const unsigned int newRows, const unsigned int newColumns)
    {
        ElementArray resized;
        ReDimensionFrom(resized, *this, newRows, newColumns);
        elements = std::move(resized);
        rows = newRows;
        columns = newColumns;
    }

    template <typename T>
    void Matrix<T>::AddDimensions(const unsigned int addedRows, const unsigned int addedColumns)
    {
        ReDimension(rows + addedRows, columns + addedColumns);
    }

    template <typename T>
    void Matrix<T>::RemoveDimensions(const unsigned int removedRows, const unsigned int removedColumns)
    {
        ReDimension(rows - std::min(rows, removedRows), columns - std::min(columns, removedColumns));
    }

    template <typename T>
    void Matrix<T>::AddRows(const unsigned int addedRows)
    {
        ReDimension(rows + addedRows, columns);
    }

    template <typename T>
    void Matrix<T>::RemoveRows(const unsigned int removedRows)
    {
        ReDimension(rows - std::min(rows, removedRows), columns);
    }

    template <typename T>
    void Matrix<T>::AddColumns(const unsigned int addedColumns)
    {
        ReDimension(rows, columns + addedColumns);
    }

    template <typename T>
    void Matrix<T>::RemoveColumns(const unsigned int removedColumns)
    {
        ReDimension(rows, columns - std::min(columns, removedColumns));
    }

    template <typename T>
    void Matrix<T>::ReDimensionFrom(ElementArray& resizedElements, const Matrix& source, const unsigned int newRows,
                                    const unsigned int newColumns)
    {
        resizedElements = ElementArray(static_cast<std::size_t>(newRows) * newColumns);
        const unsigned int keptRows = std::min(newRows, source.rows);
        const unsigned int keptColumns = std::min(newColumns, source.columns);
        for (unsigned int column = 0; column < keptColumns; ++column)
        {
            for (unsigned int row = 0; row < keptRows; ++row)
            {
                resizedElements[row + static_cast<std::size_t>(column) * newRows] = source(row, column);
            }
        }
    }
}
