#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>

namespace Quarn
{
    /// The contiguous element array of a Matrix: zero-initialised, fixed in
    /// size once made. Up to InlineCapacity elements live inside the object
    /// itself, so 4 x 4 matrices are made, copied and multiplied without
    /// touching the heap; larger arrays are allocated.
    template <typename T>
    class MatrixElements
    {
    public:
        /// @name Container types
        ///@{

        /// The standard container names, so standard algorithms and range-for
        /// work on the elements.
        using value_type = T;
        using size_type = std::size_t;
        using reference = T&;
        using const_reference = const T&;
        using iterator = T*;
        using const_iterator = const T*;
        ///@}

        /// Largest count kept inside the object: a 4 x 4 matrix.
        static constexpr std::size_t InlineCapacity = 16;

        MatrixElements() = default;
        /// count zeros.
        explicit MatrixElements(std::size_t count);

        /// @name Copy and move
        ///@{

        /// A copy allocates only above InlineCapacity, and a copy assignment
        /// reuses the target's heap block when the counts match. A move takes
        /// over the heap block (or copies the inline elements) and leaves the
        /// source empty.
        MatrixElements(const MatrixElements& other);
        MatrixElements(MatrixElements&& other) noexcept;
        MatrixElements& operator=(const MatrixElements& other);
        MatrixElements& operator=(MatrixElements&& other) noexcept;
        ///@}

        ~MatrixElements() = default;

        /// @name Element access
        ///@{

        /// Container access to the elements in storage order (column-major in
        /// a Matrix), wherever they live; indices are not checked.
        [[nodiscard]] std::size_t size() const { return count; }
        [[nodiscard]] bool empty() const { return count == 0; }
        [[nodiscard]] T* data() { return heapElements ? heapElements.get() : inlineElements.data(); }
        [[nodiscard]] const T* data() const { return heapElements ? heapElements.get() : inlineElements.data(); }
        [[nodiscard]] T& operator[](const std::size_t index) { return data()[index]; }
        [[nodiscard]] const T& operator[](const std::size_t index) const { return data()[index]; }
        [[nodiscard]] T* begin() { return data(); }
        [[nodiscard]] T* end() { return data() + count; }
        [[nodiscard]] const T* begin() const { return data(); }
        [[nodiscard]] const T* end() const { return data() + count; }
        ///@}

    private:
        // The whole inline block, whatever the count: a copy of fixed size
        // compiles to a few register moves instead of a call to memmove.
        // Elements past the count are never read.
        void CopyInline(const MatrixElements& other) { inlineElements = other.inlineElements; }

        std::size_t count = 0;
        std::array<T, InlineCapacity> inlineElements{};
        std::unique_ptr<T[]> heapElements;
    };

    template <typename T>
    MatrixElements<T>::MatrixElements(const std::size_t count)
        : count(count)
    {
        if (count > InlineCapacity)
        {
            heapElements = std::make_unique<T[]>(count);
        }
    }

    template <typename T>
    MatrixElements<T>::MatrixElements(const MatrixElements& other)
        : count(other.count)
    {
        if (count > InlineCapacity)
        {
            heapElements = std::make_unique<T[]>(count);
            std::copy(other.begin(), other.end(), begin());
        }
        else
        {
            CopyInline(other);
        }
    }

    template <typename T>
    MatrixElements<T>::MatrixElements(MatrixElements&& other) noexcept
        : count(other.count), heapElements(std::move(other.heapElements))
    {
        if (!heapElements)
        {
            CopyInline(other);
        }
        other.count = 0;
    }

    template <typename T>
    MatrixElements<T>& MatrixElements<T>::operator=(const MatrixElements& other)
    {
        if (this == &other)
        {
            return *this;
        }
        if (other.count <= InlineCapacity)
        {
            heapElements.reset();
            count = other.count;
            CopyInline(other);
            return *this;
        }
        if (other.count != count || !heapElements)
        {
            heapElements = std::make_unique<T[]>(other.count);
        }
        count = other.count;
        std::copy(other.begin(), other.end(), begin());
        return *this;
    }

    template <typename T>
    MatrixElements<T>& MatrixElements<T>::operator=(MatrixElements&& other) noexcept
    {
        if (this == &other)
        {
            return *this;
        }
        count = other.count;
        heapElements = std::move(other.heapElements);
        if (!heapElements)
        {
            CopyInline(other);
        }
        other.count = 0;
        return *this;
    }
}
