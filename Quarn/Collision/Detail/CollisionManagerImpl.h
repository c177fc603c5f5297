#pragma once

// The collision manager's parts, shared by its implementation and by the
// tests that break its invariants on purpose. Not installed.

#include "Quarn/Collision/Collidable.h"
#include "Quarn/Collision/Detail/CollisionInterval.h"
#include "Quarn/Math/Float.h"
#include "Quarn/Math/Vector3.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quarn
{
    // Only z is swept. Sweeping x and y as well into n x n overlap bit
    // matrices would only tell which of the pairs met on z also overlap on x
    // and y; testing those two intervals directly when z meets a pair gives
    // the same pairs in the same order without n^2 bits to clear per frame.
    //
    // The extents live in one array of slots, and every registered object
    // carries its slot in its handle, so that Update is an array access and
    // the sweep reads the extents from contiguous memory. A slot keeps its
    // object until the object is removed; freed slots are reused. Nothing
    // but the object an operation is given is ever read or written, so that
    // objects destroyed while registered are harmless until reached through
    // Update or TransmitCollisions.
    class CollisionManager_Impl
    {
    public:
        using Slot = std::uint32_t;
        using Pair = std::pair<Collidable*, Collidable*>;

        // One slot: a registered object's extent, or a free slot when
        // collidable is null.
        struct Extent
        {
            float xMin = 0.0f;
            float xMax = 0.0f;
            float yMin = 0.0f;
            float yMax = 0.0f;
            float zMin = 0.0f;
            float zMax = 0.0f;
            Collidable* collidable = nullptr;
        };

        static constexpr Slot NO_SLOT = std::numeric_limits<Slot>::max();

        // The active list of the sweep, one array per bound so that the
        // test of one extent against all of them runs over contiguous values
        // the compiler can compare several at a time. The bounds are widened
        // by the tolerance once, giving the very floats the tolerant
        // comparisons would compute. An extent the sweep has passed is only
        // marked dead, and the dead are squeezed out (in order) once they
        // make up a quarter of the list, so that dropping one costs no shift.
        // The arrays are sized once per rebuild for every extent, so that
        // adding one is a store per array.
        class ActiveList
        {
        public:
            void Reserve(const std::size_t capacity)
            {
                for (std::vector<float>* bounds : {&xLow, &xHigh, &yLow, &yHigh, &zLow, &zHigh})
                {
                    bounds->resize(capacity);
                }
                collidables.resize(capacity);
                alive.resize(capacity);
                // Room for a whole last group of flags.
                hits.resize(capacity + HIT_GROUP);
                count = 0;
            }

            void Clear()
            {
                count = 0;
            }

            // Marks dead the extents that extent has passed on z, then
            // appends to pairs, in list order, (extent's object, other's)
            // for each live other that overlaps extent on x, y and z, and
            // finally adds extent to the list, which must have room for it.
            void Sweep(const Extent& extent, std::vector<Pair>& pairs)
            {
                const float xMin = extent.xMin;
                const float xMax = extent.xMax;
                const float yMin = extent.yMin;
                const float yMax = extent.yMax;
                const float zMin = extent.zMin;
                const float zMax = extent.zMax;
                std::uint32_t hitCount = 0;
                std::uint32_t aliveCount = 0;
                // Branch-free, over local pointers (stores through the
                // vectors' own could alias their pointers) and in 32-bit
                // lanes throughout, so that the compiler compares several
                // extents at a time; the outcomes follow no pattern a branch
                // predictor could learn.
                float* const xLows = xLow.data();
                float* const xHighs = xHigh.data();
                float* const yLows = yLow.data();
                float* const yHighs = yHigh.data();
                float* const zLows = zLow.data();
                float* const zHighs = zHigh.data();
                std::uint32_t* const alives = alive.data();
                std::uint32_t* const hitFlags = hits.data();
                const std::size_t listed = count;
                for (std::size_t i = 0; i < listed; ++i)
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
                // Hits are sparse: whole groups of flags are skipped at a
                // time, and the search ends at the last hit, before any
                // flag past the list, which may be stale.
                std::uint32_t found = 0;
                for (std::size_t group = 0; found < hitCount; group += HIT_GROUP)
                {
                    std::uint32_t anyHit = 0;
                    for (std::size_t i = group; i < group + HIT_GROUP; ++i)
                    {
                        anyHit |= hitFlags[i];
                    }
                    for (std::size_t i = group; anyHit != 0 && found < hitCount && i < group + HIT_GROUP; ++i)
                    {
                        if (hitFlags[i] != 0)
                        {
                            pairs.emplace_back(extent.collidable, collidables[i]);
                            ++found;
                        }
                    }
                }
                if (4 * static_cast<std::size_t>(aliveCount) < 3 * listed)
                {
                    SqueezeOutDead();
                }
                const std::size_t added = count++;
                xLows[added] = xMin - Tolerance();
                xHighs[added] = xMax + Tolerance();
                yLows[added] = yMin - Tolerance();
                yHighs[added] = yMax + Tolerance();
                zLows[added] = zMin - Tolerance();
                zHighs[added] = zMax + Tolerance();
                collidables[added] = extent.collidable;
                alives[added] = 1;
            }

        private:
            static constexpr std::size_t HIT_GROUP = 8;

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
                for (std::size_t i = 0; i < count; ++i)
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
                    alive[kept] = 1;
                    ++kept;
                }
                count = kept;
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
            // The extents listed, at the front of the arrays.
            std::size_t count = 0;
        };

        // The same sweep over z with the live extents kept in slabs along x,
        // so that an extent meets only the live ones sharing a slab with it
        // rather than all of them: the live list grows with the area of a
        // cross-section of the scene, a slab's with the width of a slab. It
        // finds the very pairs of ActiveList, in its order, whenever
        // Applies: then an extent drops out of the live list exactly when
        // the largest lower z end swept so far passes its widened upper end,
        // which needs no walk over the list to find out. The slabs are about
        // as wide as the extents are on average, so that an extent spans
        // about two of them. Each frame the slabs get contiguous regions of
        // one array, each as large as the extents that will enter it.
        class SlabSweep
        {
        public:
            // Whether the sweep of count extents in this order drops no
            // extent for ending below a later one (as ActiveList does where
            // the tolerant sort leaves the order slightly off), and no
            // extent is passed by a lower z end before its own.
            static bool Applies(const Extent* extents, const std::size_t count)
            {
                float largestLow = -std::numeric_limits<float>::infinity();
                float largestWidenedLow = -std::numeric_limits<float>::infinity();
                for (std::size_t i = 0; i < count; ++i)
                {
                    const Extent& extent = extents[i];
                    largestLow = std::max(largestLow, extent.zMin);
                    if (largestLow > extent.zMax + Tolerance() || extent.zMax < largestWidenedLow)
                    {
                        return false;
                    }
                    largestWidenedLow = std::max(largestWidenedLow, extent.zMin - Tolerance());
                }
                return true;
            }

            // Room for the sweeps of up to count extents, so that they
            // allocate nothing. The slabs, at most one per extent and at
            // least as wide as an extent's widened x interval on average,
            // hold each extent about twice: no extent enters more slabs than
            // its width's share of a slab plus two, and rounding one more.
            void Reserve(const std::size_t count)
            {
                lives.resize(4 * count + 4);
                regionStarts.reserve(count + 1);
                regionEnds.resize(count + 2);
                hits.reserve(count);
            }

            // Appends the pairs of the sweep over count extents, as
            // ActiveList::Sweep would one by one, to pairs; Applies must hold.
            void Sweep(const Extent* extents, const std::size_t count, std::vector<Pair>& pairs)
            {
                Divide(extents, count);
                float largestLow = -std::numeric_limits<float>::infinity();
                for (std::size_t rank = 0; rank < count; ++rank)
                {
                    const Extent& extent = extents[rank];
                    largestLow = std::max(largestLow, extent.zMin);
                    const std::size_t first = SlabOf(extent.xMin);
                    const std::size_t last = SlabOf(extent.xMax);
                    hits.clear();
                    for (std::size_t slab = first; slab <= last; ++slab)
                    {
                        Collect(extent, slab, first, largestLow);
                    }
                    // By rank, the order of ActiveList.
                    if (hits.size() > 1)
                    {
                        std::sort(hits.begin(), hits.end());
                    }
                    for (const std::uint32_t hitRank : hits)
                    {
                        pairs.emplace_back(extent.collidable, extents[hitRank].collidable);
                    }
                    const Live live = Widened(extent, static_cast<std::uint32_t>(rank));
                    const std::size_t lastSlab = SlabOf(live.xHigh);
                    for (std::size_t slab = SlabOf(live.xLow); slab <= lastSlab; ++slab)
                    {
                        lives[regionEnds[slab]++] = live;
                    }
                }
            }

        private:
            // An extent in the live list, its bounds widened by the
            // tolerance as in ActiveList, and its place in the sweep.
            struct Live
            {
                float xLow;
                float xHigh;
                float yLow;
                float yHigh;
                float zHigh;
                std::uint32_t rank;
            };

            static float Tolerance()
            {
                return EffectiveTolerance<float>(DEFAULT_TOLERANCE);
            }

            static Live Widened(const Extent& extent, const std::uint32_t rank)
            {
                return Live{extent.xMin - Tolerance(), extent.xMax + Tolerance(), extent.yMin - Tolerance(),
                            extent.yMax + Tolerance(), extent.zMax + Tolerance(), rank};
            }

            // Sets the slabs over the x range of the extents, and gives each
            // an empty region with room for every extent that will enter it.
            void Divide(const Extent* extents, const std::size_t count)
            {
                float low = std::numeric_limits<float>::infinity();
                float high = -std::numeric_limits<float>::infinity();
                double widths = 0.0;
                for (std::size_t i = 0; i < count; ++i)
                {
                    low = std::min(low, extents[i].xMin);
                    high = std::max(high, extents[i].xMax);
                    widths += static_cast<double>(extents[i].xMax) - static_cast<double>(extents[i].xMin) +
                              2.0 * static_cast<double>(Tolerance());
                }
                const double range = static_cast<double>(high) - static_cast<double>(low);
                const double maxSlabs = static_cast<double>(std::max<std::size_t>(count, 1));
                // The mean widened width, unless that would take more slabs
                // than extents.
                const double width = std::max(widths, range) / maxSlabs;
                slabCount = 1;
                origin = low;
                slabsPerUnit = 0.0f;
                if (count > 0 && width > 0.0 && std::isfinite(width))
                {
                    slabCount = static_cast<std::size_t>(std::min(maxSlabs, std::floor(range / width) + 1.0));
                    slabsPerUnit = static_cast<float>(1.0 / width);
                }
                if (regionEnds.size() < slabCount + 1)
                {
                    regionEnds.resize(slabCount + 1);
                }
                // Counted one slab ahead, so that the running sum leaves
                // each slab's region start where its end begins.
                std::fill(regionEnds.begin(), regionEnds.begin() + static_cast<std::ptrdiff_t>(slabCount + 1), 0);
                for (std::size_t i = 0; i < count; ++i)
                {
                    const Live live = Widened(extents[i], 0);
                    const std::size_t lastSlab = SlabOf(live.xHigh);
                    for (std::size_t slab = SlabOf(live.xLow); slab <= lastSlab; ++slab)
                    {
                        ++regionEnds[slab + 1];
                    }
                }
                for (std::size_t slab = 1; slab <= slabCount; ++slab)
                {
                    regionEnds[slab] += regionEnds[slab - 1];
                }
                if (lives.size() < regionEnds[slabCount])
                {
                    lives.resize(regionEnds[slabCount]);
                }
                regionStarts.assign(regionEnds.begin(), regionEnds.begin() + static_cast<std::ptrdiff_t>(slabCount));
            }

            // Monotonic in x, so that two x intervals that overlap share a slab.
            [[nodiscard]] std::size_t SlabOf(const float x) const
            {
                const float position = (x - origin) * slabsPerUnit;
                const auto lastSlab = static_cast<float>(slabCount - 1);
                if (!(position > 0.0f))
                {
                    return 0;
                }
                return position >= lastSlab ? slabCount - 1 : static_cast<std::size_t>(position);
            }

            // Drops the extents of slab that the sweep has passed, and adds
            // to the hits those overlapping extent on x and y whose first
            // slab shared with extent is this one, so that each is hit once.
            void Collect(const Extent& extent, const std::size_t slab, const std::size_t extentFirstSlab,
                         const float largestLow)
            {
                Live* const region = lives.data();
                const std::size_t begin = regionStarts[slab];
                const std::size_t end = regionEnds[slab];
                std::size_t kept = begin;
                // Branch-free but for the rare hit: whether an extent is
                // dropped or overlaps follows no pattern a predictor learns.
                for (std::size_t i = begin; i < end; ++i)
                {
                    const Live live = region[i];
                    const bool alive = !(largestLow > live.zHigh);
                    region[kept] = live;
                    kept += alive ? 1 : 0;
                    const bool overlap = !(extent.xMin > live.xHigh) & !(extent.xMax < live.xLow) &
                                         !(extent.yMin > live.yHigh) & !(extent.yMax < live.yLow);
                    // Found in its first slab shared with extent only.
                    if ((alive & overlap) && std::max(SlabOf(live.xLow), extentFirstSlab) == slab)
                    {
                        hits.push_back(live.rank);
                    }
                }
                regionEnds[slab] = kept;
            }

            // The slabs' regions: slab s holds its live extents, in the order
            // of the sweep, in [regionStarts[s], regionEnds[s]).
            std::vector<Live> lives;
            std::vector<std::size_t> regionStarts;
            std::vector<std::size_t> regionEnds;
            std::size_t slabCount = 1;
            float origin = 0.0f;
            float slabsPerUnit = 0.0f;
            // The ranks of the live extents the current one overlaps.
            std::vector<std::uint32_t> hits;
        };

        CollisionManager_Impl()
            : number(NextNumber())
        {
        }

        // This manager's number in the objects' handles: never 0 and never
        // reused, so that a handle left behind by a manager that is gone
        // names no other.
        const std::uint64_t number;
        // Indexed by slot.
        std::vector<Extent> extents;
        // The sort key of each slot: its lower z end, or infinity when a
        // bound of its extent is NaN or infinite. Only finite extents are
        // swept; the others sort after all of them, and of two of them
        // neither comes first, as of two finite ends within the tolerance.
        std::vector<float> sortKeys;
        std::vector<Slot> freeSlots;
        std::size_t registeredCount = 0;
        // The slots of the objects whose handle belongs to another manager:
        // those registered with several managers at once, or left
        // registered with one that was cleared or destroyed. Empty in the
        // usual case.
        std::unordered_map<const Collidable*, Slot> otherHandles;
        // Every registered object's slot, kept sorted by its z interval.
        std::vector<Detail::CollisionInterval> sortedZ;
        // The finite extents in the order of sortedZ, for the sweep.
        std::vector<Extent> sweepOrder;
        ActiveList active;
        SlabSweep slabSweep;
        // In the order found; the collision list proper is this reversed
        // (newest first).
        std::vector<Pair> collisions;
        bool rebuildImmediately = true;
        std::size_t rebuildCount = 0;
        // What Validate may hold the lists to: sortedZ is in order and holds
        // the current sort keys unless an extent changed since the last
        // sort, and collisions holds exactly the overlapping pairs unless
        // one changed or was added since the last sweep.
        bool sortedByZ = true;
        bool pairsMatchExtents = true;

        static std::uint64_t NextNumber()
        {
            static std::atomic<std::uint64_t> last{0};
            return ++last;
        }

        static Collidable::ManagerHandle& HandleOf(Collidable& collidable)
        {
            return collidable.managerHandle;
        }

        static const Collidable::ManagerHandle& HandleOf(const Collidable& collidable)
        {
            return collidable.managerHandle;
        }

        static float SortKey(const Extent& extent)
        {
            const bool finite = std::isfinite(extent.xMin) && std::isfinite(extent.xMax) &&
                                std::isfinite(extent.yMin) && std::isfinite(extent.yMax) &&
                                std::isfinite(extent.zMin) && std::isfinite(extent.zMax);
            return finite ? extent.zMin : std::numeric_limits<float>::infinity();
        }

        // The slot of collidable, or NO_SLOT when it is not registered here.
        // A handle naming this manager may be stale (left by a Clear): it
        // counts only while its slot holds the object.
        [[nodiscard]] Slot Find(const Collidable* collidable) const
        {
            const Collidable::ManagerHandle& handle = HandleOf(*collidable);
            if (handle.manager == number)
            {
                const Slot slot = handle.slot;
                return slot < extents.size() && extents[slot].collidable == collidable ? slot : NO_SLOT;
            }
            if (otherHandles.empty())
            {
                return NO_SLOT;
            }
            const auto found = otherHandles.find(collidable);
            return found == otherHandles.end() ? NO_SLOT : found->second;
        }

        void ReadExtent(const Slot slot, Collidable* collidable)
        {
            const Vector3& min = collidable->GetBroadCollisionExtentMin();
            const Vector3& max = collidable->GetBroadCollisionExtentMax();
            Extent& extent = extents[slot];
            extent = Extent{min.x, max.x, min.y, max.y, min.z, max.z, collidable};
            sortKeys[slot] = SortKey(extent);
        }

        void Add(Collidable* collidable)
        {
            if (Find(collidable) != NO_SLOT)
            {
                return;
            }
            Slot slot = 0;
            if (freeSlots.empty())
            {
                slot = static_cast<Slot>(extents.size());
                extents.emplace_back();
                sortKeys.emplace_back();
            }
            else
            {
                slot = freeSlots.back();
                freeSlots.pop_back();
            }
            ReadExtent(slot, collidable);
            Collidable::ManagerHandle& handle = HandleOf(*collidable);
            // A stale handle of this manager's is free to take again.
            if (handle.manager == 0 || handle.manager == number)
            {
                handle.manager = number;
                handle.slot = slot;
            }
            else
            {
                otherHandles.emplace(collidable, slot);
            }
            ++registeredCount;
            pairsMatchExtents = false;
            RebuildIfImmediate();
        }

        void Remove(Collidable* collidable)
        {
            const Slot slot = Find(collidable);
            if (slot == NO_SLOT)
            {
                return;
            }
            Collidable::ManagerHandle& handle = HandleOf(*collidable);
            if (handle.manager == number)
            {
                handle.manager = 0;
                handle.slot = 0;
            }
            else
            {
                otherHandles.erase(collidable);
            }
            extents[slot] = Extent();
            freeSlots.push_back(slot);
            --registeredCount;
            DropPairsWith(collidable);
            RebuildIfImmediate();
        }

        void Update(Collidable* collidable)
        {
            const Slot slot = Find(collidable);
            if (slot != NO_SLOT)
            {
                ReadExtent(slot, collidable);
                sortedByZ = false;
                pairsMatchExtents = false;
            }
        }

        // Leaves the objects' handles as they are, since the objects may be
        // gone; Find tells the stale ones.
        void Clear()
        {
            extents.clear();
            sortKeys.clear();
            freeSlots.clear();
            otherHandles.clear();
            registeredCount = 0;
            DropAllPairs();
            RebuildIfImmediate();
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
            sortedZ.reserve(registeredCount);
            for (Slot slot = 0; slot < extents.size(); ++slot)
            {
                if (extents[slot].collidable != nullptr)
                {
                    sortedZ.push_back(Detail::CollisionInterval{slot, sortKeys[slot]});
                }
            }
            // An exact order, level ends in slot order: the tolerant
            // comparator is no strict weak order, which std::sort requires.
            // The exact order is also sorted under the tolerant one.
            std::sort(sortedZ.begin(), sortedZ.end(),
                      [](const Detail::CollisionInterval& a, const Detail::CollisionInterval& b) {
                          return a.min < b.min || (a.min == b.min && a.slot < b.slot);
                      });
            sweepOrder.resize(registeredCount);
            active.Reserve(registeredCount);
            slabSweep.Reserve(registeredCount);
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
            for (Detail::CollisionInterval& interval : sortedZ)
            {
                interval.min = sortKeys[interval.slot];
            }
            Detail::InsertionSort(sortedZ, Detail::CollisionIntervalComparator());
            sortedByZ = true;
            // The extents are copied in sweep order in a loop of their own,
            // whose loads from all over the slots can be under way together;
            // between two steps of the sweep each would wait alone. A NaN
            // bound would pass every overlap test of the sweep; the extents
            // with a non-finite bound, all at the end, pair with nothing.
            std::size_t swept = 0;
            for (const Detail::CollisionInterval& interval : sortedZ)
            {
                if (interval.min == std::numeric_limits<float>::infinity())
                {
                    break;
                }
                sweepOrder[swept++] = extents[interval.slot];
            }
            if (SlabSweep::Applies(sweepOrder.data(), swept))
            {
                slabSweep.Sweep(sweepOrder.data(), swept, collisions);
                return;
            }
            active.Clear();
            for (std::size_t i = 0; i < swept; ++i)
            {
                active.Sweep(sweepOrder[i], collisions);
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
