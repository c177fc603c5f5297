/*
 * Checks BoxCollisionManager against a brute-force search over the same data. The manager takes
 * six floats per box through SetBoxes, the lower corner and then the upper corner, and FindPairs
 * lists the overlapping boxes as index pairs. Random frames of changing size run through one
 * manager, and each frame's pairs are turned into a set of unordered pairs by Unordered and
 * compared with BruteForcePairs. The two other tests cover a refused inverted box, which leaves
 * the earlier boxes in place, and a NaN bound, which keeps its box out of every pair.
 */
#include "Quarn/Collision/BoxCollisionManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Quarn
{
    namespace
    {
        using UnorderedPair = std::pair<std::int64_t, std::int64_t>;

        // a and b each point at six floats, min x, y, z then max x, y, z. The boxes are apart
        // when, on some axis, one box's lower end passes the other's upper end by more than the
        // gap. For example, a spanning [0, 1] on x and b starting at 1.00005 gives 1.00005 - 1 =
        // 0.00005, which is not above the gap, so the two still overlap on x.
        bool Overlap(const float* a, const float* b)
        {
            // Intervals at most 0.0001 apart count as overlapping.
            constexpr float gap = 0.0001f;
            for (std::size_t axis = 0; axis < 3; ++axis)
            {
                if (a[axis] - b[3 + axis] > gap || b[axis] - a[3 + axis] > gap)
                {
                    return false;
                }
            }
            return true;
        }

        // Tests every i < j, so each pair is stored once with its smaller index first, matching
        // the form Unordered produces.
        std::set<UnorderedPair> BruteForcePairs(const std::vector<float>& bounds)
        {
            std::set<UnorderedPair> pairs;
            // Six floats per box; trailing floats short of a whole box are ignored.
            const std::size_t count = bounds.size() / 6;
            for (std::size_t i = 0; i < count; ++i)
            {
                for (std::size_t j = i + 1; j < count; ++j)
                {
                    if (Overlap(&bounds[6 * i], &bounds[6 * j]))
                    {
                        pairs.emplace(static_cast<std::int64_t>(i), static_cast<std::int64_t>(j));
                    }
                }
            }
            return pairs;
        }

        // Each unordered pair once; a pair found twice or a box paired with
        // itself fails.
        std::set<UnorderedPair> Unordered(const std::vector<BoxCollisionManager::Pair>& pairs)
        {
            std::set<UnorderedPair> unordered;
            for (const BoxCollisionManager::Pair& pair : pairs)
            {
                // Reported as a test failure without stopping, so the pair still goes into the set
                // and the comparison that follows shows the whole difference.
                EXPECT_NE(pair[0], pair[1]);
                const bool inserted =
                    unordered.emplace(std::min(pair[0], pair[1]), std::max(pair[0], pair[1])).second;
                EXPECT_TRUE(inserted) << "pair " << pair[0] << ", " << pair[1] << " handed on twice";
            }
            return unordered;
        }

        // Each box's lower corner is uniform in [-halfSpace, halfSpace) and each side in [minSide,
        // maxSide), drawn per axis, so an upper corner can reach past halfSpace by up to maxSide.
        // The braced list evaluates its elements left to right, so the draws come in a fixed order
        // and a seeded engine gives the same boxes every run.
        std::vector<float> RandomBoxes(std::mt19937& engine, const std::size_t count, const float halfSpace,
                                       const float minSide, const float maxSide)
        {
            std::uniform_real_distribution<float> corner(-halfSpace, halfSpace);
            std::uniform_real_distribution<float> side(minSide, maxSide);
            std::vector<float> bounds;
            for (std::size_t box = 0; box < count; ++box)
            {
                const float x = corner(engine);
                const float y = corner(engine);
                const float z = corner(engine);
                bounds.insert(bounds.end(), {x, y, z, x + side(engine), y + side(engine), z + side(engine)});
            }
            return bounds;
        }

        // One size of scene: the range of lower corners and the range of side lengths for
        // RandomBoxes.
        struct Scale
        {
            const char* name;
            float halfSpace;
            float minSide;
            float maxSide;
        };
    }

    // Frames of boxes whose number grows and shrinks: every frame the pairs
    // are exactly the overlapping ones, at unit size and at the demo's.
    TEST(BoxCollisionManager, FindsExactlyTheOverlappingPairsAsBoxesComeAndGo)
    {
        // At unit size the tolerance is large next to the boxes; at the demo size it is small.
        for (const Scale& scale : {Scale{"unit", 1.0f, 0.1f, 0.4f}, Scale{"demo", 130.0f, 10.0f, 30.0f}})
        {
            SCOPED_TRACE(scale.name);
            // Reseeded for each scale, so both scales draw the same sequence of numbers, only
            // scaled differently.
            std::mt19937 engine(11);
            // One manager serves every frame: each SetBoxes replaces the boxes of the frame
            // before, including going down to zero and back up.
            BoxCollisionManager manager;
            for (const std::size_t count : {std::size_t{40}, std::size_t{120}, std::size_t{120}, std::size_t{7},
                                            std::size_t{0}, std::size_t{60}})
            {
                const std::vector<float> bounds =
                    RandomBoxes(engine, count, scale.halfSpace, scale.minSide, scale.maxSide);
                manager.SetBoxes(bounds.data(), count);
                ASSERT_EQ(manager.BoxCount(), count);
                const std::set<UnorderedPair> expected = BruteForcePairs(bounds);
                EXPECT_EQ(Unordered(manager.FindPairs()), expected) << count << " boxes";
                // From 40 boxes up the frame is dense enough to hold pairs; the check makes sure
                // the comparison is not passing on two empty sets.
                if (count >= 40)
                {
                    EXPECT_FALSE(expected.empty()) << "the frame tests no pair";
                    // Box 2's floats start at 6 * 2 = 12, so its lower corner is bounds[12],
                    // bounds[13], bounds[14].
                    EXPECT_EQ(manager.Box(2).GetBroadCollisionExtentMin(),
                              Vector3(bounds[12], bounds[13], bounds[14]));
                }
            }
        }
    }

    TEST(BoxCollisionManager, AnInvertedBoxIsRefusedAndChangesNothing)
    {
        BoxCollisionManager manager;
        // Box 0 spans [0, 2] and box 1 spans [1, 3] on every axis, so the one pair is {0, 1}.
        const std::vector<float> overlapping = {0, 0, 0, 2, 2, 2, 1, 1, 1, 3, 3, 3};
        manager.SetBoxes(overlapping.data(), 2);
        // Box 2 has a z lower end of 4 and a z upper end of 3, so it is the box that is refused,
        // on axis 2. Box 1 is valid and apart from the others, so only box 2 is at fault.
        std::vector<float> inverted = {0, 0, 0, 2, 2, 2, 5, 5, 5, 6, 6, 6, 1, 1, 4, 3, 3, 3};
        try
        {
            manager.SetBoxes(inverted.data(), 3);
            FAIL() << "an inverted box was taken";
        }
        catch (const std::invalid_argument& error)
        {
            EXPECT_STREQ(error.what(), "box 2 has its lower corner above its upper corner on axis 2");
        }
        // The refused call leaves the two boxes of the earlier SetBoxes, and their pair,
        // untouched.
        EXPECT_EQ(manager.BoxCount(), 2u);
        EXPECT_EQ(Unordered(manager.FindPairs()), (std::set<UnorderedPair>{{0, 1}}));
    }

    TEST(BoxCollisionManager, ABoxWithANaNBoundIsInNoPair)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Box 1 would overlap both others, but its y lower end is NaN. Every comparison with NaN
        // is false, so only boxes 0 and 2, spanning [0, 2] and [1, 3], are expected to pair.
        const std::vector<float> bounds = {0, 0, 0, 2, 2, 2, 1, nan, 1, 3, 3, 3, 1, 1, 1, 3, 3, 3};
        BoxCollisionManager manager;
        manager.SetBoxes(bounds.data(), 3);
        EXPECT_EQ(Unordered(manager.FindPairs()), (std::set<UnorderedPair>{{0, 2}}));
    }
}
