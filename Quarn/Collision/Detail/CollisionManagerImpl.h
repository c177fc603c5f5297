#pragma once

// The collision manager's parts, shared by its implementation and by the
// tests that break its invariants on purpose. Not installed.

#include "Quarn/Collision/Collidable.h"
#include "Quarn/Collision/Detail/CollisionInterval.h"
#include "Quarn/Math/Float.h"
#include "Quarn/Math/Vector3.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quarn
{
    // Only z is swept. Sweeping x and y as well into n x n overlap bit
    // matrices would only tell which of the pairs met on z also overlap on x
    // and y; testing those two intervals directly when z meets a pair gives
    // the same pairs in the same order without n^2 bits to clear per frame.
    class CollisionManager_Impl
    {
    public:
        struct Extent
        {
            Detail::CollisionInterval x;
            Detail::CollisionInterval y;
            Detail::CollisionInterval z;
            // No bound is NaN or infinite. Only such extents are swept; the
            // others sort after all of them.
            bool finite = true;
        };

        using Pair = std::pair<Collidable*, Collidable*>;

        // The active list of the sweep, one array per bound so that the
        // test of one extent against all of them runs over contiguous values
        // the compiler can compare several at a time. The bounds are widened
        // by the tolerance once, giving the very floats the tolerant
        // comparisons would compute. An extent the sweep has passed is only
        // marked dead, and the dead are squeezed out (in order) once they
        // make up a quarter of the list, so that dropping one costs no shift.
        class ActiveList
        {
        public:
            void Reserve(const std::size_t capacity)
            {
                for (std::vector<float>* bounds : {&xLow, &xHigh, &yLow, &yHigh, &zLow, &zHigh})
                {
                    bounds->reserve(capacity);
                }
                collidables.reserve(capacity);
                alive.reserve(capacity);
                hits.reserve(capacity);
            }

            void Clear()
            {
                for (std::vector<float>* bounds : {&xLow, &xHigh, &yLow, &yHigh, &zLow, &zHigh})
                {
                    bounds->clear();
                }
                collidables.clear();
                alive.clear();
                hits.clear();
            }

            // Marks dead the extents that extent has passed on z, then
            // appends to pairs, in list order, (extent's object, other's)
            // for each live other that overlaps extent on x, y and z, and
            // finally adds extent to the list.
            void Sweep(const Extent& extent, std::vector<Pair>& pairs)
            {
                const float xMin = extent.x.min;
                const float xMax = extent.x.max;
                const float yMin = extent.y.min;
                const float yMax = extent.y.max;
                const float zMin = extent.z.min;
                const float zMax = extent.z.max;
                const std::size_t count = collidables.size();
                std::uint32_t hitCount = 0;
                std::uint32_t aliveCount = 0;
                // Branch-free, over local pointers (stores through the
                // vectors' own could alias their pointers) and in 32-bit
                // lanes throughout, so that the compiler compares several
                // extents at a time; the outcomes follow no pattern a branch
                // predictor could learn.
                const float* const xLows = xLow.data();
                const float* const xHighs = xHigh.data();
                const float* const yLows = yLow.data();
                const float* const yHighs = yHigh.data();
                const float* const zLows = zLow.data();
                const float* const zHighs = zHigh.data();
                std::uint32_t* const alives = alive.data();
                std::uint32_t* const hitFlags = hits.data();
                for (std::size_t i = 0; i < count; ++i)
                {
                    const std::uint32_t keep = Flag(!(zMin > zHighs[i])) & Flag(!(zMax < zLows[i]));
                    const std::uint32_t overlap = Flag(!(xMin > xHighs[i])) & Flag(!(xMax < xLows[i])) &
                                                  Flag(!(yMin > yHighs[i])) & Flag(!(yMax < yLows[i]));
                    const std::uint32_t live = alives[i] & keep;
                    const std::uint32_t hit = live & overlap;
                    alives[i] = live;
                    hitFlags[i] = hit;
                    hitCount += hit;
                    aliveCount += live;
                }
                if (hitCount != 0)
                {
                    for (std::size_t i = 0; i < count; ++i)
                    {
                        if (hits[i] != 0)
                        {
                            pairs.emplace_back(extent.z.collidable, collidables[i]);
                        }
                    }
                }
                if (4 * static_cast<std::size_t>(aliveCount) < 3 * count)
                {
                    SqueezeOutDead();
                }
                xLow.push_back(xMin - Tolerance());
                xHigh.push_back(xMax + Tolerance());
                yLow.push_back(yMin - Tolerance());
                yHigh.push_back(yMax + Tolerance());
                zLow.push_back(zMin - Tolerance());
                zHigh.push_back(zMax + Tolerance());
                collidables.push_back(extent.z.collidable);
                alive.push_back(1);
                hits.push_back(0);
            }

        private:
            static std::uint32_t Flag(const bool condition)
            {
                return static_cast<std::uint32_t>(condition);
            }

            static float Tolerance()
            {
                return EffectiveTolerance<float>(DEFAULT_TOLERANCE);
            }

            void SqueezeOutDead()
            {
                std::size_t kept = 0;
                for (std::size_t i = 0; i < collidables.size(); ++i)
                {
                    if (alive[i] == 0)
                    {
                        continue;
                    }
                    for (std::vector<float>* bounds : {&xLow, &xHigh, &yLow, &yHigh, &zLow, &zHigh})
                    {
                        (*bounds)[kept] = (*bounds)[i];
                    }
                    collidables[kept] = collidables[i];
                    ++kept;
                }
                for (std::vector<float>* bounds : {&xLow, &xHigh, &yLow, &yHigh, &zLow, &zHigh})
                {
                    bounds->resize(kept);
                }
                collidables.resize(kept);
                alive.assign(kept, 1);
                hits.assign(kept, 0);
            }

            std::vector<float> xLow;
            std::vector<float> xHigh;
            std::vector<float> yLow;
            std::vector<float> yHigh;
            std::vector<float> zLow;
            std::vector<float> zHigh;
            std::vector<Collidable*> collidables;
            std::vector<std::uint32_t> alive;
            std::vector<std::uint32_t> hits;
        };

        // The registered objects and the owners of their intervals.
        std::unordered_map<Collidable*, std::unique_ptr<Extent>> extents;
        // Every registered extent, kept sorted by its z interval.
        std::vector<Extent*> sortedZ;
        ActiveList active;
        // In the order found; the collision list proper is this reversed
        // (newest first).
        std::vector<Pair> collisions;
        bool rebuildImmediately = true;
        std::size_t rebuildCount = 0;
        // What Validate may hold the lists to: sortedZ is in order unless an
        // extent changed since the last sort, and collisions holds exactly
        // the overlapping pairs unless one changed or was added since the
        // last sweep.
        bool sortedByZ = true;
        bool pairsMatchExtents = true;

        static void ReadExtent(Collidable* collidable, Extent& extent)
        {
            const Vector3& min = collidable->GetBroadCollisionExtentMin();
            const Vector3& max = collidable->GetBroadCollisionExtentMax();
            extent.x = Detail::CollisionInterval{collidable, min.x, max.x};
            extent.y = Detail::CollisionInterval{collidable, min.y, max.y};
            extent.z = Detail::CollisionInterval{collidable, min.z, max.z};
            extent.finite = min.isFinite() && max.isFinite();
        }

        // Finite extents first; of two non-finite ones neither comes first,
        // so that with `before` ordering the finite ones this stays a strict
        // weak order whatever NaN the others hold.
        template <typename FiniteOrder>
        static bool FiniteFirst(const Extent* a, const Extent* b, const FiniteOrder& before)
        {
            if (!a->finite || !b->finite)
            {
                return a->finite && !b->finite;
            }
            return before(a->z, b->z);
        }

        void RebuildIfImmediate()
        {
            if (rebuildImmediately)
            {
                UpdateCollisionCollections();
            }
        }

        void UpdateCollisionCollections()
        {
            ++rebuildCount;
            sortedZ.clear();
            sortedZ.reserve(extents.size());
            for (const auto& entry : extents)
            {
                sortedZ.push_back(entry.second.get());
            }
            // An exact order: the tolerant comparator is no strict weak
            // order, which std::sort requires. The exact order is also
            // sorted under the tolerant one.
            std::sort(sortedZ.begin(), sortedZ.end(), [](const Extent* a, const Extent* b) {
                return FiniteFirst(a, b,
                                   [](const Detail::CollisionInterval& first, const Detail::CollisionInterval& second) {
                                       return first.min < second.min;
                                   });
            });
            active.Reserve(extents.size());
            sortedByZ = true;
        }

        // Blanks the pairs instead of erasing them, so that a
        // ResolveCollision that removes objects does not shift the list
        // TransmitCollisions is walking.
        void DropPairsWith(const Collidable* collidable)
        {
            for (Pair& pair : collisions)
            {
                if (pair.first == collidable || pair.second == collidable)
                {
                    pair = Pair(nullptr, nullptr);
                }
            }
        }

        void DropAllPairs()
        {
            std::fill(collisions.begin(), collisions.end(), Pair(nullptr, nullptr));
        }

        void UpdateCollisions()
        {
            collisions.clear();
            pairsMatchExtents = rebuildImmediately;
            if (!rebuildImmediately)
            {
                return;
            }
            Detail::InsertionSort(sortedZ, [](const Extent* a, const Extent* b) {
                return FiniteFirst(a, b, Detail::CollisionIntervalComparator());
            });
            sortedByZ = true;
            active.Clear();
            // A NaN bound would pass every overlap test of the sweep; the
            // extents with a non-finite bound, all at the end, pair with
            // nothing.
            for (const Extent* current : sortedZ)
            {
                if (!current->finite)
                {
                    break;
                }
                active.Sweep(*current, collisions);
            }
        }

        void TransmitCollisions() const
        {
            for (auto pair = collisions.rbegin(); pair != collisions.rend(); ++pair)
            {
                if (pair->first == nullptr)
                {
                    continue;
                }
                Collidable& first = *pair->first;
                Collidable& second = *pair->second;
                if (first.CollidesWith(second))
                {
                    first.ResolveCollision(second);
                }
            }
        }
    };
}
