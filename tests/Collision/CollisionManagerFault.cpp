/*
 * Reaches into a CollisionManager_Impl's internal containers so that a test can break exactly one
 * consistency rule and check that Validate reports it. InjectFault takes the first listed
 * collision as the overlapping pair and the last extent owned by neither of its objects as the
 * apart one. It looks up their slots before changing anything, then edits the extents, sort keys,
 * free list, handles, sorted z list or collision list as the fault asks. The freeSlot helper
 * undoes a registration by hand but leaves the sorted list alone, so the result is a slot that is
 * free yet still listed.
 */
#include "tests/Collision/CollisionManagerFault.h"

#include "Quarn/Collision/Detail/CollisionManagerImpl.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Quarn::Testing
{
    namespace
    {
        // Assigning a handle copies nothing: its fields are set one by one.
        void ClearHandle(Collidable& collidable)
        {
            // Zeroing both fields makes the object look registered with no manager.
            auto& handle = CollisionManager_Impl::HandleOf(collidable);
            handle.manager = 0;
            handle.slot = 0;
        }
    }

    void InjectFault(CollisionManager_Impl& impl, const CollisionManagerFault fault)
    {
        using Fault = CollisionManagerFault;
        using Slot = CollisionManager_Impl::Slot;
        // Copied, not referenced: the cases that rewrite or clear collisions.front() still need
        // the original two objects. The list must hold at least one pair.
        const CollisionManager_Impl::Pair overlapping = impl.collisions.front();
        Collidable* apart = nullptr;
        // The loop keeps the last extent whose owner is in neither pair. With the three registered
        // objects and no freed slots that the header asks for, this is the third object.
        for (const CollisionManager_Impl::Extent& extent : impl.extents)
        {
            if (extent.collidable != overlapping.first && extent.collidable != overlapping.second)
            {
                apart = extent.collidable;
            }
        }
        // Both slots are found while every structure is still consistent, since several cases
        // below break the lookup itself.
        const Slot firstSlot = impl.Find(overlapping.first);
        const Slot apartSlot = impl.Find(apart);
        // Its slot freed while the sorted list still names it.
        const auto freeSlot = [&impl](Collidable* collidable) {
            // Mirrors a removal in four steps: the object's handle is cleared, its extent is
            // reset, its slot is freed and the registered count is decremented. The sorted z list
            // is left as it is.
            const Slot slot = impl.Find(collidable);
            ClearHandle(*collidable);
            impl.extents[slot] = CollisionManager_Impl::Extent();
            impl.freeSlots.push_back(slot);
            --impl.registeredCount;
            return slot;
        };
        switch (fault)
        {
        case Fault::SlotOfAnotherObject:
            // The first object's slot now names the second object, so one object owns two slots.
            impl.extents[firstSlot].collidable = overlapping.second;
            break;
        case Fault::WrongSortKey:
            // Only the apart object's sort key changes; its extent is left as it was, so the two
            // no longer agree.
            impl.sortKeys[apartSlot] = std::numeric_limits<float>::infinity();
            break;
        case Fault::FreeSlotInUse:
            // The apart object's slot goes on the free list while it is still in use.
            impl.freeSlots.push_back(apartSlot);
            break;
        case Fault::SlotNeitherUsedNorFree:
            // A default extent and sort key are added at the end, and the new slot is neither used
            // nor on the free list.
            impl.extents.emplace_back();
            impl.sortKeys.emplace_back();
            break;
        case Fault::RegisteredMiscounted:
            ++impl.registeredCount;
            break;
        case Fault::HandleLost:
            // Only the apart object's handle is cleared; the manager's parts still hold it.
            ClearHandle(*apart);
            break;
        case Fault::OtherHandleAstray:
            // otherHandles gains an entry for the apart object pointing at the first object's
            // slot.
            impl.otherHandles.emplace(apart, firstSlot);
            break;
        case Fault::SortedEntryMissing:
            // The apart object has the largest z lower end, so after an exact sort it is the last
            // entry, and it is this entry that goes.
            impl.sortedZ.pop_back();
            break;
        case Fault::SortedEntryTwice:
            // The first entry now appears twice and the entry that was last is gone.
            impl.sortedZ.back() = impl.sortedZ.front();
            break;
        case Fault::SortedEntryRemoved:
            freeSlot(apart);
            break;
        case Fault::SortedLowerEndStale:
            // The stored lower end is moved 1 below the extent it was copied from.
            impl.sortedZ.back().min -= 1.0f;
            break;
        case Fault::SortedOutOfOrder:
            // Swapping the first and last entries puts the largest lower end at the front.
            std::swap(impl.sortedZ.front(), impl.sortedZ.back());
            break;
        case Fault::PairHalfBlank:
            // Blanks half of the pair; Listed in the manager test shows that a removed object's
            // pairs are blanked as whole pairs.
            impl.collisions.front().second = nullptr;
            break;
        case Fault::PairWithItself:
            impl.collisions.front().second = overlapping.first;
            break;
        case Fault::PairTwice:
            impl.collisions.push_back(overlapping);
            break;
        case Fault::PairWithRemovedObject: {
            // The first object is freed and then erased from the sorted list as well, so the
            // collision list is the only place that still names it.
            const Slot slot = freeSlot(overlapping.first);
            impl.sortedZ.erase(std::remove_if(impl.sortedZ.begin(), impl.sortedZ.end(),
                                              [slot](const Detail::CollisionInterval& interval) {
                                                  return interval.slot == slot;
                                              }),
                               impl.sortedZ.end());
            break;
        }
        case Fault::PairMissing:
            impl.collisions.clear();
            break;
        case Fault::PairNotOverlapping:
            // The apart object overlaps neither of the others, so this pair should not be listed.
            impl.collisions.emplace_back(apart, overlapping.first);
            break;
        case Fault::PairReversed:
            // The same two objects, with the called object and the other one swapped.
            impl.collisions.front() = CollisionManager_Impl::Pair(overlapping.second, overlapping.first);
            break;
        }
    }
}
