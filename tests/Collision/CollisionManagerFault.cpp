#include "tests/Collision/CollisionManagerFault.h"

#include "Quarn/Collision/Detail/CollisionManagerImpl.h"

#include <algorithm>
#include <utility>

namespace Quarn::Testing
{
    void InjectFault(CollisionManager_Impl& impl, const CollisionManagerFault fault)
    {
        using Fault = CollisionManagerFault;
        const CollisionManager_Impl::Pair overlapping = impl.collisions.front();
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
                                              [collidable](const CollisionManager_Impl::Extent* extent) {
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
            impl.collisions.front() = CollisionManager_Impl::Pair(overlapping.second, overlapping.first);
            break;
        }
    }
}
