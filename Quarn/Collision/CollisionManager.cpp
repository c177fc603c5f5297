#include "Quarn/Collision/CollisionManager.h"

#include "Quarn/Collision/Collidable.h"
#include "Quarn/Collision/Detail/CollisionInterval.h"
#include "Quarn/Collision/Detail/CollisionManagerImpl.h"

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
