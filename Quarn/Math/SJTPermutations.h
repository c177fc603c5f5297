#pragma once

#include <vector>

namespace Quarn
{
    /// Every permutation of 0 ... n-1 in Steinhaus-Johnson-Trotter order with
    /// Even's speed-up: consecutive permutations differ by one swap of
    /// adjacent positions, so the k-th permutation (the identity being the
    /// 0th) has sign (-1)^k. Read the state, then GenerateNext, while it
    /// returns true. n must be at least 1; nothing allocates after the
    /// constructor.
    class SJTPermutations
    {
    public:
        /// Starts at the identity permutation.
        explicit SJTPermutations(int numElements);

        /// The value at that position of the current permutation.
        [[nodiscard]] int GetElement(unsigned int position) const;
        /// n, the length of every permutation.
        [[nodiscard]] int NumElements() const { return numElements; }
        /// Advances to the next permutation; false, with the state
        /// unchanged, once every permutation has been produced.
        bool GenerateNext();

    private:
        enum Direction
        {
            None = 0,
            TowardsHigher = 1,
            TowardsLower = 2
        };

        struct Element
        {
            int value;
            int position;
            int direction;
        };

        int numElements;
        /// One record per value, indexed by value, so the value table is the
        /// record array itself.
        std::vector<Element> elements;
        /// Indices into elements, by position: the current permutation.
        std::vector<int> valueAtPosition;
    };
}
