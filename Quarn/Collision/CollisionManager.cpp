/*
 * Checks a CollisionManager's internal state and forwards its public calls to the shared
 * implementation object. Validate runs the checks in a fixed order, because each check depends on
 * the ones before it. Slot bookkeeping comes first, since later checks index extents by slot.
 * Registrations and the sorted list follow, then the pair links. The brute-force recount comes
 * last, because it looks objects up by pointer with at() and relies on every pair already being
 * known to join two distinct registered objects. Each check returns an empty string on success or
 * a description of the first fault.
 */
#include "Quarn/Collision/CollisionManager.h"

#include "Quarn/Collision/Collidable.h"
#include "Quarn/Collision/Detail/CollisionInterval.h"
#include "Quarn/Collision/Detail/CollisionManagerImpl.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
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
        using Slot = CollisionManager_Impl::Slot;
        using Registered = std::unordered_map<const Collidable*, Slot>;

        // Names an object only by its address, the one identity every check can show without
        // reading the object itself.
        std::string Named(const Collidable* collidable)
        {
            std::ostringstream text;
            text << "object " << static_cast<const void*>(collidable);
            return text.str();
        }

        // An extent counts as finite when its sort key is not infinity, the value the key takes
        // for a NaN or infinite bound, so such an object overlaps nothing in the recount, just as
        // in the sweep.
        bool IsFinite(const Extent& extent)
        {
            return CollisionManager_Impl::SortKey(extent) != std::numeric_limits<float>::infinity();
        }

        // Tolerant, as the sweep compares.
        bool Overlap(const float minA, const float maxA, const float minB, const float maxB)
        {
            // Two intervals overlap unless one lies wholly past the other by more than the
            // tolerance; [0,1] and [1,2] just touch, neither strict test fires, and they count as
            // overlapping.
            return !FGreaterThan(minA, maxB) && !FLessThan(maxA, minB);
        }

        // Both extents must be finite and overlap on all three axes, the same test the sweep
        // applies, so the recount finds exactly the pairs the sweep should.
        bool Overlap(const Extent& a, const Extent& b)
        {
            return IsFinite(a) && IsFinite(b) && Overlap(a.xMin, a.xMax, b.xMin, b.xMax) &&
                   Overlap(a.yMin, a.yMax, b.yMin, b.yMax) && Overlap(a.zMin, a.zMax, b.zMin, b.zMax);
        }

        std::string SlotNamed(const Slot slot)
        {
            return "slot " + std::to_string(slot);
        }

        // Every slot is in use or free, never both; the counts agree.
        std::string ValidateSlotUse(const CollisionManager_Impl& impl)
        {
            // The sort keys are a second array indexed by slot, so it must be exactly as long as
            // the extents.
            const std::size_t slots = impl.extents.size();
            if (impl.sortKeys.size() != slots)
            {
                return "the sort keys number " + std::to_string(impl.sortKeys.size()) + " for " +
                       std::to_string(slots) + " slots";
            }
            // The free list is walked first so that the full scan below can tell a free slot from
            // one that was lost.
            std::vector<bool> free(slots, false);
            for (const Slot slot : impl.freeSlots)
            {
                if (slot >= slots)
                {
                    return "free " + SlotNamed(slot) + " is past the slots";
                }
                if (impl.extents[slot].collidable != nullptr)
                {
                    return "free " + SlotNamed(slot) + " holds " + Named(impl.extents[slot].collidable);
                }
                // A slot listed free twice could later be given to two objects at once.
                if (free[slot])
                {
                    return SlotNamed(slot) + " is listed free twice";
                }
                free[slot] = true;
            }
            std::size_t inUse = 0;
            for (Slot slot = 0; slot < slots; ++slot)
            {
                if (impl.extents[slot].collidable != nullptr)
                {
                    ++inUse;
                }
                else if (!free[slot])
                {
                    return SlotNamed(slot) + " is neither in use nor free";
                }
            }
            // With every slot now known to be in use or free, the in-use count must equal the
            // number of registered objects the manager keeps.
            if (inUse != impl.registeredCount)
            {
                return std::to_string(impl.registeredCount) + " objects are counted where the slots hold " +
                       std::to_string(inUse);
            }
            return {};
        }

        // Each registered object is found at its slot, through its handle
        // or among the other handles, and its sort key is its extent's.
        std::string ValidateRegistrations(const CollisionManager_Impl& impl)
        {
            for (Slot slot = 0; slot < impl.extents.size(); ++slot)
            {
                const Extent& extent = impl.extents[slot];
                const Collidable* const collidable = extent.collidable;
                if (collidable == nullptr)
                {
                    continue;
                }
                // Sort keys are cached per slot, so a key left behind by a missed Update shows up
                // here as a mismatch.
                if (impl.sortKeys[slot] != CollisionManager_Impl::SortKey(extent))
                {
                    return "the sort key of " + Named(collidable) + " does not match its extent";
                }
                const auto& handle = CollisionManager_Impl::HandleOf(*collidable);
                const auto other = impl.otherHandles.find(collidable);
                // When this manager's number is in the handle, the handle alone locates the slot,
                // and the lookup table must not list the object as well; otherwise the table must
                // lead to this very slot.
                if (handle.manager == impl.number)
                {
                    if (handle.slot != slot)
                    {
                        return "the handle of " + Named(collidable) + " names " + SlotNamed(handle.slot) +
                               ", not its " + SlotNamed(slot);
                    }
                    if (other != impl.otherHandles.end())
                    {
                        return Named(collidable) + " has a handle of this manager's and is among the other handles";
                    }
                }
                else if (other == impl.otherHandles.end() || other->second != slot)
                {
                    return Named(collidable) + ", whose handle is another manager's, is not found at its " +
                           SlotNamed(slot) + " among the other handles";
                }
            }
            // The reverse check catches table entries left behind for slots that were freed or
            // reused by another object.
            for (const auto& [collidable, slot] : impl.otherHandles)
            {
                if (slot >= impl.extents.size() || impl.extents[slot].collidable != collidable)
                {
                    return "the other handles lead " + Named(collidable) + " to " + SlotNamed(slot) +
                           ", which does not hold it";
                }
            }
            return {};
        }

        // Entries are only followed to a slot once known to be in use.
        std::string ValidateSortedList(const CollisionManager_Impl& impl)
        {
            std::vector<bool> listed(impl.extents.size(), false);
            for (const CollisionInterval& interval : impl.sortedZ)
            {
                // The range and in-use test comes before listed[] is indexed, so a bad entry never
                // reads past the vector or names a free slot.
                if (interval.slot >= impl.extents.size() || impl.extents[interval.slot].collidable == nullptr)
                {
                    return "the sorted list holds " + SlotNamed(interval.slot) + ", which holds no registered object";
                }
                if (listed[interval.slot])
                {
                    return "the sorted list holds " + Named(impl.extents[interval.slot].collidable) + " twice";
                }
                listed[interval.slot] = true;
            }
            // Entries are already known to be distinct and registered, so an equal count means
            // each registered object is listed exactly once.
            if (impl.sortedZ.size() != impl.registeredCount)
            {
                return "the sorted list holds " + std::to_string(impl.sortedZ.size()) + " of the " +
                       std::to_string(impl.registeredCount) + " registered objects";
            }
            // Order is checked only while sortedByZ holds, since an Update since the last sort may
            // leave keys out of order until the next sweep.
            for (std::size_t i = 0; impl.sortedByZ && i < impl.sortedZ.size(); ++i)
            {
                const CollisionInterval& interval = impl.sortedZ[i];
                const Collidable* const collidable = impl.extents[interval.slot].collidable;
                if (interval.min != impl.sortKeys[interval.slot])
                {
                    return "the sorted list has a stale lower end for " + Named(collidable);
                }
                // The comparator says an entry belongs before its predecessor, so a true result
                // means the list is out of order.
                if (i > 0 && CollisionIntervalComparator()(interval, impl.sortedZ[i - 1]))
                {
                    return "the sorted list has " + Named(collidable) + " out of order after " +
                           Named(impl.extents[impl.sortedZ[i - 1].slot].collidable);
                }
            }
            return {};
        }

        std::string ValidatePairLinks(const CollisionManager_Impl& impl, const Registered& registered)
        {
            std::vector<Pair> seen;
            for (const Pair& pair : impl.collisions)
            {
                // Remove and Clear blank both ends of a pair, and such a blank is valid and
                // skipped.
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
                    if (registered.count(collidable) == 0)
                    {
                        return "a pair holds " + Named(collidable) + ", which is not registered";
                    }
                }
                // Each pair is stored smaller pointer first, using std::less for a total order on
                // pointers, so (a, b) and (b, a) count as the same pair; seen is searched
                // linearly, which costs quadratic time in the number of pairs.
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
        std::string ValidatePairRecount(const CollisionManager_Impl& impl, const Registered& registered)
        {
            std::size_t listed = 0;
            for (const Pair& pair : impl.collisions)
            {
                // Half-blank pairs were already rejected, so a null first end means the whole pair
                // is blank.
                if (pair.first == nullptr)
                {
                    continue;
                }
                // at() cannot throw here, because ValidatePairLinks has already checked that both
                // ends are registered.
                const Extent& first = impl.extents[registered.at(pair.first)];
                const Extent& second = impl.extents[registered.at(pair.second)];
                if (!Overlap(first, second))
                {
                    return "the pair of " + Named(pair.first) + " and " + Named(pair.second) + " does not overlap";
                }
                // The leader must be the object the sweep met later, so its lower z end may not
                // lie below the other's by more than the tolerance.
                if (FLessThan(first.zMin, second.zMin))
                {
                    return "the pair led by " + Named(pair.first) + " is led by the object the sweep met first";
                }
                ++listed;
            }
            std::size_t overlapping = 0;
            for (auto a = impl.extents.begin(); a != impl.extents.end(); ++a)
            {
                // Each unordered pair of slots is visited once, and empty a slots are skipped
                // through the loop condition; three mutually overlapping objects give a count of
                // 3.
                for (auto b = std::next(a); a->collidable != nullptr && b != impl.extents.end(); ++b)
                {
                    overlapping += b->collidable != nullptr && Overlap(*a, *b) ? 1 : 0;
                }
            }
            // Listed pairs are distinct and each one overlaps, so matching the recount means they
            // are exactly the overlapping pairs.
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

    // Defaulted here, where CollisionManager_Impl is a complete type, so that the unique_ptr can
    // destroy it.
    CollisionManager::~CollisionManager() = default;

    void CollisionManager::Add(Collidable* const collidable)
    {
        impl->Add(collidable);
    }

    void CollisionManager::Remove(Collidable* const collidable)
    {
        impl->Remove(collidable);
    }

    void CollisionManager::Update(Collidable* const collidable)
    {
        impl->Update(collidable);
    }

    void CollisionManager::Clear()
    {
        impl->Clear();
    }

    void CollisionManager::StartAddRemoveBatch()
    {
        // While this is false, Add, Remove and Clear leave the sorted lists unbuilt.
        impl->rebuildImmediately = false;
    }

    void CollisionManager::FinishAddRemoveBatch()
    {
        // The flag is restored before the single rebuild that covers everything the batch added or
        // removed.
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

    std::size_t CollisionManager::CollisionCount() const
    {
        // Blanked pairs stay in the list, so the count includes them.
        return impl->collisions.size();
    }

    // The list is read from the back; with 3 pairs, index 0 reads element 2 and index 2 reads
    // element 0.
    std::pair<Collidable*, Collidable*> CollisionManager::GetCollision(const std::size_t index) const
    {
        // The list holds the newest pair last; the newest is handed on first.
        return impl->collisions[impl->collisions.size() - 1 - index];
    }

    std::size_t CollisionManager::RebuildCount() const
    {
        return impl->rebuildCount;
    }

    std::string CollisionManager::Validate() const
    {
        // Slot use is checked first, because the later checks index extents and sort keys by slot.
        std::string message = ValidateSlotUse(*impl);
        if (message.empty())
        {
            message = ValidateRegistrations(*impl);
        }
        // In a batch the sorted list waits for FinishAddRemoveBatch.
        if (message.empty() && impl->rebuildImmediately)
        {
            // The check is skipped inside a batch, because the sorted list is only rebuilt by
            // FinishAddRemoveBatch.
            message = ValidateSortedList(*impl);
        }
        if (!message.empty())
        {
            return message;
        }
        // Maps each registered object to its slot, so the pair checks can test membership and find
        // extents without a linear search.
        Registered registered;
        for (Slot slot = 0; slot < impl->extents.size(); ++slot)
        {
            if (impl->extents[slot].collidable != nullptr)
            {
                registered.emplace(impl->extents[slot].collidable, slot);
            }
        }
        message = ValidatePairLinks(*impl, registered);
        // The recount runs only while the extents still match the last UpdateCollisions, because a
        // later Update may legitimately change which pairs overlap.
        if (message.empty() && impl->pairsMatchExtents)
        {
            message = ValidatePairRecount(*impl, registered);
        }
        return message;
    }
}
