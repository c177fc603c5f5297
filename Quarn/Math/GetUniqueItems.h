#pragma once

#include "Quarn/Math/TextureCoordinate.h"
#include "Quarn/Math/Vector2.h"
#include "Quarn/Math/Vector3.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Quarn
{
    namespace Detail
    {
        // The exact orders GetUniqueItems sorts by; 2-D points are ordered
        // as Vector3 with z = 0.
        inline bool SortsBefore(const Vector3& a, const Vector3& b)
        {
            return a < b;
        }

        inline bool SortsBefore(const Vector2& a, const Vector2& b)
        {
            return Vector3(a) < Vector3(b);
        }

        inline bool SortsBefore(const TextureCoordinate& a, const TextureCoordinate& b)
        {
            return a < b;
        }
    }

    /// Merges nearly equal items, for T = Vector3, Vector2 or
    /// TextureCoordinate. uniqueItems is replaced by the merged items in
    /// ascending exact order; indexMap[i] is the position in uniqueItems of
    /// the item that stands for items[i]. Items are sorted, and each is
    /// compared by equal(item, representative) with the first item of its run
    /// (not with its sorted neighbour): a run ends at the first item that is
    /// not equal to the run's first item, which then starts a new run. equal
    /// is called once per item after the first; what it throws propagates.
    template <typename T, typename Equal>
    void GetUniqueItems(const std::vector<T>& items, std::vector<T>& uniqueItems, const Equal& equal,
                        std::vector<std::uint64_t>& indexMap)
    {
        uniqueItems.clear();
        indexMap.resize(items.size());
        if (items.empty())
        {
            return;
        }

        // Pointers and indices are sorted instead of the items themselves.
        struct SortedItem
        {
            const T* item;
            std::uint64_t index;
        };
        std::vector<SortedItem> sortedItems;
        sortedItems.reserve(items.size());
        for (std::uint64_t index = 0; index < items.size(); ++index)
        {
            sortedItems.push_back({&items[index], index});
        }
        std::sort(sortedItems.begin(), sortedItems.end(), [](const SortedItem& a, const SortedItem& b) {
            return Detail::SortsBefore(*a.item, *b.item);
        });

        const T* representative = sortedItems.front().item;
        uniqueItems.push_back(*representative);
        indexMap[sortedItems.front().index] = 0;
        for (auto sorted = sortedItems.begin() + 1; sorted != sortedItems.end(); ++sorted)
        {
            indexMap[sorted->index] = uniqueItems.size() - 1;
            if (!equal(*sorted->item, *representative))
            {
                representative = sorted->item;
                uniqueItems.push_back(*representative);
                indexMap[sorted->index] = uniqueItems.size() - 1;
            }
        }
    }

    /// GetUniqueItems with T's tolerant operator== (components within
    /// 0.0001) as the equality.
    template <typename T>
    void GetUniqueItems(const std::vector<T>& items, std::vector<T>& uniqueItems, std::vector<std::uint64_t>& indexMap)
    {
        GetUniqueItems(items, uniqueItems, [](const T& a, const T& b) { return a == b; }, indexMap);
    }

    /// In place, the uniqueItems GetUniqueItems makes of items with T's
    /// tolerant operator==: sorted in ascending exact order, each run of
    /// items equal to its first kept as that first. Allocates nothing, for
    /// the short lists of the triangle queries.
    template <typename T>
    void MergeNearlyEqualItemsInPlace(std::vector<T>& items)
    {
        if (items.empty())
        {
            return;
        }
        std::sort(items.begin(), items.end(),
                  [](const T& a, const T& b) { return Detail::SortsBefore(a, b); });
        std::size_t kept = 1;
        for (std::size_t index = 1; index < items.size(); ++index)
        {
            if (!(items[index] == items[kept - 1]))
            {
                items[kept++] = items[index];
            }
        }
        items.resize(kept);
    }
}
