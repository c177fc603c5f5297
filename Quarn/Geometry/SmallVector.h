#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace Quarn
{
    /// A contiguous list whose first InlineCapacity elements live inside the
    /// object, so that short lists never touch the heap. Once the list
    /// grows past that capacity, all of its elements move to the heap.
    template <typename T, std::size_t InlineCapacity>
    class SmallVector
    {
    public:
        /// @name Element access
        ///@{

        /// The elements in order, contiguous wherever they live; push_back
        /// may move them, so pointers into the list do not outlive it.
        [[nodiscard]] std::size_t size() const
        {
            return count;
        }

        [[nodiscard]] T* begin()
        {
            return IsInline() ? inlineElements.data() : heapElements.data();
        }

        [[nodiscard]] const T* begin() const
        {
            return IsInline() ? inlineElements.data() : heapElements.data();
        }

        [[nodiscard]] T* end()
        {
            return begin() + count;
        }

        [[nodiscard]] const T* end() const
        {
            return begin() + count;
        }
        ///@}

        /// Unchecked.
        [[nodiscard]] T& operator[](const std::size_t index)
        {
            return begin()[index];
        }

        /// Unchecked.
        [[nodiscard]] const T& operator[](const std::size_t index) const
        {
            return begin()[index];
        }

        /// Appends a copy of element; the first one past InlineCapacity moves
        /// every element to the heap.
        void push_back(const T& element)
        {
            if (count < InlineCapacity)
            {
                inlineElements[count] = element;
            }
            else
            {
                if (count == InlineCapacity)
                {
                    heapElements.reserve(2 * InlineCapacity);
                    heapElements.assign(inlineElements.begin(), inlineElements.end());
                }
                heapElements.push_back(element);
            }
            ++count;
        }

    private:
        [[nodiscard]] bool IsInline() const
        {
            return count <= InlineCapacity;
        }

        std::array<T, InlineCapacity> inlineElements{};
        // Holds every element, not only the overflow, once the list has
        // outgrown the inline storage, so that the elements stay contiguous.
        std::vector<T> heapElements;
        std::size_t count = 0;
    };
}
