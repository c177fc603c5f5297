#pragma once

#include "Quarn/Math/Float.h"
#include "Quarn/Math/MatrixElements.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Quarn
{
    namespace Detail
    {
        // product (rows x columns, zero on entry) += left (rows x inner) x
        // right (inner x columns), all column-major. Works on the raw arrays
        // because per-element index arithmetic would cost more than the
        // multiplications; the loop order walks every array contiguously.
        template <typename T>
        void MultiplyColumnMajor(const T* left, const T* right, T* product, const unsigned int rows,
                                 const unsigned int inner, const unsigned int columns)
        {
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
        using ElementArray = MatrixElements<T>;

        /// All elements 0.
        Matrix(unsigned int rows, unsigned int columns);
        /// Elements given row by row (first row first), as written on paper;
        /// the list must hold at least rows x columns values.
        Matrix(unsigned int rows, unsigned int columns, std::initializer_list<T> rowByRowElements);

        /// Column-major.
        [[nodiscard]] const ElementArray& GetElements() const { return elements; }
        [[nodiscard]] unsigned int Rows() const { return rows; }
        [[nodiscard]] unsigned int Columns() const { return columns; }
        [[nodiscard]] T& At(const unsigned int row, const unsigned int column) { return elements[Index(row, column)]; }
        [[nodiscard]] const T& At(const unsigned int row, const unsigned int column) const { return elements[Index(row, column)]; }
        [[nodiscard]] T& operator()(const unsigned int row, const unsigned int column) { return At(row, column); }
        [[nodiscard]] const T& operator()(const unsigned int row, const unsigned int column) const { return At(row, column); }
        [[nodiscard]] bool IsSquare() const { return rows == columns; }

        void Fill(T value);
        /// Element (i, i) = value for i < rows (square matrices).
        void SetMainDiagonal(T value);
        void SetToIdentity();

        /// Elements (row, 0) to (row, lastColumn), both included, are all
        /// zero within tolerance.
        [[nodiscard]] bool IsRowAllZero(unsigned int row, unsigned int lastColumn) const;
        [[nodiscard]] bool IsRowAllZero(unsigned int row) const;
        [[nodiscard]] bool IsZeroMatrix() const;
        /// Every element off the main diagonal is zero within tolerance.
        [[nodiscard]] bool IsDiagonal() const;

        void Transpose();
        [[nodiscard]] Matrix TransposedMatrix() const;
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

        /// Resizing keeps the overlapping top-left block and fills new
        /// elements with 0; rows and columns come and go at the end.
        void ReDimension(unsigned int newRows, unsigned int newColumns);
        void AddDimensions(unsigned int addedRows, unsigned int addedColumns);
        void RemoveDimensions(unsigned int removedRows, unsigned int removedColumns);
        void AddRows(unsigned int addedRows);
        void RemoveRows(unsigned int removedRows);
        void AddColumns(unsigned int addedColumns);
        void RemoveColumns(unsigned int removedColumns);
        /// Fills resizedElements, column-major, with the newRows x newColumns
        /// elements that source has after resizing by the rule above.
        static void ReDimensionFrom(ElementArray& resizedElements, const Matrix& source, unsigned int newRows,
                                    unsigned int newColumns);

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
        for (unsigned int i = 0; i < rows; ++i)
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
        return IsRowAllZero(row, columns - 1);
    }

    template <typename T>
    bool Matrix<T>::IsZeroMatrix() const
    {
        return std::all_of(elements.begin(), elements.end(), [](const T element) { return FIsZero(element); });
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
        ReDimension(rows - removedRows, columns - removedColumns);
    }

    template <typename T>
    void Matrix<T>::AddRows(const unsigned int addedRows)
    {
        ReDimension(rows + addedRows, columns);
    }

    template <typename T>
    void Matrix<T>::RemoveRows(const unsigned int removedRows)
    {
        ReDimension(rows - removedRows, columns);
    }

    template <typename T>
    void Matrix<T>::AddColumns(const unsigned int addedColumns)
    {
        ReDimension(rows, columns + addedColumns);
    }

    template <typename T>
    void Matrix<T>::RemoveColumns(const unsigned int removedColumns)
    {
        ReDimension(rows, columns - removedColumns);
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
