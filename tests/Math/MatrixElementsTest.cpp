/*
 * Checks MatrixElements<double>, the element storage behind a matrix. A new container of any size
 * holds zeros. Copy and move construction and assignment must reproduce the source's values for
 * sizes on both sides of 16 and 17, covering growing, shrinking, equal sizes and an empty source.
 */
#include "Quarn/Math/Detail/MatrixElements.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace Quarn
{
    namespace
    {
        // Fills 1, 2, ..., count so that every position is distinguishable after a copy.
        MatrixElements<double> Counting(const std::size_t count)
        {
            MatrixElements<double> elements(count);
            std::iota(elements.begin(), elements.end(), 1.0);
            return elements;
        }

        // Copies the values out so containers can be compared through std::vector's operator==.
        std::vector<double> Values(const MatrixElements<double>& elements)
        {
            return std::vector<double>(elements.begin(), elements.end());
        }
    }

    TEST(MatrixElements, StartAsZeros)
    {
        for (const std::size_t count : {std::size_t(0), std::size_t(4), std::size_t(16), std::size_t(17), std::size_t(40)})
        {
            SCOPED_TRACE("count " + std::to_string(count));
            const MatrixElements<double> elements(count);
            EXPECT_EQ(elements.size(), count);
            EXPECT_EQ(Values(elements), std::vector<double>(count, 0.0));
        }
    }

    TEST(MatrixElements, CopiesAndMovesAcrossTheInlineLimit)
    {
        const std::vector<std::pair<std::size_t, std::size_t>> sizePairs = {{3, 16}, {16, 17}, {17, 3}, {30, 30}, {20, 0}};
        for (const auto& [targetSize, sourceSize] : sizePairs)
        {
            SCOPED_TRACE("target " + std::to_string(targetSize) + ", source " + std::to_string(sourceSize));
            const MatrixElements<double> source = Counting(sourceSize);
            const std::vector<double> expected = Values(source);

            MatrixElements<double> copyAssigned = Counting(targetSize);
            copyAssigned = source;
            EXPECT_EQ(Values(copyAssigned), expected);
            EXPECT_EQ(Values(source), expected);

            const MatrixElements<double> copied(source);
            EXPECT_EQ(Values(copied), expected);

            // The move is made from a copy so that source stays intact for the checks that follow.
            MatrixElements<double> moveSource = source;
            MatrixElements<double> moveAssigned = Counting(targetSize);
            moveAssigned = std::move(moveSource);
            EXPECT_EQ(Values(moveAssigned), expected);

            // Moved-from objects are never read afterwards; only the destinations are checked.
            MatrixElements<double> moveConstructed(std::move(moveAssigned));
            EXPECT_EQ(Values(moveConstructed), expected);

            // Storage is independent after a copy.
            if (!copyAssigned.empty())
            {
                copyAssigned[0] = -1.0;
                EXPECT_EQ(Values(source), expected);
            }
        }
    }
}
