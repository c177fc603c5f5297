#include "Quarn/Collision/CollisionManager.h"

#include "Quarn/Collision/Collidable.h"
#include "Quarn/Collision/Detail/CollisionInterval.h"
#include "Quarn/Collision/Detail/CollisionManagerFault.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quarn
{
    using Detail::CollisionInterval;
    using Detail::CollisionIntervalComparator;
    using Detail::InsertionSort;

    // Only z is swept. Sweeping x and y as well into n x n overlap bit
    // matrices would only tell which of the pairs met on z also overlap on x
    // and y; testing those two intervals directly when z meets a pair gives
    // the same pairs in the same order without n^2 bits to clear per frame.
    class CollisionManager_Impl
    {
    public:
        struct Extent
        {
            CollisionInterval x;
            CollisionInterval y;
            CollisionInterval z;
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
            extent.x = CollisionInterval{collidable, min.x, max.x};
            extent.y = CollisionInterval{collidable, min.y, max.y};
            extent.z = CollisionInterval{collidable, min.z, max.z};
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
                return FiniteFirst(a, b, [](const CollisionInterval& first, const CollisionInterval& second) {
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
            InsertionSort(sortedZ, [](const Extent* a, const Extent* b) {
                return FiniteFirst(a, b, CollisionIntervalComparator());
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

    namespace
    {
        using Extent = CollisionManager_Impl::Extent;
        using Pair = CollisionManager_Impl::Pair;

        std::string Named(const Collidable* collidable)
        {
            std::ostringstream text;
            text << "object " << static_cast<const void*>(collidable);
            return text.str();
        }

        bool IsFinite(const CollisionInterval& interval)
        {
            return std::isfinite(interval.min) && std::isfinite(interval.max);
        }

        // Tolerant, as the sweep compares.
        bool Overlap(const CollisionInterval& a, const CollisionInterval& b)
        {
            return !FGreaterThan(a.min, b.max) && !FLessThan(a.max, b.min);
        }

        bool Overlap(const Extent& a, const Extent& b)
        {
            return a.finite && b.finite && Overlap(a.x, b.x) && Overlap(a.y, b.y) && Overlap(a.z, b.z);
        }

        std::string ValidateExtents(const CollisionManager_Impl& impl)
        {
            for (const auto& [collidable, extent] : impl.extents)
            {
                if (extent->x.collidable != collidable || extent->y.collidable != collidable ||
                    extent->z.collidable != collidable)
                {
                    return "an interval of " + Named(collidable) + " belongs to another object";
                }
                if (extent->finite != (IsFinite(extent->x) && IsFinite(extent->y) && IsFinite(extent->z)))
                {
                    return "the finite flag of " + Named(collidable) + " does not match its bounds";
                }
            }
            return {};
        }

        // Entries are only compared with the registered extents until known
        // to be one: a stale one would point at a released extent.
        std::string ValidateSortedList(const CollisionManager_Impl& impl)
        {
            std::unordered_map<const Extent*, bool> listed;
            for (const auto& entry : impl.extents)
            {
                listed.emplace(entry.second.get(), false);
            }
            for (const Extent* extent : impl.sortedZ)
            {
                const auto found = listed.find(extent);
                if (found == listed.end())
                {
                    return "the sorted list holds an extent of no registered object";
                }
                if (found->second)
                {
                    return "the sorted list holds " + Named(extent->z.collidable) + " twice";
                }
                found->second = true;
            }
            if (impl.sortedZ.size() != impl.extents.size())
            {
                return "the sorted list holds " + std::to_string(impl.sortedZ.size()) + " of the " +
                       std::to_string(impl.extents.size()) + " registered objects";
            }
            for (std::size_t i = 1; impl.sortedByZ && i < impl.sortedZ.size(); ++i)
            {
                const Extent& before = *impl.sortedZ[i - 1];
                const Extent& after = *impl.sortedZ[i];
                if ((!before.finite && after.finite) ||
                    (before.finite && after.finite && CollisionIntervalComparator()(after.z, before.z)))
                {
                    return "the sorted list has " + Named(after.z.collidable) + " out of order after " +
                           Named(before.z.collidable);
                }
            }
            return {};
        }

        std::string ValidatePairLinks(const CollisionManager_Impl& impl)
        {
            std::vector<Pair> seen;
            for (const Pair& pair : impl.collisions)
            {
                if (pair.first == nullptr && pair.second == nullptr)
                {
                    continue;
                }
                if (pair.first == nullptr || pair.second == nullptr)
                {
                    return "a pair is half blank";
                }
                if (pair.first == pair.second)
                {
                    return "a pair joins " + Named(pair.first) + " with itself";
                }
                for (Collidable* const collidable : {pair.first, pair.second})
                {
                    if (impl.extents.count(collidable) == 0)
                    {
                        return "a pair holds " + Named(collidable) + ", which is not registered";
                    }
                }
                const Pair unordered = std::minmax(pair.first, pair.second, std::less<Collidable*>());
                if (std::find(seen.begin(), seen.end(), unordered) != seen.end())
                {
                    return "the pair of " + Named(pair.first) + " and " + Named(pair.second) + " is listed twice";
                }
                seen.push_back(unordered);
            }
            return {};
        }

        // Called once the pairs are known to join distinct registered
        // objects once each: then as many overlapping pairs as a brute-force
        // recount finds are the same pairs.
        std::string ValidatePairRecount(const CollisionManager_Impl& impl)
        {
            std::size_t listed = 0;
            for (const Pair& pair : impl.collisions)
            {
                if (pair.first == nullptr)
                {
                    continue;
                }
                const Extent& first = *impl.extents.at(pair.first);
                const Extent& second = *impl.extents.at(pair.second);
                if (!Overlap(first, second))
                {
                    return "the pair of " + Named(pair.first) + " and " + Named(pair.second) + " does not overlap";
                }
                if (CollisionIntervalComparator()(first.z, second.z))
                {
                    return "the pair led by " + Named(pair.first) + " is led by the object the sweep met first";
                }
                ++listed;
            }
            std::size_t overlapping = 0;
            for (auto a = impl.extents.begin(); a != impl.extents.end(); ++a)
            {
                for (auto b = std::next(a); b != impl.extents.end(); ++b)
                {
                    overlapping += Overlap(*a->second, *b->second) ? 1 : 0;
                }
            }
            if (listed != overlapping)
            {
                return "the pairs number " + std::to_string(listed) + " where a recount finds " +
                       std::to_string(overlapping);
            }
            return {};
        }
    }

    namespace Detail
    {
        void InjectFault(CollisionManager_Impl& impl, const CollisionManagerFault fault)
        {
            using Fault = CollisionManagerFault;
            const Pair overlapping = impl.collisions.front();
            Collidable* apart = nullptr;
            for (const auto& entry : impl.extents)
            {
                if (entry.first != overlapping.first && entry.first != overlapping.second)
                {
                    apart = entry.first;
                }
            }
            // Out of the sorted list while its extent still exists.
            const auto unregister = [&impl](Collidable* collidable) {
                impl.sortedZ.erase(std::remove_if(impl.sortedZ.begin(), impl.sortedZ.end(),
                                                  [collidable](const Extent* extent) {
                                                      return extent->z.collidable == collidable;
                                                  }),
                                   impl.sortedZ.end());
                impl.extents.erase(collidable);
            };
            switch (fault)
            {
            case Fault::IntervalOfAnotherObject:
                impl.extents.at(overlapping.first)->y.collidable = overlapping.second;
                break;
            case Fault::WrongFiniteFlag:
                impl.extents.at(apart)->finite = false;
                break;
            case Fault::SortedEntryMissing:
                impl.sortedZ.pop_back();
                break;
            case Fault::SortedEntryTwice:
                impl.sortedZ.back() = impl.sortedZ.front();
                break;
            case Fault::SortedEntryRemoved:
                // Unregistered without the rebuild; the stale entry is never
                // followed.
                impl.extents.erase(apart);
                break;
            case Fault::SortedOutOfOrder:
                std::swap(impl.sortedZ.front(), impl.sortedZ.back());
                break;
            case Fault::PairHalfBlank:
                impl.collisions.front().second = nullptr;
                break;
            case Fault::PairWithItself:
                impl.collisions.front().second = overlapping.first;
                break;
            case Fault::PairTwice:
                impl.collisions.push_back(overlapping);
                break;
            case Fault::PairWithRemovedObject:
                unregister(overlapping.first);
                break;
            case Fault::PairMissing:
                impl.collisions.clear();
                break;
            case Fault::PairNotOverlapping:
                impl.collisions.emplace_back(apart, overlapping.first);
                break;
            case Fault::PairReversed:
                impl.collisions.front() = Pair(overlapping.second, overlapping.first);
                break;
            }
        }
    }

    CollisionManager::CollisionManager()
        : impl(std::make_unique<CollisionManager_Impl>())
    {
    }

    CollisionManager::~CollisionManager() = default;

    void CollisionManager::Add(Collidable* const collidable)
    {
        if (impl->extents.count(collidable) != 0)
        {
            return;
        }
        auto extent = std::make_unique<CollisionManager_Impl::Extent>();
        CollisionManager_Impl::ReadExtent(collidable, *extent);
        impl->extents.emplace(collidable, std::move(extent));
        impl->pairsMatchExtents = false;
        impl->RebuildIfImmediate();
    }

    void CollisionManager::Remove(Collidable* const collidable)
    {
        if (impl->extents.erase(collidable) == 0)
        {
            return;
        }
        impl->DropPairsWith(collidable);
        impl->RebuildIfImmediate();
    }

    void CollisionManager::Update(Collidable* const collidable)
    {
        const auto found = impl->extents.find(collidable);
        if (found != impl->extents.end())
        {
            CollisionManager_Impl::ReadExtent(collidable, *found->second);
            impl->sortedByZ = false;
            impl->pairsMatchExtents = false;
        }
    }

    void CollisionManager::Clear()
    {
        impl->extents.clear();
        impl->DropAllPairs();
        impl->RebuildIfImmediate();
    }

    void CollisionManager::StartAddRemoveBatch()
    {
        impl->rebuildImmediately = false;
    }

    void CollisionManager::FinishAddRemoveBatch()
    {
        impl->rebuildImmediately = true;
        impl->UpdateCollisionCollections();
    }

    void CollisionManager::UpdateCollisions()
    {
        impl->UpdateCollisions();
    }

    void CollisionManager::TransmitCollisions()
    {
        impl->TransmitCollisions();
    }

    std::size_t CollisionManager::RebuildCount() const
    {
        return impl->rebuildCount;
    }

    std::string CollisionManager::Validate() const
    {
        std::string message = ValidateExtents(*impl);
        // In a batch the sorted list waits for FinishAddRemoveBatch.
        if (message.empty() && impl->rebuildImmediately)
        {
            message = ValidateSortedList(*impl);
        }
        if (message.empty())
        {
            message = ValidatePairLinks(*impl);
        }
        if (message.empty() && impl->pairsMatchExtents)
        {
            message = ValidatePairRecount(*impl);
        }
        return message;
    }
}
