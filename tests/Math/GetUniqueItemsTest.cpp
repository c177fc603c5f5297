/*
 * Tests GetUniqueItems, which orders items by x, then y, then z. It merges each item into the run
 * whose first item it matches within tolerance. It returns the distinct items in sorted order,
 * with a map from each input index to the index of its unique item. Table cases pin down merging
 * at run boundaries. A custom equality predicate checks the call count and exception propagation.
 * The 2D item types are exercised. Seeded random near-grid inputs are compared against
 * BruteForceUniqueItems, an independent reference.
 */
#include "Quarn/Math/GetUniqueItems.h"

#include "tests/Support/Approx.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quarn
{
    using Testing::ApproxEqual;
    using Testing::DrawVector3;

    namespace
    {
        ::testing::AssertionResult SameItems(const std::vector<Vector3>& actual, const std::vector<Vector3>& expected)
        {
            // The sizes are checked first so the loop below stays within both vectors.
            if (actual.size() != expected.size())
            {
                return ::testing::AssertionFailure() << actual.size() << " items, expected " << expected.size();
            }
            for (std::size_t i = 0; i < actual.size(); ++i)
            {
                // PreciselyEqualTo is exact. Each representative must be an unchanged input item,
                // not a blend of its run.
                if (!actual[i].PreciselyEqualTo(expected[i]))
                {
                    return ::testing::AssertionFailure() << "item " << i << " is " << Testing::Describe(actual[i])
                                                         << ", expected " << Testing::Describe(expected[i]);
                }
            }
            return ::testing::AssertionSuccess();
        }

        // Written independently of the library: a stable sort of the indices
        // and a walk over the runs of the sorted items.
        void BruteForceUniqueItems(const std::vector<Vector3>& items, std::vector<Vector3>& uniqueItems,
                                   std::vector<std::uint64_t>& indexMap)
        {
            std::vector<std::size_t> order(items.size());
            std::iota(order.begin(), order.end(), 0);
            // stable_sort keeps items with exactly equal coordinates in input order, so a run's
            // representative is its earliest index. The ordering itself uses exact comparison, not
            // tolerance.
            std::stable_sort(order.begin(), order.end(), [&](const std::size_t a, const std::size_t b) {
                if (items[a].x != items[b].x)
                {
                    return items[a].x < items[b].x;
                }
                if (items[a].y != items[b].y)
                {
                    return items[a].y < items[b].y;
                }
                return items[a].z < items[b].z;
            });
            uniqueItems.clear();
            indexMap.assign(items.size(), 0);
            for (const std::size_t index : order)
            {
                const Vector3& item = items[index];
                // Each item is measured against uniqueItems.back(), the first item of the current
                // run, not against the item before it. So 0, 0.00006, 0.00012 splits: 0.00012 is
                // more than 0.0001 from 0.
                const bool startsRun = uniqueItems.empty() || std::abs(item.x - uniqueItems.back().x) > 0.0001f ||
                                       std::abs(item.y - uniqueItems.back().y) > 0.0001f ||
                                       std::abs(item.z - uniqueItems.back().z) > 0.0001f;
                if (startsRun)
                {
                    uniqueItems.push_back(item);
                }
                // uniqueItems is never empty here, because the first item always starts a run. So
                // size minus one is the current run's index.
                indexMap[index] = uniqueItems.size() - 1;
            }
        }
    }

    TEST(GetUniqueItems, MergesItemsWithTheRepresentativeOfTheirRun)
    {
        struct Case
        {
            std::string name;
            std::vector<Vector3> items;
            std::vector<Vector3> uniqueItems;
            std::vector<std::uint64_t> indexMap;
        };
        // In the last case the exact order is (0, 0, 0), then (0.000005, 9, 0), then (0.00001, 0,
        // 0). The middle item starts its own run, so the outer two stay apart even though they lie
        // within tolerance of each other. That gives the map {0, 2, 1}.
        const std::vector<Case> cases = {
            {"empty", {}, {}, {}},
            {"duplicates and a near duplicate",
             {Vector3(1, 0, 0), Vector3(0, 0, 0), Vector3(1.00005f, 0, 0), Vector3(0, 0, 0)},
             {Vector3(0, 0, 0), Vector3(1, 0, 0)},
             {1, 0, 1, 0}},
            {"a chain is split where it leaves the run's first item",
             {Vector3(0, 0, 0), Vector3(0.00006f, 0, 0), Vector3(0.00012f, 0, 0)},
             {Vector3(0, 0, 0), Vector3(0.00012f, 0, 0)},
             {0, 0, 1}},
            {"equal items separated in the exact order stay apart",
             {Vector3(0, 0, 0), Vector3(0.00001f, 0, 0), Vector3(0.000005f, 9, 0)},
             {Vector3(0, 0, 0), Vector3(0.000005f, 9, 0), Vector3(0.00001f, 0, 0)},
             {0, 2, 1}},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            // The outputs start filled with unrelated values. The expected results then show that
            // GetUniqueItems replaces their contents rather than appending.
            std::vector<Vector3> uniqueItems = {Vector3(7, 7, 7)};
            std::vector<std::uint64_t> indexMap = {42, 43, 44, 45, 46, 47};
            GetUniqueItems(testCase.items, uniqueItems, indexMap);
            EXPECT_TRUE(SameItems(uniqueItems, testCase.uniqueItems));
            EXPECT_EQ(indexMap, testCase.indexMap);
            // The in-place form keeps the same items.
            std::vector<Vector3> inPlace = testCase.items;
            // The in-place form produces no index map, so only its items are compared.
            MergeNearlyEqualItemsInPlace(inPlace);
            EXPECT_TRUE(SameItems(inPlace, testCase.uniqueItems));
        }
    }

    TEST(GetUniqueItems, NeverEqualGivesTheSortedInputAndRanks)
    {
        const std::vector<Vector3> items = {Vector3(3, 0, 0), Vector3(1, 5, 0), Vector3(1, 2, 9), Vector3(2, 0, 0)};
        std::vector<Vector3> uniqueItems;
        std::vector<std::uint64_t> indexMap;
        int calls = 0;
        // With an equality that is never true, nothing merges. The output is the sorted input, and
        // each map entry is that item's rank; for example (3, 0, 0) ranks 3.
        GetUniqueItems(
            items, uniqueItems,
            [&calls](const Vector3&, const Vector3&) {
                ++calls;
                return false;
            },
            indexMap);
        EXPECT_TRUE(SameItems(uniqueItems, {Vector3(1, 2, 9), Vector3(1, 5, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)}));
        EXPECT_EQ(indexMap, (std::vector<std::uint64_t>{3, 1, 0, 2}));
        // Four sorted items give three calls. Each item after the first is compared once, against
        // the current run's first item.
        EXPECT_EQ(calls, 3);
    }

    TEST(GetUniqueItems, WhatEqualThrowsPropagates)
    {
        const std::vector<Vector3> items = {Vector3(1, 0, 0), Vector3(2, 0, 0)};
        std::vector<Vector3> uniqueItems;
        std::vector<std::uint64_t> indexMap;
        const auto throwing = [](const Vector3&, const Vector3&) -> bool { throw std::runtime_error("equal failed"); };
        // Only the propagation of the exception is checked; the state of the outputs afterward is
        // not.
        EXPECT_THROW(GetUniqueItems(items, uniqueItems, throwing, indexMap), std::runtime_error);
    }

    TEST(GetUniqueItems, TwoDimensionalInstances)
    {
        const std::vector<Vector2> points = {Vector2(1, 1), Vector2(0, 5), Vector2(1.00005f, 1), Vector2(0, -1)};
        std::vector<Vector2> uniquePoints;
        std::vector<std::uint64_t> pointMap;
        // After sorting, the order is (0, -1), (0, 5), (1, 1), (1.00005, 1). The last item merges
        // into (1, 1), which gives the map {2, 1, 2, 0}.
        GetUniqueItems(points, uniquePoints, pointMap);
        ASSERT_EQ(uniquePoints.size(), 3u);
        EXPECT_TRUE(ApproxEqual(uniquePoints[0], Vector2(0, -1), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(uniquePoints[1], Vector2(0, 5), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(uniquePoints[2], Vector2(1, 1), NO_TOLERANCE));
        EXPECT_EQ(pointMap, (std::vector<std::uint64_t>{2, 1, 2, 0}));

        const std::vector<TextureCoordinate> coordinates = {TextureCoordinate(0.5f, 0.5f), TextureCoordinate(0, 1),
                                                            TextureCoordinate(0.50009f, 0.5f)};
        std::vector<TextureCoordinate> uniqueCoordinates;
        std::vector<std::uint64_t> coordinateMap;
        // 0.50009 is 0.00009 from 0.5, inside the 1e-4 bound, so it merges. The representative is
        // the 0.5 item, which comes earlier.
        GetUniqueItems(coordinates, uniqueCoordinates, coordinateMap);
        ASSERT_EQ(uniqueCoordinates.size(), 2u);
        EXPECT_EQ(uniqueCoordinates[0].x, 0.0f);
        EXPECT_EQ(uniqueCoordinates[1].x, 0.5f);
        EXPECT_EQ(coordinateMap, (std::vector<std::uint64_t>{1, 0, 1}));
    }

    TEST(GetUniqueItems, AgreesWithABruteForceReferenceOnRandomNearDuplicates)
    {
        const unsigned seed = 1701;
        std::mt19937 generator(seed);
        std::uniform_int_distribution<int> gridValue(0, 2);
        // Two values jittered around one grid point can lie up to 0.00016 apart, beyond the 0.0001
        // bound. So runs split by the first-item rule occur, while distinct grid values, 1 apart,
        // never merge.
        std::uniform_real_distribution<float> jitter(-0.00008f, 0.00008f);
        const auto nearGrid = [&](std::mt19937& engine) {
            const float grid = static_cast<float>(gridValue(engine));
            return grid + jitter(engine);
        };
        for (int draw = 0; draw < 30; ++draw)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", draw " + std::to_string(draw));
            std::vector<Vector3> items;
            for (int i = 0; i < 200; ++i)
            {
                items.push_back(DrawVector3(generator, nearGrid));
            }
            std::vector<Vector3> uniqueItems;
            std::vector<std::uint64_t> indexMap;
            GetUniqueItems(items, uniqueItems, indexMap);
            std::vector<Vector3> expectedUniqueItems;
            std::vector<std::uint64_t> expectedIndexMap;
            BruteForceUniqueItems(items, expectedUniqueItems, expectedIndexMap);
            EXPECT_TRUE(SameItems(uniqueItems, expectedUniqueItems));
            // The map must match entry for entry, so every item has to land in the same run as in
            // the reference.
            EXPECT_EQ(indexMap, expectedIndexMap);
        }
    }
}
