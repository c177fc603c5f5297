#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace Quarn
{
    /// A contiguous list whose first InlineCapacity elements live inside the
    /// object, so that short lists never touch the heap. Once the list
    /// grows past that capacity, all of its elements move to the heap.
    /// Copies own their elements.
    template <typename T, std::size_t InlineCapacity>
    class SmallVector
    {
    public:
        /// @name Construction and copies
        ///@{

        /// An empty list; a copy owns its own elements.
        SmallVector() = default;
        /// The three elements, in order, inside the object.
        SmallVector(const T& first, const T& second, const T& third)
            : inlineElements{first, second, third}, count(3)
        {
            static_assert(InlineCapacity >= 3, "three elements are kept inside the object");
        }
        SmallVector(const SmallVector& other)
            : inlineElements(other.inlineElements), count(other.count)
        {
            if (!other.IsInline())
            {
                Reallocate(other.capacity);
                std::copy(other.begin(), other.end(), heapElements.get());
            }
        }

        SmallVector& operator=(const SmallVector& other)
        {
            if (this != &other)
            {
                SmallVector copy(other);
                inlineElements = copy.inlineElements;
                heapElements = std::move(copy.heapElements);
                count = copy.count;
                capacity = copy.capacity;
            }
            return *this;
        }

        ~SmallVector() = default;
        ///@}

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
            return IsInline() ? inlineElements.data() : heapElements.get();
        }

        [[nodiscard]] const T* begin() const
        {
            return IsInline() ? inlineElements.data() : heapElements.get();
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
                    Reallocate(static_cast<std::uint32_t>(2 * InlineCapacity));
                    std::copy(inlineElements.begin(), inlineElements.end(), heapElements.get());
                }
                else if (count == capacity)
                {
                    std::unique_ptr<T[]> previous = std::move(heapElements);
                    Reallocate(2 * capacity);
                    std::copy(previous.get(), previous.get() + count, heapElements.get());
                }
                heapElements[count] = element;
            }
            ++count;
        }

        /// Removes the last element; the list must not be empty. Shrinking
        /// back to InlineCapacity brings the elements back inside the object.
        void pop_back()
        {
            if (count == InlineCapacity + 1)
            {
                std::copy(heapElements.get(), heapElements.get() + InlineCapacity, inlineElements.begin());
                heapElements.reset();
                capacity = InlineCapacity;
            }
            --count;
        }

    private:
        [[nodiscard]] bool IsInline() const
        {
            return count <= InlineCapacity;
        }

        void Reallocate(const std::uint32_t newCapacity)
        {
            heapElements = std::make_unique<T[]>(newCapacity);
            capacity = newCapacity;
        }

        std::array<T, InlineCapacity> inlineElements{};
        // Holds every element, not only the overflow, once the list has
        // outgrown the inline storage, so that the elements stay contiguous.
        std::unique_ptr<T[]> heapElements;
        std::uint32_t count = 0;
        std::uint32_t capacity = InlineCapacity;
    };
}
